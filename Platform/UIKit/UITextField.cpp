/*
 * Implements a one-line editable text field. The setters store style state and mark the field for
 * redisplay or relayout. layoutSubviews places the placeholder label, and drawRect paints the
 * border, text, caret and clear button. placeText computes the geometry that drawRect,
 * displayedText, textScrollOffset and caretRect all read, so what is drawn and what is reported
 * agree. insertText and deleteBackward go through replace, which asks the delegate before calling
 * setText; the clear button calls setText directly. editing_ is set only by becomeFirstResponder
 * and resignFirstResponder, and it switches placeText between ellipsis truncation and horizontal
 * scrolling with a caret.
 */
#include "UIKit/UITextField.h"

#include "UIKit/SWLook.h"

#include <cmath>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"

namespace {
// Side of the square clear button, in points. textRectForBounds reserves this plus 5 points, and
// clearButtonRectForBounds puts the button 5 points in from the right edge.
constexpr CGFloat kClearSide = 19;
}  // namespace

UITextField::UITextField(CGRect frame) : UIControl(frame) {
    setOpaque(false);
    placeholderLabel_ = std::make_shared<UILabel>();
    // This is the light-look colour drawRect also uses. darkPlaceholder_ starts false, so drawRect
    // recolours the label only once the look turns dark.
    placeholderLabel_->setTextColor(UIColor(0, 0, 0.0980392, 0.22));
    placeholderLabel_->setFont(font_);
    addSubview(placeholderLabel_);
}

void UITextField::setText(const std::string& text) {
    text_ = text;
    // Hiding the placeholder here as well as in layoutSubviews makes it correct at once, without
    // waiting for a layout pass.
    placeholderLabel_->setHidden(!text_.empty());
    setNeedsDisplay();
}

void UITextField::setPlaceholder(const std::string& placeholder) {
    placeholderLabel_->setText(placeholder);
    setNeedsLayout();
}

void UITextField::setFont(const UIFont& font) {
    font_ = font;
    placeholderLabel_->setFont(font);
    // The line height sets the line rect and the placeholder frame, so layout is needed as well as
    // display.
    setNeedsDisplay();
    setNeedsLayout();
}

void UITextField::setTextColor(const UIColor& color) {
    textColor_ = color;
    // Once set, the dark look stops substituting white for the text colour.
    textColorSet_ = true;
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    placeholderLabel_->setTextAlignment(alignment);
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    borderStyle_ = style;
    setNeedsDisplay();
    setNeedsLayout();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
    clearButtonMode_ = mode;
    setNeedsDisplay();
    setNeedsLayout();
}

// Every mode needs non-empty text. For example, WhileEditing with text "abc" shows the button only
// while editing_ is true, and an empty text never shows it in any mode.
bool UITextField::isClearButtonShown() const {
    switch (clearButtonMode_) {
        case UITextFieldViewModeAlways: return !text_.empty();
        case UITextFieldViewModeWhileEditing: return editing_ && !text_.empty();
        case UITextFieldViewModeUnlessEditing: return !editing_ && !text_.empty();
        default: return false;
    }
}

CGRect UITextField::clearButtonRectForBounds(CGRect b) const {
    // For bounds {0,0,200,30}: x = 200 - 19 - 5 = 176 and y = 15 - 9.5 = 5.5, giving a 19 by 19
    // square.
    return CGRectMake(CGRectGetMaxX(b) - kClearSide - 5, CGRectGetMidY(b) - kClearSide / 2, kClearSide, kClearSide);
}

CGRect UITextField::textRectForBounds(CGRect b) const {
    // An explicit textInset_ wins. Otherwise None gives 0, RoundedRect gives 7, and Line or Bezel
    // gives 2.
    CGFloat inset = textInset_ ? *textInset_
                    : borderStyle_ == UITextBorderStyleNone ? 0
                    : borderStyle_ == UITextBorderStyleRoundedRect ? 7
                                                                   : 2;
    CGRect r = CGRectInset(b, inset, 0);
    // Any mode but Never reserves the button's width even while the button is hidden, so the text
    // area keeps one width as text comes and goes. For a 200-wide RoundedRect field in
    // WhileEditing mode: 200 - 14 - 24 = 162.
    if (clearButtonMode_ != UITextFieldViewModeNever) r.size.width -= kClearSide + 5;
    return r;
}

