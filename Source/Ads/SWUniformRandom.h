#pragma once
// Uniformly distributed random integers for drawing the ad order. The
// process uses the platform's source (arc4random); tests install a seeded
// one so that a draw's distribution can be checked exactly.

#include <cstdint>
#include <memory>
#include <random>

class SWUniformRandom {
public:
    virtual ~SWUniformRandom() = default;
    // An integer r with 0 <= r < upperBound, every value equally likely; 0
    // when upperBound is 0.
    virtual uint64_t uniform(uint64_t upperBound) = 0;

    // The platform's source.
    static std::shared_ptr<SWUniformRandom> platform();
};

// A source that repeats itself for one seed (a 64-bit Mersenne twister,
// unbiased by rejection).
class SWSeededUniformRandom : public SWUniformRandom {
public:
    explicit SWSeededUniformRandom(uint64_t seed) : engine_(seed) {}
    uint64_t uniform(uint64_t upperBound) override;

private:
    std::mt19937_64 engine_;
};
