// The text system (pango over a private font configuration of the pinned
// faces) and a text made ready for pango: well-formed, in its fonts, with
// its runs, laid out as labels lay it out. What NSStringDrawing's sources
// share is declared in NSStringDrawing+Internal.h.
#include "UIKit/NSStringDrawing.h"
#include "UIKit/NSStringDrawing+Internal.h"
#include "UIKit/NSStringDrawing+Preparation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include "Dispatch/Dispatch.h"
#include "Foundation/NSString.h"

namespace {

constexpr CGFloat kUnlimited = 1e9;

// What pango was handed since the last takeTextLayoutWork.
std::atomic<uint64_t> laidOutBytes{0};
std::atomic<size_t> longestLaidOut{0};

void countLaidOut(size_t bytes) {
    laidOutBytes.fetch_add(bytes, std::memory_order_relaxed);
    size_t longest = longestLaidOut.load(std::memory_order_relaxed);
    while (bytes > longest && !longestLaidOut.compare_exchange_weak(longest, bytes, std::memory_order_relaxed)) {
    }
}

void setFontAttributes(PangoFontDescription* description, const UIFont& font) {
    const bool monospaced = font.isMonospaced();
    // The families in order: characters the first lacks come from the next.
    static const std::string proportional = std::string(kSWPinnedFontFamily) + "," + kSWFallbackFontFamily;
    static const std::string fixed = std::string(kSWPinnedMonospacedFontFamily) + "," + kSWFallbackFontFamily;
    pango_font_description_set_family(description, monospaced ? fixed.c_str() : proportional.c_str());
    // Other weights are the regular face drawn thicker or thinner
    // (UIFont::outlineAdjustment); the monospaced family takes its bold face
    // for every bold weight.
    pango_font_description_set_weight(description, (monospaced ? font.isBold() : font.usesBoldFace()) ? PANGO_WEIGHT_BOLD
                                                                                                    : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
}

}  // namespace

namespace NSStringDrawing {

TextSystem& textSystem() {
    static TextSystem* system = [] {
        auto* s = new TextSystem;
        FcConfig* config = FcConfigCreate();
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSWPinnedFontPath));
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSWPinnedBoldFontPath));
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSWFallbackFontPath));
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSWFallbackBoldFontPath));
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSWPinnedMonospacedFontPath));
        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(kSWPinnedMonospacedBoldFontPath));
        // Pango's font map starts fontconfig's own set-up on a thread and
        // waits for it: made current first, this configuration is what that
        // set-up finds, so it does not scan every font of the machine (in a
        // device sandbox without the machine's font cache, most of the time
        // to the first frame).
        FcConfigSetCurrent(config);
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

SWTextLayoutWork takeTextLayoutWork() {
    return {laidOutBytes.exchange(0, std::memory_order_relaxed), longestLaidOut.exchange(0, std::memory_order_relaxed)};
}

