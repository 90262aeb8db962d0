// Measuring text: sizes, bounding rectangles, a font's metrics, and the
// character under a point.
#include "UIKit/NSStringDrawing.h"
#include "UIKit/NSStringDrawing+Internal.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <pango/pangocairo.h>
#include "Foundation/NSString.h"

namespace NSStringDrawing {

// The width of the widest and the bottom of the last of the first lines
// whose bottoms lie within maxHeight (all lines when unlimited).
CGSize measureLines(PangoLayout* layout, CGFloat maxHeight, int maxLines) {
    // Walks the layout's lines from the top; pango gives their y ranges and extents in its own
    // units, PANGO_SCALE (1024) to a point, so each is divided back into points.
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    double width = 0;
    double height = 0;
    int lines = 0;
    do {
        int y0 = 0;
        int y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        double bottom = static_cast<double>(y1) / PANGO_SCALE;
        // The limits are checked before a line counts, so the line that passes maxHeight, or the
        // one after maxLines, ends the walk with the sizes of the lines before it. For example,
        // maxLines 1 with lines ending at 20 and 40 gives height 20; a first line already too tall
        // gives {0, 0}.
        if (lines >= maxLines || (limited(maxHeight) && bottom > maxHeight)) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        width = std::max(width, static_cast<double>(logical.width) / PANGO_SCALE);
        // The height is the bottom of the last line counted, not a sum of line heights, so any
        // space above the first line counts too.
        height = bottom;
        ++lines;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return {width, height};
}

CGSize sizeWithFont(std::string_view text, const UIFont& font) {
    TextSystem& system = textSystem();
    // The pango context is one for the process, so each measurement holds its mutex while it lays
    // out; the sample laid out by prepareInBackground takes the same lock, so a measurement made
    // meanwhile waits for it.
    std::lock_guard lock(system.mutex);
    Layout layout(system.context);
    prepare(layout.layout, text, font);
    PangoRectangle logical;
    // No width is set here, so only the text's own line breaks start new lines.
    pango_layout_get_extents(layout.layout, nullptr, &logical);
    return {static_cast<CGFloat>(logical.width) / PANGO_SCALE, static_cast<CGFloat>(logical.height) / PANGO_SCALE};
}

CGRect boundingRectWithSize(std::string_view text, CGSize size, unsigned options, const UIFont& font,
                            NSLineBreakMode lineBreakMode) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    Layout layout(system.context);
    prepare(layout.layout, text, font);
    // Without the option, measureLines below counts only the first line.
    const bool lineFragments = (options & NSStringDrawingUsesLineFragmentOrigin) != 0;
    // Wrapping and truncation take effect only under a limited width. Clipping sets no pango
    // width, so each paragraph stays on one line, and its width is cut by the clamp after
    // measuring.
    if (limited(size.width)) {
        switch (lineBreakMode) {
            case NSLineBreakByWordWrapping:
                pango_layout_set_wrap(layout.layout, PANGO_WRAP_WORD_CHAR);
                pango_layout_set_width(layout.layout, static_cast<int>(size.width * PANGO_SCALE));
                break;
            case NSLineBreakByCharWrapping:
                pango_layout_set_wrap(layout.layout, PANGO_WRAP_CHAR);
                pango_layout_set_width(layout.layout, static_cast<int>(size.width * PANGO_SCALE));
                break;
            case NSLineBreakByTruncatingHead:
            case NSLineBreakByTruncatingTail:
            case NSLineBreakByTruncatingMiddle:
                pango_layout_set_ellipsize(layout.layout, lineBreakMode == NSLineBreakByTruncatingHead ? PANGO_ELLIPSIZE_START
                                                          : lineBreakMode == NSLineBreakByTruncatingTail ? PANGO_ELLIPSIZE_END
                                                                                                         : PANGO_ELLIPSIZE_MIDDLE);
                pango_layout_set_width(layout.layout, static_cast<int>(size.width * PANGO_SCALE));
                break;
            case NSLineBreakByClipping:
                break;
        }
    }
    // For example, a width limit of 100 and a 140-point line under clipping measure 140, which the
    // next line clamps to 100.
    CGSize measured = measureLines(layout.layout, size.height, lineFragments ? INT32_MAX : 1);
    if (limited(size.width)) measured.width = std::min(measured.width, size.width);
    return {{0, 0}, measured};
}


SWFontMetrics fontMetrics(const UIFont& font) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    Layout layout(system.context);
    // An empty text still makes one line, whose y range and baseline give the metrics at the line
    // height set by prepare.
    prepare(layout.layout, "", font);
    PangoLayoutIter* iter = pango_layout_get_iter(layout.layout);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    int baseline = pango_layout_iter_get_baseline(iter);
    pango_layout_iter_free(iter);
    SWFontMetrics metrics;
    // Any extra line height shows up in ascent and descent. For example, y0 0, baseline 15360 and
    // y1 20480 give ascent 15, descent 5 and line height 20.
    metrics.ascent = static_cast<CGFloat>(baseline - y0) / PANGO_SCALE;
    metrics.descent = static_cast<CGFloat>(y1 - baseline) / PANGO_SCALE;
    metrics.lineHeight = static_cast<CGFloat>(y1 - y0) / PANGO_SCALE;
    return metrics;
}

