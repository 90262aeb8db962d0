#pragma once
// The platform's integer types and the "not found" marker.

#include <cstddef>
#include <limits>

using NSInteger = std::ptrdiff_t;
using NSUInteger = std::size_t;

// What searches answer for "no such position" (the largest NSInteger, as on
// the platform).
inline constexpr NSUInteger NSNotFound = static_cast<NSUInteger>(std::numeric_limits<NSInteger>::max());
