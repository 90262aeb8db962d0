#pragma once
// Fonts. Every font is the one pinned face, DejaVu Sans (regular or bold),
// at its point size, so that text measures the same on every machine; text
// is laid out by pango (see NSStringDrawing.h).

#include "UIKit/CGGeometry.h"

// The pinned faces (Debian's fonts-dejavu-core). Inside a device sandbox the
// host's /usr is visible, so the same paths serve there.
inline constexpr const char* kSWPinnedFontFamily = "DejaVu Sans";
inline constexpr const char* kSWPinnedFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kSWPinnedBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class UIFont {
public:
    static UIFont systemFontOfSize(CGFloat fontSize) { return UIFont(fontSize, false); }
    static UIFont boldSystemFontOfSize(CGFloat fontSize) { return UIFont(fontSize, true); }

    CGFloat pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }

    bool operator==(const UIFont&) const = default;

private:
    UIFont(CGFloat pointSize, bool bold) : pointSize_(pointSize), bold_(bold) {}

    CGFloat pointSize_;
    bool bold_;
};
