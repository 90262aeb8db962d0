#pragma once
// Sub-arrays that never run past the end.

#include <algorithm>
#include <vector>

#include "Foundation/NSRange.h"

namespace NSArraySWSafety {

// The elements of the range that lie inside the array; empty when none do.
template <typename T>
std::vector<T> SWSafety_subarrayWithRange(const std::vector<T>& array, NSRange range) {
    if (range.location >= array.size()) return {};
    const NSUInteger length = std::min<NSUInteger>(range.length, array.size() - range.location);
    const auto first = array.begin() + static_cast<std::ptrdiff_t>(range.location);
    return std::vector<T>(first, first + static_cast<std::ptrdiff_t>(length));
}

}  // namespace NSArraySWSafety