CGSize UITextField::sizeThatFits(CGSize size) const {
    // The size argument is ignored and the current width is kept. For a line height of 20.3 with
    // RoundedRect: ceil gives 21, plus 10 gives 31, which exceeds the 30 minimum.
    CGFloat height = std::ceil(font_.lineHeight()) + (borderStyle_ == UITextBorderStyleRoundedRect ? 10 : 4);
    return {bounds().size.width, std::max(height, borderStyle_ == UITextBorderStyleRoundedRect ? 30.0 : 0.0)};
}

void UITextField::layoutSubviews() {
    CGRect r = textRectForBounds(bounds());
    CGFloat h = std::ceil(font_.lineHeight());
    // This is the same line rect that placeText computes, so the placeholder sits exactly where
    // typed text will draw.
    placeholderLabel_->setFrame(CGRectMake(r.origin.x, std::round(CGRectGetMidY(r) - h / 2), r.size.width, h));
    placeholderLabel_->setHidden(!text_.empty());
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // self holds the field for the rest of the call, across delegate, target and notification
    // callbacks.
    auto self = retainSelf();
    // The delegate's veto comes before the superclass call. editing_ changes only after both have
    // agreed.
    if (delegate_ && !delegate_->textFieldShouldBeginEditing(*this)) return false;
    if (!UIControl::becomeFirstResponder()) return false;
    editing_ = true;
    setNeedsDisplay();
    setNeedsLayout();
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    if (delegate_) delegate_->textFieldDidBeginEditing(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidBeginEditingNotification, this);
    return true;
}

bool UITextField::resignFirstResponder() {
    // Resigning while not first responder reports success without consulting the delegate.
    if (!isFirstResponder()) return true;
    auto self = retainSelf();
    if (delegate_ && !delegate_->textFieldShouldEndEditing(*this)) return false;
    if (!UIControl::resignFirstResponder()) return false;
    editing_ = false;
    setNeedsDisplay();
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    if (delegate_) delegate_->textFieldDidEndEditing(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, this);
    return true;
}

bool UITextField::replace(NSRange range, const std::string& replacement) {
    auto self = retainSelf();
    if (delegate_ && !delegate_->shouldChangeCharactersInRange(*this, range, replacement)) return false;
    // range is in the units NSString::length counts; it is turned into byte offsets of text_. For
    // "abc" with range {1,1} and "X", the result is "aXc". A delegate veto returns false and
    // leaves the text unchanged.
    size_t from = NSString::byteOffsetOfPosition(text_, range.location);
    size_t to = NSString::byteOffsetOfPosition(text_, range.location + range.length);
    setText(text_.substr(0, from) + replacement + text_.substr(to));
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, this);
    return true;
}

void UITextField::insertText(const std::string& text) {
    auto self = retainSelf();
    // A lone "\n" is never inserted. The return key only lets textFieldShouldReturn decide whether
    // EditingDidEndOnExit fires.
    if (text == "\n") {
        if (!delegate_ || delegate_->textFieldShouldReturn(*this)) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        return;
    }
    // The field keeps no selection, so typed text is always appended at the end.
    replace(NSMakeRange(NSString::length(text_), 0), text);
}

void UITextField::deleteBackward() {
    size_t length = NSString::length(text_);
    if (length == 0) return;
    // Starting from the previous character's position removes a multi-unit character whole. When
    // the last character is one unit in a length-3 text, the range is {2,1}.
    size_t last = NSString::positionOfCharacterBefore(text_, length);
    replace(NSMakeRange(last, length - last), "");
}

void UITextField::endTrackingWithTouch(UITouch* touch, UIEvent*) {
    if (!touch) return;
    CGPoint p = touch->locationInView(this);
    // A touch that ends outside the bounds neither clears nor focuses the field.
    if (!CGRectContainsPoint(bounds(), p)) return;
    auto self = retainSelf();
    // The hit area is the 19-point button grown by 5 points on each side, 29 points square.
    if (isClearButtonShown() && CGRectContainsPoint(CGRectInset(clearButtonRectForBounds(bounds()), -5, -5), p)) {
        // Clearing asks only textFieldShouldClear, not shouldChangeCharactersInRange, and does not
        // make the field first responder.
        if (!delegate_ || delegate_->textFieldShouldClear(*this)) {
            setText("");
            sendActionsForControlEvents(UIControlEventEditingChanged);
        }
        return;
    }
    becomeFirstResponder();
}

