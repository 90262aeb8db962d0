#pragma once
// Alert views (the alerts before iOS 8): a title, a message, buttons by
// index (the cancel button first when given at creation, the others after
// it in order) and, from iOS 5, text-input styles; iOS 4 adds a text field
// through its older call instead. Shown in a window of its own above the
// others (SWAlertWindow), as the platform draws it for the system version.
// A tap on a button tells the delegate it was clicked, that the alert will
// go and, once it has gone, that it went. Showing keeps the alert alive
// until it has gone.
//
// The delegate is not owned: its owner clears it before going away.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/SWAlertWindow.h"

class UIAlertView;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {}
    virtual void alertViewCancel(UIAlertView& alertView) {}
    virtual void willPresentAlertView(UIAlertView& alertView) {}
    virtual void didPresentAlertView(UIAlertView& alertView) {}
    virtual void willDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex) {}
    virtual void didDismissWithButtonIndex(UIAlertView& alertView, long buttonIndex) {}
    virtual bool alertViewShouldEnableFirstOtherButton(UIAlertView& alertView) { return true; }
};

enum UIAlertViewStyle : int {
    UIAlertViewStyleDefault = 0,
    UIAlertViewStyleSecureTextInput = 1,
    UIAlertViewStylePlainTextInput = 2,
    UIAlertViewStyleLoginAndPasswordInput = 3,
};

class UIAlertView : public UIView {
public:
    UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate,
                std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ~UIAlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    UIAlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UIAlertViewDelegate* delegate) { delegate_ = delegate; }

    // Answers the new button's index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return long(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    // -1 when there is no other button.
    long firstOtherButtonIndex() const;

    // The text-input styles exist from iOS 5.
    static bool respondsToSetAlertViewStyle();
    UIAlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(UIAlertViewStyle style);
    // The style's fields (one, or two for login and password); an index
    // outside them is a programming error, as on the platform.
    UITextField* textFieldAtIndex(long index) const;
    // iOS 4's call: adds a field with the value and placeholder label.
    UITextField* addTextFieldWithValue(const std::string& value, const std::string& label);

    void show();
    bool isVisible() const { return visible_; }
    // Takes the alert away as if the button had been tapped (without the
    // click callback); -1 for none.
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

private:
    void refresh();
    std::vector<long> shownOrder() const;
    void pressed(size_t position);

    std::string title_;
    std::string message_;
    UIAlertViewDelegate* delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    UIAlertViewStyle style_ = UIAlertViewStyleDefault;
    std::vector<std::shared_ptr<UITextField>> fields_;
    std::unique_ptr<SWAlertWindow> alertWindow_;
    std::shared_ptr<UIAlertView> keepAlive_;
    bool visible_ = false;
    bool dismissing_ = false;
};
