/*
 * Draws unbiased integers below a bound. The platform source uses arc4random_uniform up to 32 bits
 * and joins two arc4random words above that. The seeded source feeds its twister through the same
 * rejection loop.
 */
#include "Ads/SWUniformRandom.h"

#include <stdlib.h>

namespace {

// Rejection over the top of the range keeps every value equally likely.
template <class Next>
uint64_t uniformFrom(uint64_t upperBound, Next next) {
    if (upperBound == 0) return 0;
    // limit is a multiple of upperBound, so the values below it give each remainder equally often.
    // For example, a bound of 3 gives limit UINT64_MAX.
    uint64_t limit = UINT64_MAX - UINT64_MAX % upperBound;
    uint64_t value;
    do {
        value = next();
    } while (value >= limit);
    return value % upperBound;
}

class PlatformRandom : public SWUniformRandom {
public:
    uint64_t uniform(uint64_t upperBound) override {
        if (upperBound <= UINT32_MAX) return arc4random_uniform(static_cast<uint32_t>(upperBound));
        return uniformFrom(upperBound, [] { return (uint64_t{arc4random()} << 32) | arc4random(); });
    }
};

}  // namespace

std::shared_ptr<SWUniformRandom> SWUniformRandom::platform() {
    static auto source = std::make_shared<PlatformRandom>();
    return source;
}

uint64_t SWSeededUniformRandom::uniform(uint64_t upperBound) {
    return uniformFrom(upperBound, [this] { return engine_(); });
}