void UITextField::drawRect(CGRect) {
    CGRect b = bounds();
    const bool dark = SWLookOfView(*this) == SWLook::Dark;
    // The placeholder is recoloured only when the look flips, not on every draw.
    if (dark != darkPlaceholder_) {
        darkPlaceholder_ = dark;
        placeholderLabel_->setTextColor(dark ? UIColor(0.92, 0.92, 0.96, 0.3) : UIColor(0, 0, 0.0980392, 0.22));
    }
    switch (borderStyle_) {
        case UITextBorderStyleRoundedRect: {
            (dark ? UIColor(0.11, 0.11, 0.12, 1) : UIColor::whiteColor()).setFill();
            // The half-point inset puts the 1-point stroke fully inside the bounds.
            auto path = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(b, 0.5, 0.5), 5);
            path.fill();
            (dark ? UIColor(0.23, 1) : UIColor(0.8, 1)).setStroke();
            path.setLineWidth(1);
            path.stroke();
            break;
        }
        case UITextBorderStyleLine:
        case UITextBorderStyleBezel: {
            (borderStyle_ == UITextBorderStyleLine ? UIColor::blackColor() : UIColor(0.5, 1)).setStroke();
            auto path = UIBezierPath::bezierPathWithRect(CGRectInset(b, 0.5, 0.5));
            path.stroke();
            break;
        }
        default: break;
    }
    const TextPlacement placement = placeText();
    const CGFloat h = placement.line.size.height;
    NSStringDrawing::SWTextStyle style = lineStyle();
    const UIColor ink = dark && !textColorSet_ ? UIColor::whiteColor() : textColor_;
    // A disabled field draws its text at 40% alpha.
    const UIColor colour = isEnabled() ? ink : ink.colorWithAlphaComponent(0.4);
    if (editing_) {
        // The whole text, moved left so that the caret stays in view, cut at
        // the field's text area.
        CGContextRef context = UIGraphicsGetCurrentContext();
        if (context) {
            CGContextSaveGState(context);
            CGContextClipToRect(context, placement.line);
        }
        // placeText has already applied the alignment through textX, so drawing here is
        // left-aligned from that x.
        style.alignment = NSTextAlignmentLeft;
        NSStringDrawing::drawText(placement.shown, CGRectMake(placement.textX, placement.line.origin.y, placement.textWidth + 4, h),
                                  style, colour);
        if (context) CGContextRestoreGState(context);
        tintColor().setFill();
        UIBezierPath::bezierPathWithRect(placement.caret).fill();
    } else {
        NSStringDrawing::drawText(placement.shown, placement.line, style, colour);
    }
    if (isClearButtonShown()) {
        CGRect c = clearButtonRectForBounds(b);
        (dark ? UIColor(0.5, 1) : UIColor(0.78, 1)).setFill();
        UIBezierPath circle;
        // The circle's radius is 19 / 2 - 1 = 8.5, and the cross arms run 3.5 points from the
        // centre.
        circle.addArcWithCenter({CGRectGetMidX(c), CGRectGetMidY(c)}, kClearSide / 2 - 1, 0, 2 * M_PI, true);
        circle.fill();
        UIColor::whiteColor().setStroke();
        UIBezierPath cross;
        CGFloat d = 3.5;
        cross.moveToPoint({CGRectGetMidX(c) - d, CGRectGetMidY(c) - d});
        cross.addLineToPoint({CGRectGetMidX(c) + d, CGRectGetMidY(c) + d});
        cross.moveToPoint({CGRectGetMidX(c) - d, CGRectGetMidY(c) + d});
        cross.addLineToPoint({CGRectGetMidX(c) + d, CGRectGetMidY(c) - d});
        cross.setLineWidth(1.5);
        cross.stroke();
    }
}

