#include "Categories/UIColor+Additions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Foundation/NSString.h"

namespace UIColorAdditions {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

CGFloat byteAt(std::uint32_t value, int shift) { return ((value >> shift) & 0xFF) / 255.0; }

// The platform's constructor from hue, saturation and brightness.
UIColor colorWithHue(CGFloat hue, CGFloat saturation, CGFloat brightness, CGFloat alpha) {
    if (saturation <= 0) {
        return UIColor(brightness, brightness, brightness, alpha);
    }
    CGFloat sector = std::fmod(hue * 6, 6);
    int index = static_cast<int>(std::floor(sector));
    CGFloat fraction = sector - index;
    CGFloat p = brightness * (1 - saturation);
    CGFloat q = brightness * (1 - saturation * fraction);
    CGFloat t = brightness * (1 - saturation * (1 - fraction));
    switch (index) {
    case 0: return UIColor(brightness, t, p, alpha);
    case 1: return UIColor(q, brightness, p, alpha);
    case 2: return UIColor(p, brightness, t, alpha);
    case 3: return UIColor(p, q, brightness, alpha);
    case 4: return UIColor(t, p, brightness, alpha);
    default: return UIColor(brightness, p, q, alpha);
    }
}

std::optional<UIColor> withBrightnessScaled(const UIColor& color, CGFloat factor) {
    CGFloat hue = 0, saturation = 0, brightness = 0, alpha = 0;
    if (!SW_getHue(color, &hue, &saturation, &brightness, &alpha)) {
        return std::nullopt;
    }
    return colorWithHue(hue, saturation, std::min<CGFloat>(brightness * factor, 1.0), alpha);
}

}  // namespace

std::optional<UIColor> colorWithHexString(const std::string& text) {
    // The length counts characters as the platform's strings do (UTF-16
    // units), not bytes: "#12345\u00e9" is 7 characters in 8 bytes.
    const NSUInteger length = text.empty() || text[0] != '#' ? 0 : NSString::length(text);
    if (length != 7 && length != 9) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        int digit = hexDigit(text[i]);
        if (digit < 0) {
            break;
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);  // at most eight digits: never overflows
    }
    CGFloat alpha = length == 9 ? byteAt(value, 24) : 1.0;
    return UIColor(byteAt(value, 16), byteAt(value, 8), byteAt(value, 0), alpha);
}

bool SW_getRed(const UIColor& color, CGFloat* red, CGFloat* green, CGFloat* blue, CGFloat* alpha) {
    // Every colour of this platform holds RGB components.
    if (red) *red = color.red();
    if (green) *green = color.green();
    if (blue) *blue = color.blue();
    if (alpha) *alpha = color.alpha();
    return true;
}

bool SW_getHue(const UIColor& color, CGFloat* hue, CGFloat* saturation, CGFloat* brightness, CGFloat* alpha) {
    CGFloat r = 0, g = 0, b = 0, a = 0;
    if (!SW_getRed(color, &r, &g, &b, &a)) {
        return false;
    }
    CGFloat max = std::max({r, g, b});
    CGFloat min = std::min({r, g, b});
    CGFloat s = max == 0 ? 0 : (max - min) / max;
    CGFloat degrees = 0;
    if (s != 0) {
        CGFloat delta = max - min;
        if (r == max) {
            degrees = 60 * (g - b) / delta;
            if (degrees < 0) degrees += 360;
        } else if (g == max) {
            degrees = 120 + 60 * (b - r) / delta;
        } else {
            degrees = 240 + 60 * (r - g) / delta;
        }
    }
    if (hue) *hue = degrees / 360;
    if (saturation) *saturation = s;
    if (brightness) *brightness = max;
    if (alpha) *alpha = a;
    return true;
}

std::optional<UIColor> darkerColor(const UIColor& color) { return withBrightnessScaled(color, 0.75); }
std::optional<UIColor> lighterColor(const UIColor& color) { return withBrightnessScaled(color, 1.3); }

}  // namespace UIColorAdditions
