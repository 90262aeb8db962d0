/*
 * Plain value types with member-wise equality, plus inline helpers that read edges and centres,
 * test containment and combine rectangles. The tests and combinations first standardize their
 * inputs, so a rectangle with a negative width or height is the same area described from its
 * opposite corner. The getters and CGRectOffset read the fields as they stand, negative sizes
 * included.
 */
#pragma once
// Points, sizes and rectangles in points, as Core Graphics describes them.

#include <cmath>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return {width, height}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) { return {{x, y}, {width, height}}; }

inline CGFloat CGRectGetMinX(const CGRect& r) { return r.origin.x; }
inline CGFloat CGRectGetMinY(const CGRect& r) { return r.origin.y; }
inline CGFloat CGRectGetMaxX(const CGRect& r) { return r.origin.x + r.size.width; }
inline CGFloat CGRectGetMaxY(const CGRect& r) { return r.origin.y + r.size.height; }
inline CGFloat CGRectGetMidX(const CGRect& r) { return r.origin.x + r.size.width / 2; }
inline CGFloat CGRectGetMidY(const CGRect& r) { return r.origin.y + r.size.height / 2; }
inline CGFloat CGRectGetWidth(const CGRect& r) { return r.size.width; }
inline CGFloat CGRectGetHeight(const CGRect& r) { return r.size.height; }
inline bool CGSizeEqualToSize(const CGSize& a, const CGSize& b) { return a == b; }
inline bool CGRectEqualToRect(const CGRect& a, const CGRect& b) { return a == b; }

// Moves the origin to the low corner and makes both sides non-negative; for example {10, 0, -4, 3}
// becomes {6, 0, 4, 3}.
inline CGRect CGRectStandardize(const CGRect& r) {
    CGRect s = r;
    if (s.size.width < 0) s.origin.x += s.size.width, s.size.width = -s.size.width;
    if (s.size.height < 0) s.origin.y += s.size.height, s.size.height = -s.size.height;
    return s;
}
// Only a zero side makes a rectangle empty: negative sizes count as non-empty, and so does a NaN
// side paired with a non-zero one, since NaN != 0 is true.
inline bool CGRectIsEmpty(const CGRect& r) { return !(r.size.width != 0 && r.size.height != 0); }
inline CGRect CGRectOffset(const CGRect& r, CGFloat dx, CGFloat dy) {
    return {{r.origin.x + dx, r.origin.y + dy}, r.size};
}
// Positive insets shrink every side, for example {0, 0, 10, 10} inset by 2, 2 gives {2, 2, 6, 6};
// an inset past half a side leaves a negative size that is not standardized again.
inline CGRect CGRectInset(const CGRect& r, CGFloat dx, CGFloat dy) {
    CGRect s = CGRectStandardize(r);
    return {{s.origin.x + dx, s.origin.y + dy}, {s.size.width - 2 * dx, s.size.height - 2 * dy}};
}
// Points on the right and bottom edges lie outside, as in Core Graphics.
inline bool CGRectContainsPoint(const CGRect& r, const CGPoint& p) {
    CGRect s = CGRectStandardize(r);
    return p.x >= s.origin.x && p.x < CGRectGetMaxX(s) && p.y >= s.origin.y && p.y < CGRectGetMaxY(s);
}
// Edges may coincide, so every rectangle contains an equal copy of itself.
inline bool CGRectContainsRect(const CGRect& outer, const CGRect& inner) {
    CGRect a = CGRectStandardize(outer), b = CGRectStandardize(inner);
    return b.origin.x >= a.origin.x && b.origin.y >= a.origin.y && CGRectGetMaxX(b) <= CGRectGetMaxX(a) &&
           CGRectGetMaxY(b) <= CGRectGetMaxY(a);
}
// The zero rectangle when they do not meet (Core Graphics answers the null
// rectangle; nothing here tells the two apart).
inline CGRect CGRectIntersection(const CGRect& r1, const CGRect& r2) {
    CGRect a = CGRectStandardize(r1), b = CGRectStandardize(r2);
    CGFloat x0 = std::fmax(a.origin.x, b.origin.x), y0 = std::fmax(a.origin.y, b.origin.y);
    CGFloat x1 = std::fmin(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::fmin(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // Rectangles that only share an edge or a corner also give the zero rectangle.
    if (x1 <= x0 || y1 <= y0) return CGRectZero;
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}
// Touching rectangles therefore do not intersect, because their intersection is zero-sized.
inline bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }
inline CGRect CGRectUnion(const CGRect& r1, const CGRect& r2) {
    // An empty rectangle adds nothing, wherever its origin lies: the union of {100, 100, 0, 0} and
    // {0, 0, 1, 1} is {0, 0, 1, 1}.
    if (CGRectIsEmpty(r1)) return CGRectStandardize(r2);
    if (CGRectIsEmpty(r2)) return CGRectStandardize(r1);
    CGRect a = CGRectStandardize(r1), b = CGRectStandardize(r2);
    CGFloat x0 = std::fmin(a.origin.x, b.origin.x), y0 = std::fmin(a.origin.y, b.origin.y);
    CGFloat x1 = std::fmax(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::fmax(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}
// The smallest rectangle of whole points holding the rectangle.
inline CGRect CGRectIntegral(const CGRect& r) {
    // For example {0.5, 1.2, 2, 1} gives x0 = 0, y0 = 1, x1 = ceil(2.5) = 3 and y1 = ceil(2.2) =
    // 3, so the result is {0, 1, 3, 2}.
    CGRect s = CGRectStandardize(r);
    CGFloat x0 = std::floor(s.origin.x), y0 = std::floor(s.origin.y);
    CGFloat x1 = std::ceil(CGRectGetMaxX(s)), y1 = std::ceil(CGRectGetMaxY(s));
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}
