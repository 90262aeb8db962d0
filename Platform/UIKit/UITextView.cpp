/*
 * Implements a multi-line, scrolling, editable text view. textLayout builds an SWTextLayout on
 * demand and caches it for the current available width. textChanged drops that cache whenever the
 * text, font, alignment or insets change. layoutSubviews sizes an inner container view to the
 * laid-out height and sets the content size, and the container draws the layout. textOrigin shifts
 * positions and rects between layout and view coordinates. Edits go through replaceRange, which
 * rewrites text_, collapses the selection after the new text, relays out, then tells the delegate
 * and posts a notification.
 */
#include "UIKit/UITextView.h"

#include <cmath>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"

namespace {
// Padding on each side of the text within the container. textLayout subtracts it twice, and
// textOrigin and the container offset by it.
constexpr CGFloat kPadding = 5;

}  // namespace

void _UITextContainerView::drawRect(CGRect) {
    const SWTextLayout& layout = owner_.textLayout();
    layout.draw({kPadding, 0}, owner_.textColor());
    // Drawing laid more of the text out: the content takes its size.
    if (layout.size().height != owner_.sizedHeight_) owner_.setNeedsLayout();
}

UITextView::UITextView(CGRect frame) : UIScrollView(frame) {
    setBackgroundColor(UIColor::whiteColor());
    container_ = std::make_shared<_UITextContainerView>(*this);
    addSubview(container_);
}

void UITextView::setDelegate(UIScrollViewDelegate* delegate) {
    UIScrollView::setDelegate(delegate);
    // textDelegate_ is non-null only when the scroll delegate also implements UITextViewDelegate,
    // and one object then serves both roles.
    textDelegate_ = dynamic_cast<UITextViewDelegate*>(delegate);
}

void UITextView::textChanged() {
    layout_.reset();
    // Setting -1 forces textLayout to rebuild even if the width is unchanged.
    layoutWidth_ = -1;
    setNeedsLayout();
    container_->setNeedsDisplay();
    // Laying out now makes the content size and container frame current by the time a setter
    // returns.
    layoutSubviews();
}

void UITextView::setText(const std::string& text) {
    text_ = text;
    size_t length = NSString::length(text_);
    // For "hello" the selection becomes {5,0}, the end.
    selectedRange_ = NSMakeRange(length, 0);
    textChanged();
}

void UITextView::setFont(const UIFont& font) {
    font_ = font;
    textChanged();
}

void UITextView::setTextColor(const UIColor& color) {
    textColor_ = color;
    // A colour change needs only a redraw; the cached layout stays valid.
    container_->setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    alignment_ = alignment;
    textChanged();
}

void UITextView::setTextContainerInset(UIEdgeInsets insets) {
    textContainerInset_ = insets;
    textChanged();
}

void UITextView::setSelectedRange(NSRange range) {
    size_t length = endOfDocument();
    range.location = std::min<NSUInteger>(range.location, length);
    // For a length of 5, {3,10} becomes {3,2} and {8,1} becomes {5,0}. The delegate is told even
    // when nothing changed.
    range.length = std::min<NSUInteger>(range.length, length - range.location);
    selectedRange_ = range;
    if (textDelegate_) textDelegate_->textViewDidChangeSelection(*this);
}

const SWTextLayout& UITextView::textLayout() const {
    // For 320-point bounds with left and right insets of 8: 320 - 16 - 10 = 294. The width is
    // never below 1.
    CGFloat width = std::max(1.0, bounds().size.width - textContainerInset_.left - textContainerInset_.right - 2 * kPadding);
    // The layout is rebuilt only when missing or when the width differs from the cached one.
    if (!layout_ || layoutWidth_ != width) {
        NSStringDrawing::SWTextStyle style;
        style.font = font_;
        style.alignment = alignment_;
        style.lineBreakMode = NSLineBreakByWordWrapping;
        layout_ = std::make_unique<SWTextLayout>(text_, width, style);
        layoutWidth_ = width;
    }
    return *layout_;
}

CGPoint UITextView::textOrigin() const { return {textContainerInset_.left + kPadding, textContainerInset_.top}; }

size_t UITextView::endOfDocument() const { return textLayout().length(); }

void UITextView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    CGSize size = textLayout().size();
    sizedHeight_ = size.height;
    // At least one line high, so an empty view still has room for a caret.
    CGFloat height = std::ceil(std::max(size.height, font_.lineHeight()));
    CGFloat width = bounds().size.width;
    container_->setFrame(CGRectMake(textContainerInset_.left, textContainerInset_.top, width - textContainerInset_.left - textContainerInset_.right, height));
    setContentSize({width, height + textContainerInset_.top + textContainerInset_.bottom});
}

