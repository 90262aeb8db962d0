// Long texts laid out a window at a time: where a window ends, its runs,
// the direction mark at its seam, and which texts are laid out so
// (forEachWindow, which walks the windows, is in NSStringDrawing+Internal.h).
#include "UIKit/NSStringDrawing.h"
#include "UIKit/NSStringDrawing+Internal.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include <pango/pangocairo.h>
#include "Foundation/NSString.h"

namespace {

// Pango's line breaking grows with the square of a run it has to break by
// characters (a word wider than the line is shaped again for every line cut
// from it), and its layouts keep every line. A long text is therefore laid
// out a window of about this many bytes at a time: breaking is greedy, so
// every line of a window but its last is a line of the whole text, and the
// next window starts where that last line starts.
constexpr size_t kWindowBytes = 384;

// The end of a window of about `bytes` from `from`, no further than `end`:
// on a character boundary, never between "\r" and "\n".
size_t windowEnd(std::string_view text, size_t from, size_t end, size_t bytes) {
    if (end - from <= bytes) return end;
    size_t at = from + bytes;
    while (at > from + 1 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    if (text[at] == '\n' && text[at - 1] == '\r') ++at;
    return at;
}

// The runs that fall in a window of `length` units from `offset`, relative
// to the window.
std::vector<NSStringDrawing::SWTextRun> windowRuns(const std::vector<NSStringDrawing::SWTextRun>& runs, size_t offset,
                                                   size_t length) {
    std::vector<NSStringDrawing::SWTextRun> inside;
    for (const auto& run : runs) {
        const size_t start = std::max<size_t>(run.range.location, offset);
        const size_t end = std::min<size_t>(NSMaxRange(run.range), offset + length);
        if (end <= start) continue;
        inside.push_back(run);
        inside.back().range = NSMakeRange(start - offset, end - start);
    }
    return inside;
}

// Pango gives each paragraph the direction of its first strong character,
// and aligns its lines by it. A window that starts inside a paragraph would
// take a direction of its own, from its first line: a paragraph that begins
// with a right-to-left word and goes on in left-to-right ones would change
// its alignment at the window's seam. Such a window's text therefore starts
// with a zero-width mark of the paragraph's direction as the window before
// laid it out (U+200E or U+200F, three bytes and one UTF-16 unit), which the
// window's positions step over.
constexpr std::string_view kLeftToRightMark = "\xE2\x80\x8E";
constexpr std::string_view kRightToLeftMark = "\xE2\x80\x8F";

// The mark of a window that starts where the line starts: none when the line
// starts a paragraph.
std::string_view directionMark(const PangoLayoutLine* line) {
    if (line->is_paragraph_start) return {};
    const auto direction = static_cast<PangoDirection>(line->resolved_dir);
    return direction == PANGO_DIRECTION_RTL || direction == PANGO_DIRECTION_WEAK_RTL ? kRightToLeftMark
                                                                                     : kLeftToRightMark;
}

}  // namespace

namespace NSStringDrawing {

// The runs of a window laid out after its mark.
std::vector<NSStringDrawing::SWTextRun> markedWindowRuns(const std::vector<NSStringDrawing::SWTextRun>& runs, size_t units,
                                                         std::string_view part, std::string_view mark) {
    const size_t markUnits = mark.empty() ? 0 : 1;
    return windowRuns(runs, units - markUnits, NSString::length(part) + markUnits);
}

// Lays text[from, ...) out in the layout as one window that stops at `end`
// (a line starts at `from`; its runs' positions counted from `units`, the
// UTF-16 position of `from`), after `mark`. A window that makes a single line and does
// not reach `end` is doubled until it makes two, or `enoughLines`.
Window layOutWindow(PangoLayout* layout, std::string_view text, size_t from, size_t end, CGFloat width,
                    const NSStringDrawing::SWTextStyle& style, size_t units, int enoughLines, std::string_view mark) {
    for (size_t bytes = kWindowBytes;; bytes *= 2) {
        Window window;
        window.end = windowEnd(text, from, end, bytes);
        const std::string_view part = text.substr(from, window.end - from);
        prepare(layout, part, style.font, mark);
        if (!style.runs.empty()) applyRuns(layout, markedWindowRuns(style.runs, units, part, mark));
        configure(layout, width, style);
        window.lines = pango_layout_get_line_count(layout);
        const PangoLayoutLine* last = pango_layout_get_line_readonly(layout, window.lines - 1);
        window.lastLine = from + std::max<size_t>(static_cast<size_t>(last->start_index), mark.size()) - mark.size();
        window.nextMark = window.lines > 1 ? directionMark(last) : mark;
        if (window.end >= end || window.lines >= 2 || window.lines >= enoughLines) return window;
    }
}

// Whether a text is laid out by windows: a long one in lines of a width,
// unless an ellipsis may show its end.
bool laidOutByWindows(std::string_view text, CGFloat width, const NSStringDrawing::SWTextStyle& style) {
    return text.size() > 2 * kWindowBytes && limited(width) && style.lineBreakMode != NSLineBreakByTruncatingHead &&
           style.lineBreakMode != NSLineBreakByTruncatingMiddle;
}

}  // namespace NSStringDrawing
