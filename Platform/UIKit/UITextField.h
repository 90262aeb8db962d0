#pragma once
// Text fields: one line of editable text. A tap makes the field first
// responder (the keyboard comes up); typing goes through the delegate's
// checks and sends editing-changed; return asks the delegate and sends
// editing-did-end-on-exit. A placeholder shows while the text is empty; a
// clear button as its mode says. The delegate is not owned.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSRange.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UILabel.h"

class UITextField;

inline constexpr const char* UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

enum UITextBorderStyle : int {
    UITextBorderStyleNone,
    UITextBorderStyleLine,
    UITextBorderStyleBezel,
    UITextBorderStyleRoundedRect,
};

enum UITextFieldViewMode : int {
    UITextFieldViewModeNever,
    UITextFieldViewModeWhileEditing,
    UITextFieldViewModeUnlessEditing,
    UITextFieldViewModeAlways,
};

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField& textField) { return true; }
    virtual void textFieldDidBeginEditing(UITextField& textField) {}
    virtual bool textFieldShouldEndEditing(UITextField& textField) { return true; }
    virtual void textFieldDidEndEditing(UITextField& textField) {}
    // range counts UTF-16 units of the current text.
    virtual bool shouldChangeCharactersInRange(UITextField& textField, NSRange range, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldClear(UITextField& textField) { return true; }
    virtual bool textFieldShouldReturn(UITextField& textField) { return true; }
};

class UITextField : public UIControl, public UIKeyInput, public UITextInputTraits {
public:
    explicit UITextField(CGRect frame = CGRectZero);

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholderLabel_->text(); }
    void setPlaceholder(const std::string& placeholder);
    const UIFont& font() const { return font_; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return textColor_; }
    void setTextColor(const UIColor& color);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(UITextBorderStyle style);
    UITextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(UITextFieldViewMode mode);
    // The label that shows the placeholder (the platform keeps it private).
    UILabel* placeholderLabel() const { return placeholderLabel_.get(); }
    UITextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(UITextFieldDelegate* delegate) { delegate_ = delegate; }
    bool isEditing() const { return editing_; }

    std::shared_ptr<UIView> inputView() const override { return inputView_; }
    void setInputView(std::shared_ptr<UIView> view) { inputView_ = std::move(view); }
    std::shared_ptr<UIView> inputAccessoryView() const override { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { inputAccessoryView_ = std::move(view); }

    // How far the text stands in from the left and right edges, when set;
    // else as the border style has it. The system's own fields (an alert's)
    // set it.
    void setTextInset(std::optional<CGFloat> inset) {
        textInset_ = inset;
        setNeedsDisplay();
    }
    // Where the text and the clear button go within the bounds.
    virtual CGRect textRectForBounds(CGRect bounds) const;
    CGRect clearButtonRectForBounds(CGRect bounds) const;
    // What the field shows of its text: while not editing, a value too long
    // for the text area ends in "\u2026"; while editing, the whole text, moved
    // left by textScrollOffset so that the caret (caretRect, in the field's
    // coordinates; zero while not editing) stays inside the field.
    std::string displayedText() const override;
    CGFloat textScrollOffset() const;
    CGRect caretRect() const;
    bool isClearButtonShown() const;

    // UIResponder, UIKeyInput
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isTextInput() const override { return true; }
    bool hasText() const override { return !text_.empty(); }
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize size) const override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    std::string accessibilityLabel() const override;

private:
    struct TextPlacement {
        std::string shown;
        CGRect line{};        // the line the text sits on, within the text area
        CGFloat textX = 0;    // where the shown text starts
        CGFloat textWidth = 0;
        CGRect caret{};
    };
    TextPlacement placeText() const;
    NSStringDrawing::SWTextStyle lineStyle() const;
    bool replace(NSRange range, const std::string& replacement);

    std::string text_;
    UIFont font_ = UIFont::systemFontOfSize(17);
    UIColor textColor_ = UIColor::blackColor();
    // Unless the caller chose a colour, the dark appearance writes white.
    bool textColorSet_ = false;
    bool darkPlaceholder_ = false;
    NSTextAlignment alignment_ = NSTextAlignmentNatural;
    UITextBorderStyle borderStyle_ = UITextBorderStyleNone;
    UITextFieldViewMode clearButtonMode_ = UITextFieldViewModeNever;
    std::shared_ptr<UILabel> placeholderLabel_;
    UITextFieldDelegate* delegate_ = nullptr;
    std::shared_ptr<UIView> inputView_;
    std::shared_ptr<UIView> inputAccessoryView_;
    bool editing_ = false;
    std::optional<CGFloat> textInset_;
};
