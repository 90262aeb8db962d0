/*
 * Keeps plain text, optional attributed runs and drawing attributes for a view; each setter asks
 * for a redraw, and text changes may also relayout the superview. Measuring and drawing both build
 * an SWTextStyle through styleFor from the font that fittedFont picks, then pass it to
 * NSStringDrawing. Drawing trims the lines to the height, centres the block vertically, and paints
 * the shadow before the text.
 */
#include "UIKit/UILabel.h"

#include <cmath>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/NSStringDrawing.h"

namespace {

// Heights at or above this count as unbounded in textRectForBounds.
constexpr CGFloat kUnlimited = 1e9;

NSStringDrawing::SWTextStyle styleOf(const UIFont& font, NSLineBreakMode mode, NSTextAlignment alignment, int lines) {
    NSStringDrawing::SWTextStyle style;
    style.font = font;
    style.lineBreakMode = mode;
    style.alignment = alignment;
    style.numberOfLines = lines;
    return style;
}

}  // namespace

UILabel::UILabel(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
    setContentMode(UIViewContentModeRedraw);
}

void UILabel::setText(const std::string& text) {
    // Returns early only when nothing would change; the same string set over attributed text still
    // drops the runs.
    if (text == text_ && !attributedText_) return;
    text_ = text;
    attributedText_.reset();
    textChanged();
}

void UILabel::textChanged() {
    setNeedsDisplay();
    // From iOS 6 a label's new text changes its natural size, and the view
    // around it is laid out again (what sits beside the text follows it).
    if (superview() && NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0) superview()->setNeedsLayout();
}

bool UILabel::respondsToAttributedText() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0; }

void UILabel::setAttributedText(const NSAttributedString& text) {
    if (attributedText_ == text) return;
    attributedText_ = text;
    text_ = text.string();
    textChanged();
}

NSStringDrawing::SWTextStyle UILabel::styleFor(const UIFont& font, int numberOfLines, bool withColors) const {
    auto style = styleOf(font, lineBreakMode_, alignment_, numberOfLines);
    if (attributedText_) {
        // A font shrunk to fit shrinks the runs' fonts in proportion.
        const CGFloat factor = font_.pointSize() > 0 ? font.pointSize() / font_.pointSize() : 1;
        for (const auto& run : attributedText_->runs()) {
            // The shadow passes withColors false, so the run colours are left out and all of it
            // takes one colour.
            NSStringDrawing::SWTextRun r{run.range, run.attributes.font, withColors ? run.attributes.foregroundColor : std::nullopt};
            if (r.font && factor != 1) r.font = r.font->fontWithSize(r.font->pointSize() * factor);
            style.runs.push_back(std::move(r));
        }
    }
    return style;
}

void UILabel::setFont(const UIFont& font) {
    font_ = font;
    setNeedsDisplay();
}

