// Laid-out blocks of text, for text views (SWTextLayout).
#include "UIKit/NSStringDrawing.h"
#include "UIKit/NSStringDrawing+Internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pango/pangocairo.h>
#include "Foundation/NSString.h"
#include "UIKit/UIGraphics.h"

// A long text is laid out only as far as it is shown or asked about. It is
// cut into sections of whole paragraphs (each ends at the first line break
// after kSectionBytes), which lay out independently and are stacked; until
// a section is laid out its height is estimated from its characters. A
// section is laid out from its top a window at a time (layOutWindow), each
// window's own lines a piece whose place and size are kept; only the pango
// layouts of the pieces used last are kept. The line break between two
// sections belongs to neither, so each has exactly the lines its paragraphs
// have in the whole text.
struct SWTextLayout::Impl {
    struct Piece {
        size_t start = 0;      // its first byte in the text
        size_t windowEnd = 0;  // the end of the window it is laid out in
        std::string_view mark;  // the direction mark its window starts with
        int lines = 0;         // the window's first lines that are its own
        CGFloat y = 0;         // from the top of its section
        CGFloat height = 0;
    };
    struct Section {
        size_t start = 0;
        size_t end = 0;
        CGFloat y = 0;          // from the top of the text
        CGFloat estimate = 0;   // the whole section's height, estimated
        std::vector<Piece> pieces;
        size_t laidTo = 0;      // where the next piece starts
        std::string_view mark;  // and the mark its window takes
        bool complete = false;  // laid out to its end
        CGFloat laidHeight = 0;
        CGFloat height() const {
            if (complete) return laidHeight;
            return laidHeight + estimate * static_cast<CGFloat>(end - laidTo) / static_cast<CGFloat>(std::max<size_t>(end - start, 1));
        }
    };
    struct Kept {
        size_t section = 0;
        size_t piece = 0;
        std::unique_ptr<NSStringDrawing::Layout> layout;
        uint64_t used = 0;
    };
    // Paragraphs are gathered into a section until it holds this many bytes.
    static constexpr size_t kSectionBytes = 8192;
    // A text this long is laid out whole at once.
    static constexpr size_t kWholeBytes = 64 * 1024;
    static constexpr size_t kKeptLayouts = 16;

    Impl(std::string_view text, CGFloat width, NSStringDrawing::SWTextStyle style, PangoContext* context)
        : text(text), width(width), style(std::move(style)), context(context) {}

    // The index of the section holding the byte (a line break between two:
    // the one before).
    size_t sectionAtByte(size_t byte) const {
        auto it = std::upper_bound(sections.begin(), sections.end(), byte,
                                   [](size_t b, const Section& section) { return b < section.start; });
        return it == sections.begin() ? 0 : static_cast<size_t>(it - sections.begin()) - 1;
    }
    // The section a height falls in (above the text: the first; below: the last).
    size_t sectionAtY(CGFloat y) const {
        auto it = std::upper_bound(sections.begin(), sections.end(), y, [](CGFloat v, const Section& section) { return v < section.y; });
        return it == sections.begin() ? 0 : static_cast<size_t>(it - sections.begin()) - 1;
    }
    static size_t pieceAtByte(const Section& section, size_t byte) {
        auto it = std::upper_bound(section.pieces.begin(), section.pieces.end(), byte,
                                   [](size_t b, const Piece& piece) { return b < piece.start; });
        return it == section.pieces.begin() ? 0 : static_cast<size_t>(it - section.pieces.begin()) - 1;
    }
    static size_t pieceAtY(const Section& section, CGFloat y) {
        auto it = std::upper_bound(section.pieces.begin(), section.pieces.end(), y,
                                   [](CGFloat v, const Piece& piece) { return v < piece.y; });
        return it == section.pieces.begin() ? 0 : static_cast<size_t>(it - section.pieces.begin()) - 1;
    }
    size_t units(size_t byte) const {
        return static_cast<size_t>(std::lower_bound(bytes.begin(), bytes.end(), byte) - bytes.begin());
    }

