#pragma once
// Text measurement, laid out by pango in the pinned font at 72 dots per inch
// (one point is one pixel), with unhinted metrics so sizes keep their
// fractions as on the device.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSRange.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIColor.h"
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

// The face's metrics at the font's size: ascent and descent (positive) and
// the height of one line.
struct SWFontMetrics {
    CGFloat ascent = 0;
    CGFloat descent = 0;
    CGFloat lineHeight = 0;
};
SWFontMetrics fontMetrics(const UIFont& font);

// Text laid out as labels lay it out: in lines no wider than width (0 or
// less: unlimited), broken as the mode says, at most numberOfLines lines (0:
// any); the truncating modes cut the last line shown with an ellipsis.
// Runs give ranges of the text (UTF-16 units) a font or colour of their own,
// later runs over earlier ones (attributed text); the font's face, size and
// weight apply (a weight drawn by thickening or thinning the regular face,
// UIFont::outlineAdjustment, is each run's own; a text long enough to be
// laid out by windows takes the style font's throughout).
struct SWTextRun {
    NSRange range;
    std::optional<UIFont> font;
    std::optional<UIColor> color;
};
struct SWTextStyle {
    UIFont font = UIFont::systemFontOfSize(17);
    NSLineBreakMode lineBreakMode = NSLineBreakByWordWrapping;
    NSTextAlignment alignment = NSTextAlignmentLeft;
    int numberOfLines = 0;
    std::vector<SWTextRun> runs;
};
CGSize sizeOfText(std::string_view text, CGFloat width, const SWTextStyle& style);
// Draws the text so laid out from the rectangle's top-left corner, aligned
// across the rectangle's width, in the colour, into the current context
// (nothing without one).
void drawText(std::string_view text, CGRect rect, const SWTextStyle& style, const UIColor& color);
// The character under a point of the text so laid out (the point relative
// to its top-left corner, runs and all), as a range of UTF-16 units; length
// 0 when no character lies under it (beside a line, above or below them).
NSRange characterRangeAtPoint(std::string_view text, CGFloat width, const SWTextStyle& style, CGPoint point);

// What the text system has laid out since the last call (in this process,
// on any thread): the bytes of text handed to pango to break into lines, and
// the most it was handed at once. Pango's line breaking grows with the
// square of a run it breaks by characters, so the second says what the
// first cannot. Tests read a view's work so, whatever the machine's load.
struct SWTextLayoutWork {
    uint64_t bytes = 0;
    size_t longest = 0;
};
SWTextLayoutWork takeTextLayoutWork();

}  // namespace NSStringDrawing

// A laid-out block of text that answers where its characters are, for text
// views: positions and ranges count UTF-16 units, points are relative to
// the block's top-left corner. Not thread-safe; one per text view.
class SWTextLayout {
public:
    SWTextLayout(std::string text, CGFloat width, NSStringDrawing::SWTextStyle style);
    ~SWTextLayout();
    SWTextLayout(const SWTextLayout&) = delete;
    SWTextLayout& operator=(const SWTextLayout&) = delete;

    const std::string& text() const { return text_; }
    // In UTF-16 units.
    size_t length() const { return length_; }
    CGSize size() const;
    // The rectangle of the caret before the character at the position.
    CGRect caretRect(size_t position) const;
    // One rectangle per line the range touches, in order.
    std::vector<CGRect> selectionRects(NSRange range) const;
    // The position nearest to the point.
    size_t positionAtPoint(CGPoint point) const;
    // The range of the character under the point (length 0 past the end).
    NSRange characterRangeAtPoint(CGPoint point) const;
    // Draws the block with its top-left corner at the point.
    void draw(CGPoint origin, const UIColor& color) const;

private:
    // The position of the character under the point, and whether the point
    // lies past its middle (1) or not (0).
    std::pair<size_t, int> indexAtPoint(CGPoint point) const;
    size_t byteIndex(size_t position) const;
    size_t position(size_t byteIndex) const;
    struct Impl;
    std::string text_;
    size_t length_ = 0;
    std::unique_ptr<Impl> impl_;
};
