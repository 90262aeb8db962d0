#pragma once
// Text measurement, laid out by pango in the pinned font at 72 dots per inch
// (one point is one pixel), with unhinted metrics so sizes keep their
// fractions as on the device.

#include <string_view>

#include "UIKit/CGGeometry.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIFont.h"

enum NSStringDrawingOptions : unsigned {
    NSStringDrawingUsesLineFragmentOrigin = 1 << 0,
    NSStringDrawingTruncatesLastVisibleLine = 1 << 5,
};

namespace NSStringDrawing {

// The size of the text in the font; line breaks in it start new lines.
CGSize sizeWithFont(std::string_view text, const UIFont& font);

// The rectangle the text takes when laid out within the size (a width or
// height of 0 or less, or of 1e9 points and more, sets no limit). With
// NSStringDrawingUsesLineFragmentOrigin the text is broken into lines as the
// line-break mode says (the truncating and clipping modes keep each
// paragraph on one line, cut to the width); only whole lines that fit the
// height count. Without it, only the first line counts.
CGRect boundingRectWithSize(std::string_view text, CGSize size, unsigned options, const UIFont& font,
                            NSLineBreakMode lineBreakMode);

}  // namespace NSStringDrawing
