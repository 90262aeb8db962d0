#pragma once
// Fonts. Every font is one of the pinned faces, DejaVu Sans (extra light,
// regular or bold), at its point size, so that text measures the same on
// every machine; text is laid out by pango (see NSStringDrawing.h). Names
// and weights of the platform's fonts map onto the three faces: light and
// thin weights (and names ending in "-Light", "-Thin", "-UltraLight") take
// the extra light face, semibold and heavier (and "-Bold" names) the bold.
// The device's monospaced families ("Courier", "Courier New", "Menlo" and
// their face names) take DejaVu Sans Mono (regular or bold; it has no light
// face), so that columns of text line up as on the device.

#include <string>

#include "CoreGraphics/CGGeometry.h"

// The pinned faces (Debian's fonts-dejavu-core). Inside a device sandbox the
// host's /usr is visible, so the same paths serve there.
inline constexpr const char* kSWPinnedFontFamily = "DejaVu Sans";
inline constexpr const char* kSWPinnedFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kSWPinnedBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kSWPinnedLightFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
inline constexpr const char* kSWPinnedMonospacedFontFamily = "DejaVu Sans Mono";
inline constexpr const char* kSWPinnedMonospacedFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
inline constexpr const char* kSWPinnedMonospacedBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

using UIFontWeight = CGFloat;
inline constexpr UIFontWeight UIFontWeightUltraLight = -0.8;
inline constexpr UIFontWeight UIFontWeightThin = -0.6;
inline constexpr UIFontWeight UIFontWeightLight = -0.4;
inline constexpr UIFontWeight UIFontWeightRegular = 0;
inline constexpr UIFontWeight UIFontWeightMedium = 0.23;
inline constexpr UIFontWeight UIFontWeightSemibold = 0.3;
inline constexpr UIFontWeight UIFontWeightBold = 0.4;

class UIFont;

// What a font is apart from its size: its name and weight. The platform has
// descriptors from iOS 7 (UIFont::respondsToFontDescriptor).
struct UIFontDescriptor {
    std::string fontName;
    UIFontWeight weight = UIFontWeightRegular;
    bool operator==(const UIFontDescriptor&) const = default;
};

class UIFont {
public:
    static UIFont systemFontOfSize(CGFloat fontSize) { return UIFont(fontSize, UIFontWeightRegular, ".SFUIText"); }
    static UIFont boldSystemFontOfSize(CGFloat fontSize) { return UIFont(fontSize, UIFontWeightBold, ".SFUIText-Bold"); }
    static UIFont systemFontOfSize(CGFloat fontSize, UIFontWeight weight);
    // Any font name: its weight is read from its name.
    static UIFont fontWithName(const std::string& name, CGFloat fontSize);
    // The platform's standard sizes.
    static CGFloat systemFontSize() { return 14; }
    static CGFloat smallSystemFontSize() { return 12; }
    static CGFloat labelFontSize() { return 17; }
    static CGFloat buttonFontSize() { return 18; }

    UIFont fontWithSize(CGFloat fontSize) const { return UIFont(fontSize, weight_, name_); }

    // Whether the running system's fonts have descriptors (iOS 7 on).
    static bool respondsToFontDescriptor();
    UIFontDescriptor fontDescriptor() const { return {name_, weight_}; }
    static UIFont fontWithDescriptor(const UIFontDescriptor& descriptor, CGFloat fontSize) {
        return UIFont(fontSize, descriptor.weight, descriptor.fontName);
    }

    CGFloat pointSize() const { return pointSize_; }
    const std::string& fontName() const { return name_; }
    UIFontWeight weight() const { return weight_; }
    bool isBold() const { return weight_ >= UIFontWeightSemibold; }
    bool isLight() const { return weight_ <= UIFontWeightLight; }
    // Whether the name is one of the device's monospaced families.
    bool isMonospaced() const;
    // The height of one line, and the parts above and below the baseline
    // (the descender is negative), from the face's metrics.
    CGFloat lineHeight() const;
    CGFloat ascender() const;
    CGFloat descender() const;

    bool operator==(const UIFont&) const = default;

private:
    UIFont(CGFloat pointSize, UIFontWeight weight, std::string name)
        : pointSize_(pointSize), weight_(weight), name_(std::move(name)) {}

    CGFloat pointSize_;
    UIFontWeight weight_;
    std::string name_;
};
