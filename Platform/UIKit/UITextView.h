#pragma once
// Text views: scrolling, possibly editable, multi-line text. The text is
// laid out per width (SWTextLayout, which lays a long text out only as far
// as it is shown or asked about; the content size follows as it grows
// exact) and drawn by an inner view of its own class, _UITextContainerView, so that views added below it lie under
// the glyphs. Positions and ranges count UTF-16 units of the text; the
// geometry queries answer in the text view's own (content) coordinates.
// The delegate is not owned.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSRange.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIScrollView.h"

class UITextView;

inline constexpr const char* UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class UITextViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView& textView) { return true; }
    virtual void textViewDidBeginEditing(UITextView& textView) {}
    virtual void textViewDidEndEditing(UITextView& textView) {}
    virtual void textViewDidChange(UITextView& textView) {}
    virtual void textViewDidChangeSelection(UITextView& textView) {}
};

// The inner view that draws the text.
class _UITextContainerView : public UIView {
public:
    explicit _UITextContainerView(UITextView& owner) : UIView(CGRectZero), owner_(owner) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    void drawRect(CGRect rect) override;

private:
    UITextView& owner_;  // the text view holds this view
};

class UITextView : public UIScrollView, public UIKeyInput, public UITextInputTraits {
public:
    explicit UITextView(CGRect frame = CGRectZero);

    const std::string& text() const { return text_; }
    virtual void setText(const std::string& text);
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(const UIColor& color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    UIEdgeInsets textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(UIEdgeInsets insets);
    CGFloat lineFragmentPadding() const { return 5; }
    NSRange selectedRange() const { return selectedRange_; }
    virtual void setSelectedRange(NSRange range);
    UITextViewDelegate* textViewDelegate() const { return textDelegate_; }
    void setDelegate(UIScrollViewDelegate* delegate) override;
    _UITextContainerView* textContainerView() const { return container_.get(); }

    // ---- text-input geometry (content coordinates)
    size_t beginningOfDocument() const { return 0; }
    size_t endOfDocument() const;
    // nullopt when the result would leave the text.
    std::optional<size_t> positionFromPosition(size_t position, long offset) const;
    long offsetFromPosition(size_t from, size_t to) const { return static_cast<long>(to) - static_cast<long>(from); }
    CGRect caretRectForPosition(size_t position) const;
    CGRect firstRectForRange(NSRange range) const;
    std::vector<CGRect> selectionRectsForRange(NSRange range) const;
    size_t closestPositionToPoint(CGPoint point) const;
    NSRange characterRangeAtPoint(CGPoint point) const;
    // The end of the line the position is on.
    size_t lineEndAfterPosition(size_t position) const;
    // Scrolls as little as needed to show the range.
    void scrollRangeToVisible(NSRange range);

    // UIResponder, UIKeyInput
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isTextInput() const override { return editable_; }
    bool hasText() const override { return !text_.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    void layoutSubviews() override;
    void setFrame(CGRect frame) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    std::string accessibilityLabel() const override;

    // The layout for the current width (made when needed).
    const SWTextLayout& textLayout() const;
    // Where the layout's origin is in content coordinates.
    CGPoint textOrigin() const;

private:
    void textChanged();
    void replaceRange(NSRange range, const std::string& replacement);

    std::string text_;
    UIFont font_ = UIFont::systemFontOfSize(12);
    UIColor textColor_ = UIColor::blackColor();
    NSTextAlignment alignment_ = NSTextAlignmentNatural;
    bool editable_ = true;
    bool selectable_ = true;
    UIEdgeInsets textContainerInset_{8, 0, 8, 0};
    NSRange selectedRange_{0, 0};
    UITextViewDelegate* textDelegate_ = nullptr;
    std::shared_ptr<_UITextContainerView> container_;
    mutable std::unique_ptr<SWTextLayout> layout_;
    mutable CGFloat layoutWidth_ = -1;
    // The layout's height when the content was last sized: a long text is
    // laid out as it is shown, and its height estimated until then.
    CGFloat sizedHeight_ = -1;
    friend class _UITextContainerView;
};