NSStringDrawing::SWTextStyle UITextField::lineStyle() const {
    NSStringDrawing::SWTextStyle style;
    style.font = font_;
    style.alignment = alignment_;
    style.numberOfLines = 1;
    // Measuring and drawing both use this style, so measured widths match drawn ones.
    style.lineBreakMode = NSLineBreakByClipping;
    return style;
}

UITextField::TextPlacement UITextField::placeText() const {
    TextPlacement p;
    CGRect r = textRectForBounds(bounds());
    CGFloat h = std::ceil(font_.lineHeight());
    p.line = CGRectMake(r.origin.x, std::round(CGRectGetMidY(r) - h / 2), r.size.width, h);
    NSStringDrawing::SWTextStyle style = lineStyle();
    if (isSecureTextEntry()) {
        // Secure entry shows one bullet per unit that NSString::length counts.
        for (size_t i = 0, n = NSString::length(text_); i < n; ++i) p.shown += "\u2022";
    } else {
        p.shown = text_;
    }
    p.textWidth = NSStringDrawing::sizeOfText(p.shown, 0, style).width;
    const CGFloat room = std::max<CGFloat>(p.line.size.width, 0);
    if (!editing_) {
        // A value too long for the field ends in an ellipsis after the last
        // whole character that fits with it.
        if (p.textWidth > room + 0.01 && !p.shown.empty()) {
            const std::string ellipsis = "\u2026";
            const size_t length = NSString::length(p.shown);
            size_t lo = 0, hi = length;  // the longest prefix that fits lies in [lo, hi]
            while (lo < hi) {
                // mid rounds up, so lo = mid always moves and the loop ends. With 10 units where 6
                // plus the ellipsis fit and 7 do not, lo settles at 6. If none fit, only the
                // ellipsis is shown.
                size_t mid = (lo + hi + 1) / 2;
                std::string candidate = p.shown.substr(0, NSString::byteOffsetOfPosition(p.shown, mid)) + ellipsis;
                if (NSStringDrawing::sizeOfText(candidate, 0, style).width <= room) lo = mid;
                else hi = mid - 1;
            }
            // A pair of UTF-16 units is never cut in two.
            size_t cut = NSString::byteOffsetOfPosition(p.shown, lo);
            while (cut > 0 && (static_cast<unsigned char>(p.shown[cut]) & 0xC0) == 0x80) --cut;
            p.shown = p.shown.substr(0, cut) + ellipsis;
            p.textWidth = NSStringDrawing::sizeOfText(p.shown, 0, style).width;
        }
        p.textX = p.line.origin.x;
        return p;
    }
    // Editing: the caret sits after the text; when the text is wider than
    // the field, the text moves left so that the caret stays at the right
    // edge, as the device scrolls it.
    constexpr CGFloat kCaretWidth = 2;
    // Text, a 1-point gap and the caret. With room 160 and text 200 wide, used is 203 and x = maxX
    // - 203, 43 points left of the line origin.
    const CGFloat used = p.textWidth + 1 + kCaretWidth;
    CGFloat x = p.line.origin.x;
    if (used > room) {
        x = CGRectGetMaxX(p.line) - used;
    } else if (alignment_ == NSTextAlignmentCenter) {
        // Centred text that fits, such as 100 wide in 160, starts 30 points in.
        x = p.line.origin.x + (room - p.textWidth) / 2;
    } else if (alignment_ == NSTextAlignmentRight) {
        x = CGRectGetMaxX(p.line) - used;
    }
    p.textX = x;
    // The caret is clamped so it never passes the line's right end.
    p.caret = CGRectMake(std::min(x + p.textWidth + 1, CGRectGetMaxX(p.line) - kCaretWidth), p.line.origin.y, kCaretWidth, h);
    return p;
}

std::string UITextField::displayedText() const { return placeText().shown; }

CGFloat UITextField::textScrollOffset() const {
    if (!editing_) return 0;
    TextPlacement p = placeText();
    // This is 0 when the text starts at or right of the line origin, as for centred or
    // right-aligned text that fits.
    return std::max<CGFloat>(0, p.line.origin.x - p.textX);
}

CGRect UITextField::caretRect() const { return editing_ ? placeText().caret : CGRectZero; }

// The view's own label wins; otherwise the text, and for an empty field the placeholder.
std::string UITextField::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    if (!own.empty()) return own;
    return text_.empty() ? placeholder() : text_;
}
