#pragma once
// Fonts. Every font is one of the pinned faces at its point size, so that
// text measures the same on every machine; text is laid out by pango (see
// NSStringDrawing.h). The platform's proportional families ("Helvetica",
// "HelveticaNeue" and its weights, the system font) take Nimbus Sans, a free
// face with Helvetica's metrics, so lines break where the device breaks
// them; DejaVu Sans stands in only for characters Nimbus Sans lacks. The
// device's weights are drawn from the two faces Nimbus Sans has: the bold
// face for fonts named bold ("-Bold", "-Heavy", "-Black"), and for medium and
// semibold weights (and the system's bold, which the device draws medium)
// the regular face thickened (drawn twice, a fraction of a point apart);
// light and thin weights are the regular face thinned (only the overlap of
// two such copies). Widths are those of the
// regular face in both cases, as the device's light and medium faces keep
// nearly the regular's widths.
// The device's monospaced families ("Courier", "Courier New", "Menlo" and
// their face names) take DejaVu Sans Mono (regular or bold; it has no light
// face), so that columns of text line up as on the device.

#include <string>

#include "CoreGraphics/CGGeometry.h"

// The pinned faces (Debian's fonts-urw-base35 and fonts-dejavu-core, which
// scripts/setup installs). Inside a device sandbox the host's /usr is
// visible, so the same paths serve there.
inline constexpr const char* kSWPinnedFontFamily = "Nimbus Sans";
inline constexpr const char* kSWPinnedFontPath = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
inline constexpr const char* kSWPinnedBoldFontPath = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf";
inline constexpr const char* kSWFallbackFontFamily = "DejaVu Sans";
inline constexpr const char* kSWFallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kSWFallbackBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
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
    // Whether the bold face draws it (a font named bold); other bold
    // weights are the regular face thickened (see above).
    bool usesBoldFace() const;
    // How much wider (above 0) or narrower (below 0) the regular face's
    // stems are drawn for this weight, in points.
    CGFloat outlineAdjustment() const;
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