    // The section's height from its characters: each paragraph a line, and
    // one more for every width's worth of average characters.
    CGFloat estimateHeight(const Section& section) const {
        const double lineHeight = std::lround(style.font.pointSize() * NSStringDrawing::kLineHeightEm * PANGO_SCALE) / double(PANGO_SCALE);
        const double perLine = std::max(1.0, width / (style.font.pointSize() * 0.5));
        double lines = 0;
        size_t characters = 0;
        for (size_t at = section.start; at <= section.end; ++at) {
            if (at == section.end || text[at] == '\n') {
                lines += std::max(1.0, std::ceil(static_cast<double>(characters) / perLine));
                characters = 0;
            } else if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
                ++characters;
            }
        }
        return lines * lineHeight;
    }

    PangoLayout* keep(size_t section, size_t piece, std::unique_ptr<NSStringDrawing::Layout> layout) {
        if (kept.size() >= kKeptLayouts) {
            auto oldest = std::min_element(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
            kept.erase(oldest);
        }
        kept.push_back({section, piece, std::move(layout), ++clock});
        return kept.back().layout->layout;
    }

    // The piece's window laid out (kept for the next use).
    PangoLayout* layoutOf(size_t section, size_t piece) {
        for (auto& k : kept) {
            if (k.section == section && k.piece == piece) {
                k.used = ++clock;
                return k.layout->layout;
            }
        }
        const Piece& p = sections[section].pieces[piece];
        auto layout = std::make_unique<NSStringDrawing::Layout>(context);
        const std::string_view part = text.substr(p.start, p.windowEnd - p.start);
        NSStringDrawing::prepare(layout->layout, part, style.font, p.mark);
        if (!style.runs.empty()) NSStringDrawing::applyRuns(layout->layout, NSStringDrawing::markedWindowRuns(style.runs, units(p.start), part, p.mark));
        NSStringDrawing::configure(layout->layout, width, style);
        return keep(section, piece, std::move(layout));
    }

    // Lays the next piece of the section out.
    void extend(size_t index) {
        Section& section = sections[index];
        if (section.complete) return;
        auto layout = std::make_unique<NSStringDrawing::Layout>(context);
        const NSStringDrawing::Window window = NSStringDrawing::layOutWindow(layout->layout, text, section.laidTo, section.end, width, style,
                                           style.runs.empty() ? 0 : units(section.laidTo), INT32_MAX, section.mark);
        const bool last = window.end >= section.end;
        Piece piece;
        piece.start = section.laidTo;
        piece.windowEnd = window.end;
        piece.mark = section.mark;
        piece.lines = last ? window.lines : window.lines - 1;
        piece.y = section.laidHeight;
        PangoLayoutIter* iter = pango_layout_get_iter(layout->layout);
        int line = 0;
        do {
            int y0 = 0, y1 = 0;
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            right = std::max(right, static_cast<CGFloat>(logical.x + logical.width) / PANGO_SCALE);
            piece.height = static_cast<CGFloat>(y1) / PANGO_SCALE;
        } while (++line < piece.lines && pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        section.laidHeight += piece.height;
        section.laidTo = last ? section.end : window.lastLine;
        section.mark = window.nextMark;
        section.complete = last;
        section.pieces.push_back(piece);
        keep(index, section.pieces.size() - 1, std::move(layout));
    }

    // Places the sections under each other again.
    void restack() {
        CGFloat y = 0;
        bool complete = true;
        for (auto& section : sections) {
            section.y = y;
            y += section.height();
            complete = complete && section.complete;
        }
        size = {complete ? right : std::max(right, width), y};
    }

    // Lays out as far as the byte.
    void layOutToByte(size_t byte) {
        const size_t index = sectionAtByte(byte);
        bool changed = false;
        while (!sections[index].complete && sections[index].laidTo <= byte) {
            extend(index);
            changed = true;
        }
        if (changed) restack();
    }
    // Lays out what lies between the heights.
    void layOutBetween(CGFloat top, CGFloat bottom) {
        for (size_t index = sectionAtY(top); index < sections.size() && sections[index].y < bottom;) {
            Section& section = sections[index];
            if (section.complete || section.y + section.laidHeight >= bottom) {
                ++index;
                continue;
            }
            extend(index);
            restack();
            // The sections above may have moved the place asked for.
            index = std::min(index, sectionAtY(top));
        }
    }

    std::string_view text;
    CGFloat width;
    NSStringDrawing::SWTextStyle style;
    PangoContext* context;
    std::vector<Section> sections;
    // Byte offset of each UTF-16 position (one more entry for the end).
    std::vector<size_t> bytes;
    CGFloat right = 0;  // the right edge of the widest line laid out
    CGSize size{};
    std::vector<Kept> kept;
    uint64_t clock = 0;
};

SWTextLayout::SWTextLayout(std::string text, CGFloat width, NSStringDrawing::SWTextStyle style) {
    NSStringDrawing::TextSystem& system = NSStringDrawing::textSystem();
    std::lock_guard lock(system.mutex);
    text_ = NSStringDrawing::wellFormed(text);
    style.numberOfLines = 0;
    impl_ = std::make_unique<Impl>(text_, width, std::move(style), system.context);
    impl_->bytes.reserve(text_.size() + 1);
    NSString::enumerateCharacters(text_, [&](size_t start, size_t, int32_t c) {
        impl_->bytes.push_back(start);
        if (c > 0xFFFF) impl_->bytes.push_back(start);  // the second unit of a pair
        return true;
    });
    impl_->bytes.push_back(text_.size());
    length_ = impl_->bytes.size() - 1;

    size_t start = 0;
    while (true) {
        // The section ends at the first newline (not one of "\r\n") after
        // enough bytes, or with the text.
        size_t end = text_.size();
        for (size_t at = start + Impl::kSectionBytes; at < text_.size(); ++at) {
            at = text_.find('\n', at);
            if (at == std::string::npos) break;
            if (text_[at - 1] != '\r') {
                end = at;
                break;
            }
        }
        Impl::Section section;
        section.start = section.laidTo = start;
        section.end = end;
        section.estimate = impl_->estimateHeight(section);
        impl_->sections.push_back(std::move(section));
        if (end >= text_.size()) break;
        start = end + 1;
    }
    if (text_.size() <= Impl::kWholeBytes) impl_->layOutToByte(text_.size());
    impl_->restack();
}

SWTextLayout::~SWTextLayout() = default;

size_t SWTextLayout::byteIndex(size_t position) const { return impl_->bytes[std::min(position, length_)]; }

size_t SWTextLayout::position(size_t byteIndex) const { return impl_->units(byteIndex); }

CGSize SWTextLayout::size() const { return impl_->size; }

namespace {
CGRect rectOf(const PangoRectangle& r) {
    return CGRectMake(static_cast<CGFloat>(r.x) / PANGO_SCALE, static_cast<CGFloat>(r.y) / PANGO_SCALE,
                      static_cast<CGFloat>(r.width) / PANGO_SCALE, static_cast<CGFloat>(r.height) / PANGO_SCALE);
}
}  // namespace

CGRect SWTextLayout::caretRect(size_t position) const {
    NSStringDrawing::TextSystem& system = NSStringDrawing::textSystem();
    std::lock_guard lock(system.mutex);
    const size_t byte = byteIndex(position);
    impl_->layOutToByte(byte);
    const size_t s = impl_->sectionAtByte(byte);
    const Impl::Section& section = impl_->sections[s];
    const size_t p = Impl::pieceAtByte(section, byte);
    const Impl::Piece& piece = section.pieces[p];
    PangoLayout* layout = impl_->layoutOf(s, p);
    PangoRectangle strong;
    const int index = static_cast<int>(std::clamp(byte, piece.start, piece.windowEnd) - piece.start + piece.mark.size());
    pango_layout_get_cursor_pos(layout, index, &strong, nullptr);
    CGRect r = rectOf(strong);
    // The caret spans its whole line, taller than the glyphs' own extents
    // (lines are as high as the device's faces make them).
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout, index, FALSE, &lineNumber, &x);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    for (int i = 0; i < lineNumber && pango_layout_iter_next_line(iter); ++i) {
    }
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    r.origin.y = section.y + piece.y + static_cast<CGFloat>(y0) / PANGO_SCALE;
    r.size.height = static_cast<CGFloat>(y1 - y0) / PANGO_SCALE;
    r.size.width = 2;
    return r;
}

