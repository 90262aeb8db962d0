#pragma once
// The first names by byte order among any number offered, chosen while they
// are offered: never more than the limit are kept, so a folder of a million
// entries costs what its first names cost, and time grows with the count
// offered (times the logarithm of the limit).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class SWSmallestNames {
public:
    explicit SWSmallestNames(size_t limit) : limit_(limit) {}

    void offer(std::string_view name);

    size_t offered() const { return offered_; }
    size_t kept() const { return heap_.size(); }
    // The names kept, in order; the selection is empty afterwards.
    std::vector<std::string> takeSorted();

private:
    size_t limit_;
    size_t offered_ = 0;
    std::vector<std::string> heap_;  // the largest kept on top
};
