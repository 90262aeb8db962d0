#pragma once
// Alert views (the alerts before iOS 8): a title, a message, buttons by
// index (the cancel button first when given at creation, the others after
// it in order) and, from iOS 5, text-input styles; iOS 4 adds a text field
// through its older call instead. Shown in a window of their own above the
// others, as the platform draws them for the system version; the delegate
// calls and lifetime are SWOlderAlert's.
//
// The delegate is not owned: its owner clears it before going away.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/SWOlderAlert.h"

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

class UIAlertView : public SWOlderAlert {
public:
    UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate,
                std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& message() const { return message_; }
    void setMessage(const std::string& message);
    UIAlertViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UIAlertViewDelegate* delegate) { delegate_ = delegate; }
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

    void show() { present(std::nullopt, true); }

private:
    SWAlertContent content() const override;
    // Two buttons side by side: the cancel button on the left; otherwise
    // the cancel button at the bottom.
    std::vector<long> shownOrder() const override;
    void willPresent() override;
    void didPresent() override;
    void clicked(long buttonIndex) override;
    void willDismiss(long buttonIndex) override;
    void didDismiss(long buttonIndex) override;

    std::string message_;
    UIAlertViewDelegate* delegate_;
    UIAlertViewStyle style_ = UIAlertViewStyleDefault;
    std::vector<std::shared_ptr<UITextField>> fields_;
};
