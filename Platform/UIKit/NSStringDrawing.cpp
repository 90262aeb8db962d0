#include "UIKit/NSStringDrawing.h"
#include "UIKit/NSStringDrawing+Preparation.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include "Dispatch/Dispatch.h"
#include "Foundation/NSString.h"
#include "UIKit/UIGraphics.h"

namespace {

constexpr CGFloat kUnlimited = 1e9;
// The height of a line in ems, as the device's system faces have it.
constexpr double kLineHeightEm = 1.193;

// One font map with a private font configuration that knows only the pinned
// faces (the fallback face fills in characters the first lacks), so neither the machine's fonts nor its fontconfig rules (hinting,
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

struct Layout {
    explicit Layout(PangoContext* context) : layout(pango_layout_new(context)) {}
    ~Layout() { g_object_unref(layout); }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    PangoLayout* layout;
};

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

void prepare(PangoLayout* layout, std::string_view text, const UIFont& font) {
    PangoFontDescription* description = pango_font_description_new();
    setFontAttributes(description, font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    std::string clean = wellFormed(text);
    pango_layout_set_text(layout, clean.data(), static_cast<int>(clean.size()));
    // Lines are as high as the device's faces make them (1.193 em; Nimbus
    // Sans's own extents are lower), the extra shared above and below.
    PangoAttrList* list = pango_attr_list_new();
    pango_attr_list_insert(list, pango_attr_line_height_new_absolute(static_cast<int>(std::lround(font.pointSize() * kLineHeightEm * PANGO_SCALE))));
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

// Gives the runs' ranges their fonts and colours (after prepare, which set
// the layout's text).
void applyRuns(PangoLayout* layout, const std::vector<NSStringDrawing::SWTextRun>& runs) {
    if (runs.empty()) return;
    const char* text = pango_layout_get_text(layout);
    std::string_view view(text);
    PangoAttrList* existing = pango_layout_get_attributes(layout);
    PangoAttrList* list = existing ? pango_attr_list_copy(existing) : pango_attr_list_new();
    // Positions to bytes in one pass over the text, however many runs.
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
        return bytes[static_cast<size_t>(std::lower_bound(positions.begin(), positions.end(), position) - positions.begin())];
    };
    for (const auto& run : runs) {
        const guint start = static_cast<guint>(byteOf(run.range.location));
        const guint end = static_cast<guint>(byteOf(NSMaxRange(run.range)));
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

// Shows the layout at the current point in the current source, in the
// font's weight. Thicker: the glyphs shown twice, a little apart across;
// thinner: only where two such copies overlap (each copy a group of its
// own, clipped to the area so that they stay small: a layout of several
// runs, fonts or fallback faces shows each run by itself, and a run drawn
// straight in with the IN operator would wipe the runs before it). Stems
// grow or shrink by the adjustment, with the glyphs' own rasterization (and
// cache) doing the work: stroking outlines took most of a frame.
void showLayout(cairo_t* cr, PangoLayout* layout, const UIFont& font, CGRect area) {
    const CGFloat adjustment = font.outlineAdjustment();
    if (adjustment == 0) {
        pango_cairo_show_layout(cr, layout);
        return;
    }
    double x = 0, y = 0;
    cairo_get_current_point(cr, &x, &y);
    const double half = std::abs(adjustment) / 2;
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

}  // namespace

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

namespace NSStringDrawing {

SWFontMetrics fontMetrics(const UIFont& font) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    Layout layout(system.context);
    prepare(layout.layout, "", font);
    PangoLayoutIter* iter = pango_layout_get_iter(layout.layout);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    int baseline = pango_layout_iter_get_baseline(iter);
    pango_layout_iter_free(iter);
    SWFontMetrics metrics;
    metrics.ascent = static_cast<CGFloat>(baseline - y0) / PANGO_SCALE;
    metrics.descent = static_cast<CGFloat>(y1 - baseline) / PANGO_SCALE;
    metrics.lineHeight = static_cast<CGFloat>(y1 - y0) / PANGO_SCALE;
    return metrics;
}

CGSize sizeOfText(std::string_view text, CGFloat width, const SWTextStyle& style) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    Layout layout(system.context);
    layOut(layout.layout, text, width, style);
    CGSize size = measureLines(layout.layout, 0, style.numberOfLines > 0 ? style.numberOfLines : INT32_MAX);
    if (limited(width)) size.width = std::min(size.width, width);
    return size;
}

NSRange characterRangeAtPoint(std::string_view text, CGFloat width, const SWTextStyle& style, CGPoint point) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    Layout layout(system.context);
    layOut(layout.layout, text, width, style);
    int index = 0, trailing = 0;
    const bool inside = pango_layout_xy_to_index(layout.layout, static_cast<int>(point.x * PANGO_SCALE),
                                                 static_cast<int>(point.y * PANGO_SCALE), &index, &trailing);
    const std::string_view laid(pango_layout_get_text(layout.layout));
    const NSUInteger position = NSString::length(laid.substr(0, std::min<size_t>(static_cast<size_t>(index), laid.size())));
    if (!inside || static_cast<size_t>(index) >= laid.size()) return NSMakeRange(position, 0);
    UChar32 c = 0;
    int32_t at = index;
    U8_NEXT(laid.data(), at, static_cast<int32_t>(laid.size()), c);
    return NSMakeRange(position, c > 0xFFFF ? 2 : 1);
}

void drawText(std::string_view text, CGRect rect, const SWTextStyle& style, const UIColor& color) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || text.empty()) return;
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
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
    showLayout(cr, layout.layout, style.font,
               CGRectMake(rect.origin.x - 4, rect.origin.y - 2, std::max(rect.size.width, shown.width) + 8, shown.height + 4));
    cairo_restore(cr);
}

}  // namespace NSStringDrawing