void UILabel::setTextColor(const UIColor& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void UILabel::setNumberOfLines(int lines) {
    // A negative count becomes 0, meaning as many lines as needed.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    lineBreakMode_ = mode;
    setNeedsDisplay();
}

void UILabel::setShadowColor(std::optional<UIColor> color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void UILabel::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void UILabel::setHighlightedTextColor(std::optional<UIColor> color) {
    highlightedTextColor_ = color;
    setNeedsDisplay();
}

void UILabel::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void UILabel::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void UILabel::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSizeToFitWidth_ = adjusts;
    setNeedsDisplay();
}

void UILabel::setMinimumScaleFactor(CGFloat factor) {
    minimumScaleFactor_ = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

void UILabel::setMinimumFontSize(CGFloat size) {
    minimumFontSize_ = std::max(0.0, size);
    setNeedsDisplay();
}

UIFont UILabel::fittedFont(CGFloat width) const {
    if (!adjustsFontSizeToFitWidth_ || numberOfLines_ != 1 || text_.empty() || width <= 0) return font_;
    auto single = styleFor(font_, 1);
    single.lineBreakMode = NSLineBreakByClipping;
    // The text's full width on one unwrapped, clipped line.
    CGFloat full = NSStringDrawing::sizeOfText(text_, 0, single).width;
    if (full <= width) return font_;
    // Text width grows with the size: scale down in proportion, then step
    // down until it fits or the minimum is reached.
    CGFloat minimum = std::max(1.0, minimumFontSize_ > 0 ? std::min(minimumFontSize_, font_.pointSize())
                                                         : font_.pointSize() * minimumScaleFactor_);
    // Font 20, width 150, text 200 wide: 20 × 150 / 200 = 15, rounded down to a half point, so
    // measuring starts at 15.
    CGFloat size = std::max(minimum, std::floor(font_.pointSize() * width / full * 2) / 2);
    // Steps down by half a point; the minimum itself is never measured and is returned even if the
    // text still does not fit.
    while (size > minimum) {
        single = styleFor(font_.fontWithSize(size), 1);
        single.lineBreakMode = NSLineBreakByClipping;
        if (NSStringDrawing::sizeOfText(text_, 0, single).width <= width) break;
        size -= 0.5;
    }
    return font_.fontWithSize(std::max(size, minimum));
}

CGRect UILabel::textRectForBounds(CGRect bounds, int numberOfLines) const {
    auto style = styleFor(fittedFont(bounds.size.width), numberOfLines);
    CGSize size = NSStringDrawing::sizeOfText(text_, bounds.size.width, style);
    size.width = std::ceil(size.width);
    size.height = std::ceil(size.height);
    // Rounded up to whole points; the height is capped by the bounds' only when that height is
    // above 0 and below kUnlimited.
    if (bounds.size.height < kUnlimited && bounds.size.height > 0) size.height = std::min(size.height, bounds.size.height);
    return CGRect{bounds.origin, size};
}

CGSize UILabel::sizeThatFits(CGSize size) const {
    if (text_.empty()) return CGSizeZero;
    // One line takes the width it needs; several wrap at the given width.
    CGFloat width = numberOfLines_ == 1 || size.width <= 0 ? 0 : size.width;
    auto style = styleFor(font_, numberOfLines_);
    CGSize fit = NSStringDrawing::sizeOfText(text_, width, style);
    return {std::ceil(fit.width), std::ceil(fit.height)};
}

void UILabel::drawTextInRect(CGRect rect) {
    if (text_.empty()) return;
    UIFont font = fittedFont(rect.size.width);
    auto style = styleFor(font, numberOfLines_);
    // Lines that do not fit the height are not drawn.
    CGSize size = NSStringDrawing::sizeOfText(text_, rect.size.width, style);
    CGFloat lineHeight = font.lineHeight();
    if (size.height > rect.size.height && lineHeight > 0) {
        // Height 40 with lines of 17 fits 2; at least 1 line is kept, and the small epsilon makes
        // 34 / 17 count as 2, not 1.
        int fitting = std::max(1, static_cast<int>(std::floor(rect.size.height / lineHeight + 1e-6)));
        // A count of 0 becomes the fitting count; a set count can only drop to it.
        style.numberOfLines = style.numberOfLines == 0 ? fitting : std::min(style.numberOfLines, fitting);
        size = NSStringDrawing::sizeOfText(text_, rect.size.width, style);
    }
    // Rect height 40 and text height 34 put the text 3 points down, floored to a whole point.
    CGRect textRect = CGRectMake(rect.origin.x, rect.origin.y + std::floor((rect.size.height - size.height) / 2),
                                 rect.size.width, size.height);
    // Drawn first so the text lies over it; a fully transparent shadow is skipped.
    if (shadowColor_ && shadowColor_->alpha() > 0) {
        // The shadow is all in its own colour.
        auto plain = styleFor(font, style.numberOfLines, false);
        NSStringDrawing::drawText(text_, CGRectOffset(textRect, shadowOffset_.width, shadowOffset_.height), plain, *shadowColor_);
    }
    UIColor colour = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    // Disabled labels draw at 0.44 of the colour's alpha.
    if (!enabled_) colour = colour.colorWithAlphaComponent(colour.alpha() * 0.44);
    NSStringDrawing::drawText(text_, textRect, style, colour);
}

void UILabel::drawRect(CGRect) { drawTextInRect(bounds()); }

std::string UILabel::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    // A label set on the view wins; otherwise the text itself is read.
    return own.empty() ? text_ : own;
}
