#pragma once
// The facade's alert from iOS 8: the platform's alert controller, told the
// facade's actions and reporting its appearance to the facade. Shown
// without a view controller it makes a window of its own just above the
// platform's alert level and presents from that window's root controller;
// the window goes once the alert has disappeared.

#include <memory>

#include "UIKit/UIAlertController.h"
#include "UIKit/UIWindow.h"
#include "View/Alerts/SWAlertController.h"

class SWACConcrete_Controller : public UIAlertController, public SWACConcrete {
public:
    SWACConcrete_Controller(std::optional<std::string> title, std::optional<std::string> message,
                            UIAlertControllerStyle style)
        : UIAlertController(std::move(title), std::move(message), style) {}
    static std::shared_ptr<SWACConcrete_Controller> make(std::optional<std::string> title,
                                                         std::optional<std::string> message,
                                                         UIAlertControllerStyle style) {
        return std::make_shared<SWACConcrete_Controller>(std::move(title), std::move(message), style);
    }
    // Whether the platform has alert controllers.
    static bool isSupported() { return UIAlertController::isAvailable(); }

    void setACDelegate(std::weak_ptr<SWACDelegate> delegate) override { delegate_ = std::move(delegate); }
    // The window made for showing without a view controller, while shown.
    const std::shared_ptr<UIWindow>& window() const { return window_; }

    // SWAlertControllerProtocol
    void addAction(const std::shared_ptr<SWAlertAction>& action) override;
    std::optional<std::string> title() const override { return UIAlertController::title(); }
    // The controller's own title call sets the alert's title too.
    using UIAlertController::setTitle;
    void setTitle(std::optional<std::string> title) override { UIAlertController::setTitle(std::move(title)); }
    std::optional<std::string> message() const override { return UIAlertController::message(); }
    void setMessage(std::optional<std::string> message) override { UIAlertController::setMessage(std::move(message)); }
    std::vector<std::shared_ptr<SWAlertAction>> actions() const override { return actions_; }
    UIAlertControllerStyle preferredStyle() const override { return UIAlertController::preferredStyle(); }

    // SWAlertControllerAdditions
    // A field only when there is none yet: the configuration runs once.
    void showTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configuration) override;
    void showInViewController(UIViewController* controller, const SWAlertControl& control, CGRect rect) override;
    void dismiss() override;
    UITextField* textField() const override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::weak_ptr<SWACDelegate> delegate_;
    std::vector<std::shared_ptr<SWAlertAction>> actions_;
    std::shared_ptr<UIWindow> window_;
};
