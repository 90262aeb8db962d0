#pragma once
// Colour helpers the theme reader and the views use: colours from
// hexadecimal text, their components, and darker or lighter variants.

#include <optional>
#include <string>

#include "UIKit/UIColor.h"

namespace UIColorAdditions {

// "#RRGGBB" (opaque) or "#AARRGGBB", the length counted in characters (UTF-16
// units, as the platform counts), not bytes; anything else (no "#", another length)
// gives nothing. Reading stops at the first character that is not a
// hexadecimal digit, keeping what was read so far.
std::optional<UIColor> colorWithHexString(const std::string& text);

// The red, green, blue and alpha components; false (nothing written) when
// the colour has none.
bool SW_getRed(const UIColor& color, CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha);
// Hue (a fraction of a full turn), saturation and brightness from 0 to 1, and alpha.
bool SW_getHue(const UIColor& color, CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha);

// The same hue, saturation and alpha at 0.75 times the brightness, or 1.3
// times (at most 1).
std::optional<UIColor> darkerColor(const UIColor& color);
std::optional<UIColor> lighterColor(const UIColor& color);

}  // namespace UIColorAdditions

namespace UIColorCustomColors {

inline UIColor iconBorderColor() { return UIColor(0, 0.2); }
inline UIColor lightBlueControlColor() { return UIColor(0, 122 / 255.0, 1, 1); }

}  // namespace UIColorCustomColors
