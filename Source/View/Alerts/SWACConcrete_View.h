#pragma once
// The facade's alert before iOS 8 (and whenever the facade is told to use
// the older alerts): an alert view or a black translucent action sheet,
// filled from the facade's actions when shown. The cancel action moves to
// where the platform puts it: first on an alert of up to two buttons, last
// on a longer alert and on every sheet. A tapped button's handler runs once
// the control has gone, before the facade hears of it.
//
// Lifetimes: the facade owns this object, which owns its control; the
// control keeps itself alive while shown and calls back through a delegate
// pointer that this object clears when it goes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"
#include "View/Alerts/SWAlertController.h"

class SWACConcrete_View : public SWACConcrete,
                          public UIAlertViewDelegate,
                          public UIActionSheetDelegate,
                          public std::enable_shared_from_this<SWACConcrete_View> {
public:
    SWACConcrete_View(std::optional<std::string> title, std::optional<std::string> message,
                      UIAlertControllerStyle style)
        : title_(std::move(title)), message_(std::move(message)), style_(style) {}
    ~SWACConcrete_View() override;

    void setACDelegate(std::weak_ptr<SWACDelegate> delegate) override { delegate_ = std::move(delegate); }

    // The alert view (alert style) or action sheet (sheet style), made on
    // first use.
    SWOlderAlert& control();
    // The actions in button order, once shown.
    const std::vector<std::shared_ptr<SWAlertAction>>& buttonActions() const { return buttonActions_; }

    // SWAlertControllerProtocol; a new title or message shows at once.
    void addAction(const std::shared_ptr<SWAlertAction>& action) override { privateActions_.push_back(action); }
    std::optional<std::string> title() const override { return title_; }
    void setTitle(std::optional<std::string> title) override;
    std::optional<std::string> message() const override { return message_; }
    void setMessage(std::optional<std::string> message) override;
    std::vector<std::shared_ptr<SWAlertAction>> actions() const override { return privateActions_; }
    UIAlertControllerStyle preferredStyle() const override { return style_; }

    // SWAlertControllerAdditions
    // The first call gives the alert its field; every call configures it.
    void showTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configuration) override;
    void showInViewController(UIViewController* controller, const SWAlertControl& control, CGRect rect) override;
    // Dismissed with button index -1: no handler runs.
    void dismiss() override;
    UITextField* textField() const override { return textField_; }

    // UIAlertViewDelegate
    void willPresentAlertView(UIAlertView&) override { willShow(); }
    void willDismissWithButtonIndex(UIAlertView&, long) override { willDismiss(); }
    void didDismissWithButtonIndex(UIAlertView&, long buttonIndex) override { didDismiss(buttonIndex); }
    // UIActionSheetDelegate
    void willPresentActionSheet(UIActionSheet&) override { willShow(); }
    void willDismissWithButtonIndex(UIActionSheet&, long) override { willDismiss(); }
    void didDismissWithButtonIndex(UIActionSheet&, long buttonIndex) override { didDismiss(buttonIndex); }

private:
    void configureControl();
    void refreshTexts();
    void willShow();
    void willDismiss();
    void didDismiss(long buttonIndex);

    std::optional<std::string> title_;
    std::optional<std::string> message_;
    UIAlertControllerStyle style_;
    std::vector<std::shared_ptr<SWAlertAction>> privateActions_;
    std::vector<std::shared_ptr<SWAlertAction>> buttonActions_;
    UITextField* textField_ = nullptr;  // owned by the alert view
    std::weak_ptr<SWACDelegate> delegate_;
    std::shared_ptr<UIAlertView> alertView_;
    std::shared_ptr<UIActionSheet> actionSheet_;
};