void UITextView::setFrame(CGRect frame) {
    UIScrollView::setFrame(frame);
    // A frame change can change the width, so the next layout pass rebuilds the text layout.
    setNeedsLayout();
}

std::optional<size_t> UITextView::positionFromPosition(size_t position, long offset) const {
    long target = static_cast<long>(position) + offset;
    // For an end of 5: position 2 with offset -3 gives nullopt, and position 5 with offset 0 gives
    // 5.
    if (target < 0 || target > static_cast<long>(endOfDocument())) return std::nullopt;
    return static_cast<size_t>(target);
}

CGRect UITextView::caretRectForPosition(size_t position) const {
    CGPoint o = textOrigin();
    return CGRectOffset(textLayout().caretRect(position), o.x, o.y);
}

std::vector<CGRect> UITextView::selectionRectsForRange(NSRange range) const {
    CGPoint o = textOrigin();
    auto rects = textLayout().selectionRects(range);
    for (auto& r : rects) r = CGRectOffset(r, o.x, o.y);
    return rects;
}

CGRect UITextView::firstRectForRange(NSRange range) const {
    auto rects = selectionRectsForRange(range);
    // An empty range has no selection rects, so its caret rect stands in.
    if (rects.empty()) return caretRectForPosition(range.location);
    return rects.front();
}

size_t UITextView::closestPositionToPoint(CGPoint point) const {
    CGPoint o = textOrigin();
    return textLayout().positionAtPoint({point.x - o.x, point.y - o.y});
}

NSRange UITextView::characterRangeAtPoint(CGPoint point) const {
    CGPoint o = textOrigin();
    return textLayout().characterRangeAtPoint({point.x - o.x, point.y - o.y});
}

size_t UITextView::lineEndAfterPosition(size_t position) const {
    CGRect caret = caretRectForPosition(position);
    // The position at the far right of the caret's line.
    return closestPositionToPoint({1e6, CGRectGetMidY(caret)});
}

void UITextView::scrollRangeToVisible(NSRange range) {
    CGRect r = firstRectForRange(range);
    scrollRectToVisible(r, false);
}

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    auto self = retainSelf();
    if (textDelegate_ && !textDelegate_->textViewShouldBeginEditing(*this)) return false;
    if (!UIScrollView::becomeFirstResponder()) return false;
    if (textDelegate_) textDelegate_->textViewDidBeginEditing(*this);
    return true;
}

bool UITextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto self = retainSelf();
    // Resigning does not consult the delegate; it only reports textViewDidEndEditing afterwards.
    if (!UIScrollView::resignFirstResponder()) return false;
    if (textDelegate_) textDelegate_->textViewDidEndEditing(*this);
    return true;
}

void UITextView::replaceRange(NSRange range, const std::string& replacement) {
    auto self = retainSelf();
    size_t from = NSString::byteOffsetOfPosition(text_, range.location);
    size_t to = NSString::byteOffsetOfPosition(text_, range.location + range.length);
    text_ = text_.substr(0, from) + replacement + text_.substr(to);
    // For "abc" with range {1,1} and "XY", the text becomes "aXYc" and the selection becomes
    // {3,0}. No delegate veto is asked for.
    selectedRange_ = NSMakeRange(range.location + NSString::length(replacement), 0);
    textChanged();
    if (textDelegate_) textDelegate_->textViewDidChange(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, this);
}

void UITextView::insertText(const std::string& text) {
    if (!editable_) return;
    // Typing replaces the current selection.
    replaceRange(selectedRange_, text);
}

void UITextView::deleteBackward() {
    if (!editable_) return;
    NSRange range = selectedRange_;
    // With a selection, the selection is deleted; with a caret at 0, nothing is; otherwise the
    // whole character before the caret is.
    if (range.length == 0) {
        if (range.location == 0) return;
        NSUInteger start = NSString::positionOfCharacterBefore(text_, range.location);
        range = NSMakeRange(start, range.location - start);
    }
    replaceRange(range, "");
}

void UITextView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    CGPoint p = (*touches.begin())->locationInView(this);
    // A tap moves the caret to the nearest position when selectable, then focuses the view when
    // editable.
    if (selectable_) setSelectedRange(NSMakeRange(closestPositionToPoint(p), 0));
    if (editable_) becomeFirstResponder();
}

std::string UITextView::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    return own.empty() ? text_ : own;
}