// ---- laid-out blocks

// A long text is laid out in blocks of whole paragraphs, each a layout of
// its own stacked under the one before: pango's layouts take time that grows
// faster than their text (a 1 MB log took most of a minute as one layout),
// while each query or drawing needs only the blocks it touches. The newline
// between two blocks belongs to neither, so each block has exactly the lines
// that its paragraphs have in the whole text.
struct SWTextLayout::Impl {
    struct Block {
        explicit Block(PangoContext* context) : layout(context) {}
        Layout layout;
        size_t byteStart = 0;  // the block's bytes in the text
        size_t byteEnd = 0;
        CGFloat y = 0;  // points from the top of the text
        CGFloat height = 0;
        CGFloat right = 0;  // the right edge of its widest line
    };
    // Paragraphs are gathered into a block until it holds this many bytes.
    static constexpr size_t kBlockBytes = 8192;

    // The index of the block holding the byte (a newline between blocks:
    // the one before).
    size_t blockAtByte(size_t byte) const {
        auto it = std::upper_bound(blocks.begin(), blocks.end(), byte,
                                   [](size_t b, const std::unique_ptr<Block>& block) { return b < block->byteStart; });
        return it == blocks.begin() ? 0 : static_cast<size_t>(it - blocks.begin()) - 1;
    }
    // The block a height falls in (above the text: the first; below: the last).
    const Block& blockAtY(CGFloat y) const {
        auto it = std::upper_bound(blocks.begin(), blocks.end(), y,
                                   [](CGFloat v, const std::unique_ptr<Block>& block) { return v < block->y; });
        return it == blocks.begin() ? *blocks.front() : **(it - 1);
    }
    static int local(size_t byte, const Block& block) {
        return static_cast<int>(std::clamp(byte, block.byteStart, block.byteEnd) - block.byteStart);
    }

    std::vector<std::unique_ptr<Block>> blocks;
    UIFont font = UIFont::systemFontOfSize(17);
    // Byte offset of each UTF-16 position (one more entry for the end).
    std::vector<size_t> bytes;
    CGSize size{};
};

SWTextLayout::SWTextLayout(std::string text, CGFloat width, NSStringDrawing::SWTextStyle style) {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    text_ = wellFormed(text);
    impl_ = std::make_unique<Impl>();
    NSString::enumerateCharacters(text_, [&](size_t start, size_t, int32_t c) {
        impl_->bytes.push_back(start);
        if (c > 0xFFFF) impl_->bytes.push_back(start);  // the second unit of a pair
        return true;
    });
    impl_->bytes.push_back(text_.size());
    length_ = impl_->bytes.size() - 1;
    style.numberOfLines = 0;
    impl_->font = style.font;

    CGFloat y = 0, right = 0;
    size_t start = 0;
    while (true) {
        // The block ends at the first newline (not one of "\r\n") after
        // enough bytes, or with the text.
        size_t end = text_.size();
        for (size_t at = start + Impl::kBlockBytes; at < text_.size(); ++at) {
            at = text_.find('\n', at);
            if (at == std::string::npos) break;
            if (text_[at - 1] != '\r') {
                end = at;
                break;
            }
        }
        auto block = std::make_unique<Impl::Block>(system.context);
        block->byteStart = start;
        block->byteEnd = end;
        prepare(block->layout.layout, std::string_view(text_).substr(start, end - start), style.font);
        configure(block->layout.layout, width, style);
        PangoRectangle logical;
        pango_layout_get_extents(block->layout.layout, nullptr, &logical);
        block->y = y;
        block->height = static_cast<CGFloat>(logical.height) / PANGO_SCALE;
        block->right = static_cast<CGFloat>(logical.width + logical.x) / PANGO_SCALE;
        y += block->height;
        right = std::max(right, block->right);
        impl_->blocks.push_back(std::move(block));
        if (end >= text_.size()) break;
        start = end + 1;
    }
    impl_->size = {right, y};
}

SWTextLayout::~SWTextLayout() = default;

size_t SWTextLayout::byteIndex(size_t position) const { return impl_->bytes[std::min(position, length_)]; }