CGSize sizeOfText(std::string_view text, CGFloat width, const SWTextStyle& style) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    // Each window's top plus the height of its counted lines is the running bottom, so the height
    // ends as the last window's bottom.
    if (laidOutByWindows(text, width, style)) {
        const std::string clean = wellFormed(text);
        CGSize size{};
        forEachWindow(system.context, clean, width, style, [&](PangoLayout* layout, int lines, double top, size_t, size_t) {
            const CGSize part = measureLines(layout, 0, lines);
            size = {std::max(size.width, part.width), top + part.height};
            return true;
        });
        // No limited() check is needed here: laidOutByWindows holds only for a limited width.
        size.width = std::min(size.width, width);
        return size;
    }
    Layout layout(system.context);
    layOut(layout.layout, text, width, style);
    // numberOfLines 0 means any number of lines.
    CGSize size = measureLines(layout.layout, 0, style.numberOfLines > 0 ? style.numberOfLines : INT32_MAX);
    if (limited(width)) size.width = std::min(size.width, width);
    return size;
}

NSRange characterRangeAtPoint(std::string_view text, CGFloat width, const SWTextStyle& style, CGPoint point) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    int index = 0, trailing = 0;
    bool inside = false;
    std::string clean;
    std::optional<Layout> whole;
    if (laidOutByWindows(text, width, style)) {
        // The window whose lines hold the point (below them all: nothing).
        clean = wellFormed(text);
        inside = false;
        // If the point lies below every window, the result stays at the end of the text with
        // length 0, since inside stays false.
        index = static_cast<int>(clean.size());
        forEachWindow(system.context, clean, width, style,
                      [&](PangoLayout* layout, int lines, double top, size_t from, size_t mark) {
            const double bottom = top + measureLines(layout, 0, lines).height;
            // This window lies wholly above the point, so the walk goes on to the next.
            if (point.y >= bottom) return true;
            if (point.y >= top) {
                inside = pango_layout_xy_to_index(layout, static_cast<int>(point.x * PANGO_SCALE),
                                                  static_cast<int>((point.y - top) * PANGO_SCALE), &index, &trailing);
                // Pango's index counts the window's direction mark, which is subtracted before
                // adding from. An index inside the mark clamps to the window's start. For example,
                // from 1000, mark 3 and index 10 give 1007.
                index = static_cast<int>(from + std::max<size_t>(static_cast<size_t>(index), mark) - mark);
            }
            // The walk stops at the window holding the point.
            return false;
        });
    } else {
        whole.emplace(system.context);
        layOut(whole->layout, text, width, style);
        inside = pango_layout_xy_to_index(whole->layout, static_cast<int>(point.x * PANGO_SCALE),
                                          static_cast<int>(point.y * PANGO_SCALE), &index, &trailing);
    }
    // The byte index refers to the text pango laid out: the layout's own copy, or the cleaned text
    // when laid out by windows.
    const std::string_view laid = whole ? std::string_view(pango_layout_get_text(whole->layout)) : std::string_view(clean);
    const NSUInteger position = NSString::length(laid.substr(0, std::min<size_t>(static_cast<size_t>(index), laid.size())));
    // A point off every character, or an index at the end, gives an empty range at the position.
    if (!inside || static_cast<size_t>(index) >= laid.size()) return NSMakeRange(position, 0);
    UChar32 c = 0;
    int32_t at = index;
    // The character is decoded only to find its length: above U+FFFF it takes two UTF-16 units.
    U8_NEXT(laid.data(), at, static_cast<int32_t>(laid.size()), c);
    return NSMakeRange(position, c > 0xFFFF ? 2 : 1);
}

}  // namespace NSStringDrawing
