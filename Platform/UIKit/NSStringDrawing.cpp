#include "UIKit/NSStringDrawing.h"

#include <algorithm>
#include <mutex>
#include <string>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include "Foundation/NSString.h"

namespace {

constexpr CGFloat kUnlimited = 1e9;

// One font map with a private font configuration that knows only the pinned
// faces, so neither the machine's fonts nor its fontconfig rules (hinting,
// aliases) change a measurement. Pango objects are not thread-safe: every
// use holds the mutex.
struct TextSystem {
    std::mutex mutex;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
};

TextSystem& textSystem() {
    static TextSystem* system = [] {
        auto* s = new TextSystem;
        FcConfig* config = FcConfigCreate();
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSWPinnedFontPath));
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSWPinnedBoldFontPath));
        s->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(s->fontMap), config);
        FcConfigDestroy(config);
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(s->fontMap), 72.0);
        s->context = pango_font_map_create_context(s->fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(s->context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(s->context, FALSE);
        return s;
    }();
    return *system;
}

// Pango takes only well-formed UTF-8: invalid bytes are measured as U+FFFD.
std::string wellFormed(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    NSString::enumerateCharacters(text, [&](size_t start, size_t end, int32_t c) {
        if (c < 0) {
            result += "\xEF\xBF\xBD";
        } else if (c == 0) {
            result += ' ';
        } else {
            result.append(text.substr(start, end - start));
        }
        return true;
    });
    return result;
}

bool limited(CGFloat value) { return value > 0 && value < kUnlimited; }

struct Layout {
    explicit Layout(PangoContext* context) : layout(pango_layout_new(context)) {}
    ~Layout() { g_object_unref(layout); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    PangoLayout* layout;
};

void prepare(PangoLayout* layout, std::string_view text, const UIFont& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, kSWPinnedFontFamily);
    pango_font_description_set_weight(description, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    std::string clean = wellFormed(text);
    pango_layout_set_text(layout, clean.data(), static_cast<int>(clean.size()));
}

// The width of the widest and the bottom of the last of the first lines
// whose bottoms lie within maxHeight (all lines when unlimited).
CGSize measureLines(PangoLayout* layout, CGFloat maxHeight, int maxLines) {
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    double width = 0;
    double height = 0;
    int lines = 0;
    do {
        int y0 = 0;
        int y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        double bottom = static_cast<double>(y1) / PANGO_SCALE;
        if (lines >= maxLines || (limited(maxHeight) && bottom > maxHeight)) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        width = std::max(width, static_cast<double>(logical.width) / PANGO_SCALE);
        height = bottom;
        ++lines;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return {width, height};
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the parts of a character set as offsets from the set, not
// as pointers, so the leak checker of sanitized builds takes the pinned
// faces' sets, which live as long as the process, for lost memory. Any other
// code that needs a leak suppression adds it here: the hook exists once.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace NSStringDrawing {

CGSize sizeWithFont(std::string_view text, const UIFont& font) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    Layout layout(system.context);
    prepare(layout.layout, text, font);
    PangoRectangle logical;
    pango_layout_get_extents(layout.layout, nullptr, &logical);
    return {static_cast<CGFloat>(logical.width) / PANGO_SCALE, static_cast<CGFloat>(logical.height) / PANGO_SCALE};
}

CGRect boundingRectWithSize(std::string_view text, CGSize size, unsigned options, const UIFont& font,
                            NSLineBreakMode lineBreakMode) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    Layout layout(system.context);
    prepare(layout.layout, text, font);
    const bool lineFragments = (options & NSStringDrawingUsesLineFragmentOrigin) != 0;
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
    CGSize measured = measureLines(layout.layout, size.height, lineFragments ? INT32_MAX : 1);
    if (limited(size.width)) measured.width = std::min(measured.width, size.width);
    return {{0, 0}, measured};
}

}  // namespace NSStringDrawing