size_t SWTextLayout::position(size_t byteIndex) const {
    auto it = std::lower_bound(impl_->bytes.begin(), impl_->bytes.end(), byteIndex);
    return static_cast<size_t>(it - impl_->bytes.begin());
}

CGSize SWTextLayout::size() const { return impl_->size; }

namespace {
CGRect rectOf(const PangoRectangle& r) {
    return CGRectMake(static_cast<CGFloat>(r.x) / PANGO_SCALE, static_cast<CGFloat>(r.y) / PANGO_SCALE,
                      static_cast<CGFloat>(r.width) / PANGO_SCALE, static_cast<CGFloat>(r.height) / PANGO_SCALE);
}
}  // namespace

CGRect SWTextLayout::caretRect(size_t position) const {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    const size_t byte = byteIndex(position);
    const Impl::Block& block = *impl_->blocks[impl_->blockAtByte(byte)];
    PangoRectangle strong;
    const int index = Impl::local(byte, block);
    pango_layout_get_cursor_pos(block.layout.layout, index, &strong, nullptr);
    CGRect r = rectOf(strong);
    // The caret spans its whole line, taller than the glyphs' own extents
    // (lines are as high as the device's faces make them).
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(block.layout.layout, index, FALSE, &lineNumber, &x);
    PangoLayoutIter* iter = pango_layout_get_iter(block.layout.layout);
    for (int i = 0; i < lineNumber && pango_layout_iter_next_line(iter); ++i) {
    }
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    r.origin.y = block.y + static_cast<CGFloat>(y0) / PANGO_SCALE;
    r.size.height = static_cast<CGFloat>(y1 - y0) / PANGO_SCALE;
    r.size.width = 2;
    return r;
}

std::vector<CGRect> SWTextLayout::selectionRects(NSRange range) const {
    std::vector<CGRect> rects;
    if (range.length == 0) return rects;
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    const size_t startByte = byteIndex(range.location);
    const size_t endByte = byteIndex(range.location + std::min(range.length, length_));
    for (size_t b = impl_->blockAtByte(startByte); b < impl_->blocks.size(); ++b) {
        const Impl::Block& block = *impl_->blocks[b];
        if (block.byteStart > endByte) break;
        const int start = Impl::local(startByte, block), end = Impl::local(endByte, block);
        PangoLayoutIter* iter = pango_layout_get_iter(block.layout.layout);
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            int lineStart = line->start_index, lineEnd = line->start_index + line->length;
            if (lineEnd < start || lineStart > end || (lineEnd == start && line->length > 0)) continue;
            int from = std::max(start, lineStart), to = std::min(end, lineEnd);
            if (from >= to && !(line->length == 0 && from == to)) continue;
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(line, from, to, &ranges, &count);
            int y0 = 0, y1 = 0;
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            for (int i = 0; i < count; ++i)
                rects.push_back(CGRectMake(static_cast<CGFloat>(ranges[2 * i]) / PANGO_SCALE,
                                           block.y + static_cast<CGFloat>(y0) / PANGO_SCALE,
                                           static_cast<CGFloat>(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                                           static_cast<CGFloat>(y1 - y0) / PANGO_SCALE));
            g_free(ranges);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
    return rects;
}

std::pair<size_t, int> SWTextLayout::indexAtPoint(CGPoint point) const {
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    const Impl::Block& block = impl_->blockAtY(point.y);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(block.layout.layout, static_cast<int>(point.x * PANGO_SCALE),
                             static_cast<int>((point.y - block.y) * PANGO_SCALE), &index, &trailing);
    return {position(block.byteStart + static_cast<size_t>(index)), trailing};
}

size_t SWTextLayout::positionAtPoint(CGPoint point) const {
    auto [p, trailing] = indexAtPoint(point);
    // Past the middle of a character: the position after it.
    for (int i = 0; i < trailing && p < length_; ++i) ++p;
    return p;
}

NSRange SWTextLayout::characterRangeAtPoint(CGPoint point) const {
    size_t p = indexAtPoint(point).first;
    if (p >= length_) return NSMakeRange(length_, 0);
    size_t next = p + 1;
    while (next < length_ && impl_->bytes[next] == impl_->bytes[p]) ++next;
    return NSMakeRange(p, next - p);
}

void SWTextLayout::draw(CGPoint origin, const UIColor& color) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    TextSystem& system = textSystem();
    std::lock_guard lock(system.mutex);
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * context->state().alpha);
    // Only the blocks inside the area being drawn.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    for (const auto& block : impl_->blocks) {
        const CGFloat top = origin.y + block->y;
        if (top >= y2) break;
        if (top + block->height <= y1) continue;
        cairo_move_to(cr, origin.x, top);
        showLayout(cr, block->layout.layout, impl_->font,
                   CGRectMake(x1, std::max(top, y1), x2 - x1, std::min(top + block->height, y2) - std::max(top, y1)));
    }
    cairo_restore(cr);
}
