#pragma once
// What NSStringDrawing's own sources share (NSStringDrawing.cpp: the text
// system and a text made ready for pango; NSStringDrawing+Measuring.cpp;
// NSStringDrawing+Drawing.cpp; NSStringDrawing+Windows.cpp: long texts laid
// out a window at a time; SWTextLayout.cpp: laid-out blocks) and nothing
// else includes.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pango/pangocairo.h>
#include "Foundation/NSString.h"
#include "UIKit/NSStringDrawing.h"

namespace NSStringDrawing {

// The height of a line in ems, as the device's system faces have it.
inline constexpr double kLineHeightEm = 1.193;

// One font map with a private font configuration that knows only the pinned
// faces (the fallback face fills in characters the first lacks), so neither the machine's fonts nor its fontconfig rules (hinting,
// aliases) change a measurement. Pango objects are not thread-safe: every
// use holds the mutex.
struct TextSystem {
    std::mutex mutex;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
};

TextSystem& textSystem();

// ---- a text made ready for pango (NSStringDrawing.cpp)

std::string wellFormed(std::string_view text);
bool limited(CGFloat value);

struct Layout {
    explicit Layout(PangoContext* context) : layout(pango_layout_new(context)) {}
    ~Layout() { g_object_unref(layout); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    PangoLayout* layout;
};

void prepare(PangoLayout* layout, std::string_view text, const UIFont& font, std::string_view mark = {});
std::vector<std::pair<guint, guint>> runBytes(std::string_view view, const std::vector<NSStringDrawing::SWTextRun>& runs);
void applyRuns(PangoLayout* layout, const std::vector<NSStringDrawing::SWTextRun>& runs);
void configure(PangoLayout* layout, CGFloat width, const NSStringDrawing::SWTextStyle& style);
void layOut(PangoLayout* layout, std::string_view text, CGFloat width, const NSStringDrawing::SWTextStyle& style);

// ---- measuring (NSStringDrawing+Measuring.cpp)

CGSize measureLines(PangoLayout* layout, CGFloat maxHeight, int maxLines);

// ---- drawing (NSStringDrawing+Drawing.cpp)

void showLayout(cairo_t* cr, PangoLayout* layout, CGFloat adjustment, CGRect area);
void showLayout(cairo_t* cr, PangoLayout* layout, const UIFont& font, CGRect area);
void showLayoutOfRuns(cairo_t* cr, PangoLayout* layout, const NSStringDrawing::SWTextStyle& style, CGRect area);

// ---- long texts, a window at a time (NSStringDrawing+Windows.cpp)

std::vector<NSStringDrawing::SWTextRun> markedWindowRuns(const std::vector<NSStringDrawing::SWTextRun>& runs, size_t units,
                                                         std::string_view part, std::string_view mark);

struct Window {
    size_t end = 0;        // the window is text[from, end)
    int lines = 0;         // the lines pango made of it
    size_t lastLine = 0;   // where its last line starts in the text
    std::string_view nextMark;  // the mark of a window that starts there
};

Window layOutWindow(PangoLayout* layout, std::string_view text, size_t from, size_t end, CGFloat width,
                    const NSStringDrawing::SWTextStyle& style, size_t units, int enoughLines, std::string_view mark);
bool laidOutByWindows(std::string_view text, CGFloat width, const NSStringDrawing::SWTextStyle& style);

// Lays a (well-formed) text out as labels do, window by window from the top:
// visit(layout, lines, top, from, mark) gets each window's layout, how many
// of its first lines are the text's (at most the style's line limit in all),
// where they start, the byte where the window starts and the bytes of the
// mark the layout's text starts with. The walk ends with the
// text, at the line limit, or when visit answers false.
template <typename Visit>
void forEachWindow(PangoContext* context, std::string_view text, CGFloat width, const NSStringDrawing::SWTextStyle& style,
                   Visit visit) {
    const bool limitedLines = style.numberOfLines > 0;
    NSStringDrawing::SWTextStyle windowStyle = style;
    size_t from = 0, units = 0;
    std::string_view mark;
    double top = 0;
    while (true) {
        const int remaining = windowStyle.numberOfLines;
        Layout layout(context);
        const Window window = layOutWindow(layout.layout, text, from, text.size(), width, windowStyle, units,
                                           limitedLines ? remaining : INT32_MAX, mark);
        int lines = window.lines;
        bool last = window.end >= text.size();
        if (!last && limitedLines && lines >= remaining) {
            lines = remaining;
            last = true;
        } else if (!last) {
            --lines;
        }
        const double height = measureLines(layout.layout, 0, lines).height;
        if (!visit(layout.layout, lines, top, from, mark.size()) || last) return;
        top += height;
        units += NSString::length(text.substr(from, window.lastLine - from));
        from = window.lastLine;
        mark = window.nextMark;
        if (limitedLines) windowStyle.numberOfLines -= lines;
    }
}

}  // namespace NSStringDrawing