std::vector<CGRect> SWTextLayout::selectionRects(NSRange range) const {
    std::vector<CGRect> rects;
    if (range.length == 0) return rects;
    NSStringDrawing::TextSystem& system = NSStringDrawing::textSystem();
    std::lock_guard lock(system.mutex);
    const size_t startByte = byteIndex(range.location);
    const size_t endByte = byteIndex(range.location + std::min(range.length, length_));
    for (size_t s = impl_->sectionAtByte(startByte); s <= impl_->sectionAtByte(endByte); ++s)
        impl_->layOutToByte(std::min(endByte, impl_->sections[s].end));
    for (size_t s = impl_->sectionAtByte(startByte); s < impl_->sections.size(); ++s) {
        const Impl::Section& section = impl_->sections[s];
        if (section.start > endByte) break;
        for (size_t p = Impl::pieceAtByte(section, startByte); p < section.pieces.size(); ++p) {
            const Impl::Piece& piece = section.pieces[p];
            if (piece.start > endByte) break;
            const int start = static_cast<int>(std::clamp(startByte, piece.start, piece.windowEnd) - piece.start + piece.mark.size());
            const int end = static_cast<int>(std::clamp(endByte, piece.start, piece.windowEnd) - piece.start + piece.mark.size());
            PangoLayout* layout = impl_->layoutOf(s, p);
            PangoLayoutIter* iter = pango_layout_get_iter(layout);
            int lineIndex = 0;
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
                                               section.y + piece.y + static_cast<CGFloat>(y0) / PANGO_SCALE,
                                               static_cast<CGFloat>(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                                               static_cast<CGFloat>(y1 - y0) / PANGO_SCALE));
                g_free(ranges);
            } while (++lineIndex < piece.lines && pango_layout_iter_next_line(iter));
            pango_layout_iter_free(iter);
        }
    }
    return rects;
}

