#include "UIKit/UITextField.h"

#include <cmath>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UITouch.h"

namespace {
constexpr CGFloat kClearSide = 19;
}  // namespace

UITextField::UITextField(CGRect frame) : UIControl(frame) {
    setOpaque(false);
    placeholderLabel_ = std::make_shared<UILabel>();
    placeholderLabel_->setTextColor(UIColor(0, 0, 0.0980392, 0.22));
    placeholderLabel_->setFont(font_);
    addSubview(placeholderLabel_);
}

void UITextField::setText(const std::string& text) {
    text_ = text;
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
    setNeedsDisplay();
    setNeedsLayout();
}

void UITextField::setTextColor(const UIColor& color) {
    textColor_ = color;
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

bool UITextField::isClearButtonShown() const {
    switch (clearButtonMode_) {
        case UITextFieldViewModeAlways: return !text_.empty();
        case UITextFieldViewModeWhileEditing: return editing_ && !text_.empty();
        case UITextFieldViewModeUnlessEditing: return !editing_ && !text_.empty();
        default: return false;
    }
}

CGRect UITextField::clearButtonRectForBounds(CGRect b) const {
    return CGRectMake(CGRectGetMaxX(b) - kClearSide - 5, CGRectGetMidY(b) - kClearSide / 2, kClearSide, kClearSide);
}

CGRect UITextField::textRectForBounds(CGRect b) const {
    CGFloat inset = borderStyle_ == UITextBorderStyleNone ? 0 : borderStyle_ == UITextBorderStyleRoundedRect ? 7 : 2;
    CGRect r = CGRectInset(b, inset, 0);
    if (clearButtonMode_ != UITextFieldViewModeNever) r.size.width -= kClearSide + 5;
    return r;
}

CGSize UITextField::sizeThatFits(CGSize size) const {
    CGFloat height = std::ceil(font_.lineHeight()) + (borderStyle_ == UITextBorderStyleRoundedRect ? 10 : 4);
    return {bounds().size.width, std::max(height, borderStyle_ == UITextBorderStyleRoundedRect ? 30.0 : 0.0)};
}

void UITextField::layoutSubviews() {
    CGRect r = textRectForBounds(bounds());
    CGFloat h = std::ceil(font_.lineHeight());
    placeholderLabel_->setFrame(CGRectMake(r.origin.x, std::round(CGRectGetMidY(r) - h / 2), r.size.width, h));
    placeholderLabel_->setHidden(!text_.empty());
}

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    auto self = retainSelf();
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
    size_t from = NSString::byteOffsetOfPosition(text_, range.location);
    size_t to = NSString::byteOffsetOfPosition(text_, range.location + range.length);
    setText(text_.substr(0, from) + replacement + text_.substr(to));
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, this);
    return true;
}

void UITextField::insertText(const std::string& text) {
    auto self = retainSelf();
    if (text == "\n") {
        if (!delegate_ || delegate_->textFieldShouldReturn(*this)) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        return;
    }
    replace(NSMakeRange(NSString::length(text_), 0), text);
}

void UITextField::deleteBackward() {
    size_t length = NSString::length(text_);
    if (length == 0) return;
    size_t last = NSString::positionOfCharacterBefore(text_, length);
    replace(NSMakeRange(last, length - last), "");
}

void UITextField::endTrackingWithTouch(UITouch* touch, UIEvent*) {
    if (!touch) return;
    CGPoint p = touch->locationInView(this);
    if (!CGRectContainsPoint(bounds(), p)) return;
    auto self = retainSelf();
    if (isClearButtonShown() && CGRectContainsPoint(CGRectInset(clearButtonRectForBounds(bounds()), -5, -5), p)) {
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
    switch (borderStyle_) {
        case UITextBorderStyleRoundedRect: {
            UIColor::whiteColor().setFill();
            auto path = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(b, 0.5, 0.5), 5);
            path.fill();
            UIColor(0.8, 1).setStroke();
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
    CGRect r = textRectForBounds(b);
    CGFloat h = std::ceil(font_.lineHeight());
    CGRect line = CGRectMake(r.origin.x, std::round(CGRectGetMidY(r) - h / 2), r.size.width, h);
    NSStringDrawing::SWTextStyle style;
    style.font = font_;
    style.alignment = alignment_;
    style.numberOfLines = 1;
    style.lineBreakMode = NSLineBreakByClipping;
    std::string shown = isSecureTextEntry() ? std::string() : text_;
    if (isSecureTextEntry())
        for (size_t i = 0, n = NSString::length(text_); i < n; ++i) shown += "\u2022";
    NSStringDrawing::drawText(shown, line, style, isEnabled() ? textColor_ : textColor_.colorWithAlphaComponent(0.4));
    if (editing_) {
        // The caret after the text, in the tint.
        CGFloat width = NSStringDrawing::sizeOfText(shown, 0, style).width;
        CGFloat x = alignment_ == NSTextAlignmentCenter  ? line.origin.x + (line.size.width + width) / 2
                    : alignment_ == NSTextAlignmentRight ? CGRectGetMaxX(line)
                                                         : line.origin.x + width;
        tintColor().setFill();
        UIBezierPath::bezierPathWithRect(CGRectMake(std::min(x + 1, CGRectGetMaxX(line) - 2), line.origin.y, 2, h)).fill();
    }
    if (isClearButtonShown()) {
        CGRect c = clearButtonRectForBounds(b);
        UIColor(0.78, 1).setFill();
        UIBezierPath circle;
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

std::string UITextField::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    if (!own.empty()) return own;
    return text_.empty() ? placeholder() : text_;
}
