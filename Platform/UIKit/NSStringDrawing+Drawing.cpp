// Drawing laid-out text into the current context: a layout shown in its
// fonts' weights, and drawText.
#include "UIKit/NSStringDrawing.h"
#include "UIKit/NSStringDrawing+Internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <pango/pangocairo.h>
#include "UIKit/UIGraphics.h"

namespace NSStringDrawing {

// Shows the layout at the current point in the current source, in the
// font's weight. Thicker: the glyphs shown twice, a little apart across;
// thinner: only where two such copies overlap (each copy a group of its
// own, clipped to the area so that they stay small: a layout of several
// runs, fonts or fallback faces shows each run by itself, and a run drawn
// straight in with the IN operator would wipe the runs before it). Stems
// grow or shrink by the adjustment, with the glyphs' own rasterization (and
// cache) doing the work: stroking outlines took most of a frame.
void showLayout(cairo_t* cr, PangoLayout* layout, CGFloat adjustment, CGRect area) {
    if (adjustment == 0) {
        pango_cairo_show_layout(cr, layout);
        return;
    }
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    // The copies stand a whole number of device pixels apart: glyphs are
    // placed on whole pixels, so copies a fraction apart would land one
    // or two pixels apart by where each glyph falls, and a stem would
    // keep or lose a pixel with its place in the line. Less than half a
    // pixel is none.
    double dx = std::abs(adjustment), dy = 0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    const double device = std::hypot(dx, dy);
    const double pixels = std::round(device);
    if (pixels < 1) {
        pango_cairo_show_layout(cr, layout);
        return;
    }
    const double half = std::abs(adjustment) * pixels / device / 2;
    if (adjustment > 0) {
        cairo_move_to(cr, x - half, y);
        pango_cairo_show_layout(cr, layout);
        cairo_move_to(cr, x + half, y);
        pango_cairo_show_layout(cr, layout);
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
    cairo_clip(cr);
    cairo_push_group(cr);
    cairo_move_to(cr, x - half, y);
    pango_cairo_show_layout(cr, layout);
    cairo_push_group(cr);
    cairo_move_to(cr, x + half, y);
    pango_cairo_show_layout(cr, layout);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_IN);
    cairo_paint(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
}

void showLayout(cairo_t* cr, PangoLayout* layout, const UIFont& font, CGRect area) {
    showLayout(cr, layout, font.outlineAdjustment(), area);
}

// Shows a layout whose runs take weights of their own (a smaller percent
// sign in a thin face thins by its own size, not the digits'): once for
// each adjustment, the text of the others made transparent, so that every
// run is thickened or thinned by its own font's.
void showLayoutOfRuns(cairo_t* cr, PangoLayout* layout, const NSStringDrawing::SWTextStyle& style, CGRect area) {
    const CGFloat base = style.font.outlineAdjustment();
    bool mixed = false;
    for (const auto& run : style.runs)
        if (run.font && run.font->outlineAdjustment() != base) mixed = true;
    if (!mixed) {
        showLayout(cr, layout, base, area);
        return;
    }
    const std::string_view text = pango_layout_get_text(layout);
    const auto ranges = runBytes(text, style.runs);
    // The text cut where runs begin and end, each piece with the
    // adjustment of the last run over it that sets a font.
    std::vector<guint> cuts{0, static_cast<guint>(text.size())};
    for (const auto& [start, end] : ranges) {
        cuts.push_back(std::min<guint>(start, static_cast<guint>(text.size())));
        cuts.push_back(std::min<guint>(end, static_cast<guint>(text.size())));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<CGFloat> pieces(cuts.size() - 1, base);
    for (size_t r = 0; r < style.runs.size(); ++r) {
        if (!style.runs[r].font) continue;
        for (size_t p = 0; p + 1 < cuts.size(); ++p)
            if (cuts[p] >= ranges[r].first && cuts[p + 1] <= ranges[r].second) pieces[p] = style.runs[r].font->outlineAdjustment();
    }
    std::vector<CGFloat> adjustments = pieces;

    std::sort(adjustments.begin(), adjustments.end());
    adjustments.erase(std::unique(adjustments.begin(), adjustments.end()), adjustments.end());
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    PangoAttrList* original = pango_layout_get_attributes(layout);
    if (original) pango_attr_list_ref(original);
    for (CGFloat adjustment : adjustments) {
        PangoAttrList* list = original ? pango_attr_list_copy(original) : pango_attr_list_new();
        for (size_t p = 0; p < pieces.size(); ++p) {
            if (pieces[p] == adjustment) continue;
            // The least alpha pango keeps (0 would mean none set).
            PangoAttribute* hidden = pango_attr_foreground_alpha_new(1);
            hidden->start_index = cuts[p];
            hidden->end_index = cuts[p + 1];
            pango_attr_list_change(list, hidden);
        }
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        cairo_move_to(cr, x, y);
        showLayout(cr, layout, adjustment, area);
    }
    pango_layout_set_attributes(layout, original);
    if (original) pango_attr_list_unref(original);
}

namespace {

// drawText for a text laid out by windows: each window's own lines, clipped
// to them, down to the bottom of the area being drawn.
void drawByWindows(CGContextRef context, PangoContext* pango, std::string_view text, CGRect rect, const SWTextStyle& style,
                   const UIColor& color) {
    cairo_t* cr = context->cairo();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    forEachWindow(pango, text, rect.size.width, style, [&](PangoLayout* layout, int lines, double top, size_t, size_t) {
        const CGFloat y = rect.origin.y + top;
        if (y >= y2) return false;
        const CGSize shown = measureLines(layout, 0, lines);
        if (y + shown.height <= y1) return true;
        const CGRect area = CGRectMake(rect.origin.x - 4, y, std::max(rect.size.width, shown.width) + 8, shown.height);
        cairo_save(cr);
        cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
        cairo_clip(cr);
        cairo_move_to(cr, rect.origin.x, y);
        cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * context->state().alpha);
        showLayout(cr, layout, style.font, area);
        cairo_restore(cr);
        return true;
    });
}

}  // namespace

void drawText(std::string_view text, CGRect rect, const SWTextStyle& style, const UIColor& color) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || text.empty()) return;
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    if (laidOutByWindows(text, rect.size.width, style)) {
        drawByWindows(context, system.context, wellFormed(text), rect, style, color);
        return;
    }
    Layout layout(system.context);
    layOut(layout.layout, text, rect.size.width, style);
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    // Lines past the limit are not drawn: clip below the last one shown.
    CGSize shown = measureLines(layout.layout, 0, style.numberOfLines > 0 ? style.numberOfLines : INT32_MAX);
    cairo_rectangle(cr, rect.origin.x - 4, rect.origin.y, std::max(rect.size.width, shown.width) + 8, shown.height);
    cairo_clip(cr);
    // Unlimited width: alignment against the rectangle is done by moving
    // the one block.
    double x = rect.origin.x;
    if (!limited(rect.size.width)) {
        // nothing to align against
    }
    cairo_move_to(cr, x, rect.origin.y);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * context->state().alpha);
    showLayoutOfRuns(cr, layout.layout, style,
                     CGRectMake(rect.origin.x - 4, rect.origin.y - 2, std::max(rect.size.width, shown.width) + 8, shown.height + 4));
    cairo_restore(cr);
}

}  // namespace NSStringDrawing