std::pair<size_t, int> SWTextLayout::indexAtPoint(CGPoint point) const {
    NSStringDrawing::TextSystem& system = NSStringDrawing::textSystem();
    std::lock_guard lock(system.mutex);
    const CGFloat top = std::max<CGFloat>(point.y, 0);
    impl_->layOutBetween(top, top + 1);
    const size_t s = impl_->sectionAtY(point.y);
    const Impl::Section& section = impl_->sections[s];
    const size_t p = Impl::pieceAtY(section, point.y - section.y);
    const Impl::Piece& piece = section.pieces[p];
    PangoLayout* layout = impl_->layoutOf(s, p);
    double y = point.y - section.y - piece.y;
    // Not into the window's last line when that is the next piece's.
    if (p + 1 < section.pieces.size() || !section.complete) y = std::min(y, piece.height - 1.0 / PANGO_SCALE);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout, static_cast<int>(point.x * PANGO_SCALE), static_cast<int>(y * PANGO_SCALE), &index, &trailing);
    const size_t byte = std::max<size_t>(static_cast<size_t>(index), piece.mark.size()) - piece.mark.size();
    return {position(piece.start + byte), trailing};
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
    NSStringDrawing::TextSystem& system = NSStringDrawing::textSystem();
    std::lock_guard lock(system.mutex);
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * context->state().alpha);
    // Only the pieces inside the area being drawn, laid out if they are not yet.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    impl_->layOutBetween(y1 - origin.y, y2 - origin.y);
    for (size_t s = impl_->sectionAtY(y1 - origin.y); s < impl_->sections.size(); ++s) {
        const Impl::Section& section = impl_->sections[s];
        if (origin.y + section.y >= y2) break;
        for (size_t p = Impl::pieceAtY(section, y1 - origin.y - section.y); p < section.pieces.size(); ++p) {
            const Impl::Piece& piece = section.pieces[p];
            const CGFloat top = origin.y + section.y + piece.y;
            if (top >= y2) break;
            if (top + piece.height <= y1) continue;
            const CGRect area = CGRectMake(x1, std::max(top, y1), x2 - x1, std::min(top + piece.height, y2) - std::max(top, y1));
            cairo_save(cr);
            cairo_rectangle(cr, area.origin.x, area.origin.y, area.size.width, area.size.height);
            cairo_clip(cr);
            cairo_move_to(cr, origin.x, top);
            NSStringDrawing::showLayout(cr, impl_->layoutOf(s, p), impl_->style.font, area);
            cairo_restore(cr);
        }
    }
    cairo_restore(cr);
}