// mark: a direction mark put before the text (see directionMark).
void prepare(PangoLayout* layout, std::string_view text, const UIFont& font, std::string_view mark) {
    PangoFontDescription* description = pango_font_description_new();
    setFontAttributes(description, font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    std::string clean = std::string(mark) + wellFormed(text);
    pango_layout_set_text(layout, clean.data(), static_cast<int>(clean.size()));
    countLaidOut(clean.size());
    // Lines are as high as the device's faces make them (1.193 em; Nimbus
    // Sans's own extents are lower), the extra shared above and below.
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_line_height_new_absolute(static_cast<int>(std::lround(font.pointSize() * kLineHeightEm * PANGO_SCALE))));
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

// The runs' ranges in bytes of the text, in the runs' order (positions to
// bytes in one pass over the text, however many runs).
std::vector<std::pair<guint, guint>> runBytes(std::string_view view, const std::vector<NSStringDrawing::SWTextRun>& runs) {
    std::vector<size_t> positions;
    positions.reserve(runs.size() * 2);
    for (const auto& run : runs) {
        positions.push_back(run.range.location);
        positions.push_back(NSMaxRange(run.range));
    }
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<size_t> bytes(positions.size(), view.size());
    {
        size_t next = 0, unit = 0;
        NSString::enumerateCharacters(view, [&](size_t startByte, size_t, int32_t c) {
            while (next < positions.size() && positions[next] <= unit) bytes[next++] = startByte;
            unit += c > 0xFFFF ? 2 : 1;
            return next < positions.size();
        });
    }
    auto byteOf = [&](size_t position) {
        return static_cast<guint>(
            bytes[static_cast<size_t>(std::lower_bound(positions.begin(), positions.end(), position) - positions.begin())]);
    };
    std::vector<std::pair<guint, guint>> ranges;
    ranges.reserve(runs.size());
    for (const auto& run : runs) ranges.emplace_back(byteOf(run.range.location), byteOf(NSMaxRange(run.range)));
    return ranges;
}

// Gives the runs' ranges their fonts and colours (after prepare, which set
// the layout's text).
void applyRuns(PangoLayout* layout, const std::vector<NSStringDrawing::SWTextRun>& runs) {
    if (runs.empty()) return;
    const char* text = pango_layout_get_text(layout);
    PangoAttrList* existing = pango_layout_get_attributes(layout);
    PangoAttrList* list = existing ? pango_attr_list_copy(existing) : pango_attr_list_new();
    const auto ranges = runBytes(text, runs);
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        const guint start = ranges[i].first, end = ranges[i].second;
        if (end <= start) continue;
        auto add = [&](PangoAttribute* attribute) {
            attribute->start_index = start;
            attribute->end_index = end;
            // Appended in order (runs usually come in order, so this stays
            // linear); where runs overlap, the one begun later shows.
            pango_attr_list_insert(list, attribute);
        };
        if (run.font) {
            PangoFontDescription* description = pango_font_description_new();
            setFontAttributes(description, *run.font);
            add(pango_attr_font_desc_new(description));
            pango_font_description_free(description);
            // A line is as high as its tallest font makes it.
            add(pango_attr_line_height_new_absolute(static_cast<int>(std::lround(run.font->pointSize() * kLineHeightEm * PANGO_SCALE))));
        }
        if (run.color) {
            auto channel = [](CGFloat v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); };
            add(pango_attr_foreground_new(channel(run.color->red()), channel(run.color->green()), channel(run.color->blue())));
            add(pango_attr_foreground_alpha_new(channel(run.color->alpha())));
        }
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

// Lays the text out as labels do (see SWTextStyle).
void configure(PangoLayout* layout, CGFloat width, const NSStringDrawing::SWTextStyle& style) {
    const bool unlimited = !limited(width);
    if (!unlimited) pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    switch (style.alignment) {
        case NSTextAlignmentCenter: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case NSTextAlignmentRight: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case NSTextAlignmentJustified: pango_layout_set_justify(layout, TRUE); break;
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
    pango_layout_set_wrap(layout, style.lineBreakMode == NSLineBreakByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    switch (style.lineBreakMode) {
        case NSLineBreakByTruncatingHead:
        case NSLineBreakByTruncatingTail:
        case NSLineBreakByTruncatingMiddle:
            // The ellipsis goes on the last line shown; with no line limit
            // nothing is cut.
            if (style.numberOfLines > 0 && !unlimited) {
                pango_layout_set_ellipsize(layout, style.lineBreakMode == NSLineBreakByTruncatingHead ? PANGO_ELLIPSIZE_START
                                                   : style.lineBreakMode == NSLineBreakByTruncatingTail ? PANGO_ELLIPSIZE_END
                                                                                                         : PANGO_ELLIPSIZE_MIDDLE);
                pango_layout_set_height(layout, -style.numberOfLines);
            }
            break;
        default: break;
    }
}

// The text in the style's font with its runs, laid out as labels do.
void layOut(PangoLayout* layout, std::string_view text, CGFloat width, const NSStringDrawing::SWTextStyle& style) {
    prepare(layout, text, style.font);
    applyRuns(layout, style.runs);
    configure(layout, width, style);
}

}  // namespace NSStringDrawing

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the parts of a character set as offsets from the set, not
// as pointers, so the leak checker of sanitized builds takes the pinned
// faces' sets, which live as long as the process, for lost memory. Any other
// code that needs a leak suppression adds it here: the hook exists once.
// SDL's X11 window asks D-Bus (for the screen saver and input methods), whose
// library keeps its message buffers until a shutdown nobody calls in a
// process that ends right after.
// The TLS library under the URL loader keeps a record for each thread that
// loaded over HTTPS; its own exit handler forgets the key that reaches the
// records of worker threads still alive at exit, so the leak checker, which
// runs after it, takes those records for lost.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libcrypto.so\n";
}
#endif

namespace NSStringDrawing {

void prepareInBackground() {
    static std::once_flag once;
    std::call_once(once, [] {
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [] {
            // Laying out a sample in both weights also opens the faces.
            sizeWithFont("0", UIFont::systemFontOfSize(17));
            sizeWithFont("0", UIFont::boldSystemFontOfSize(17));
        });
    });
}

}  // namespace NSStringDrawing
