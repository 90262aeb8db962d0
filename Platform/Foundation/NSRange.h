#pragma once
// A range of positions: in UTF-16 units for text, in elements for arrays.

#include "Foundation/NSObjCRuntime.h"

struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
    bool operator==(const NSRange&) const = default;
};

inline constexpr NSRange NSMakeRange(NSUInteger location, NSUInteger length) { return {location, length}; }
inline constexpr NSUInteger NSMaxRange(NSRange range) { return range.location + range.length; }
