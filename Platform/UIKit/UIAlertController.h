#pragma once
// Alert controllers (iOS 8 on): an alert (a centred card, optionally with
// text fields) or an action sheet (at the bottom; a popover beside its
// anchor on a tablet), each with actions of three styles. Presented like
// any controller (presentViewController); the presenter stays on screen
// and is told nothing. A tap on an action dismisses the alert and then runs
// the action's handler. Below iOS 8 the class does not exist
// (isAvailable); the older alerts are UIAlertView and UIActionSheet.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/SWAlertOverlayView.h"
#include "UIKit/UIViewController.h"

class UIAlertAction;

enum UIAlertControllerStyle : int {
    UIAlertControllerStyleActionSheet = 0,
    UIAlertControllerStyleAlert = 1,
};

enum UIAlertActionStyle : int {
    UIAlertActionStyleDefault = 0,
    UIAlertActionStyleCancel = 1,
    UIAlertActionStyleDestructive = 2,
};

class UIAlertAction : public std::enable_shared_from_this<UIAlertAction> {
public:
    using Handler = std::function<void(UIAlertAction& action)>;
    UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<UIAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style, Handler handler) {
        return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
    }
    const std::string& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Runs the handler (the alert controller does, after it has gone).
    void performHandler();
    // The controller showing the action listens for its enabled state.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    std::string title_;
    UIAlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
    std::function<void()> listener_;
};

enum UIPopoverArrowDirection : unsigned {
    UIPopoverArrowDirectionUp = 1 << 0,
    UIPopoverArrowDirectionDown = 1 << 1,
    UIPopoverArrowDirectionLeft = 1 << 2,
    UIPopoverArrowDirectionRight = 1 << 3,
    UIPopoverArrowDirectionAny = 15,
};

// Where a popover points: a bar-button item, or a rectangle in a view (not
// owned; the caller keeps the view on screen while the popover shows).
class UIPopoverPresentationController {
public:
    const std::shared_ptr<UIBarButtonItem>& barButtonItem() const { return barButtonItem_; }
    void setBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { barButtonItem_ = std::move(item); }
    UIView* sourceView() const { return sourceView_.lock().get(); }
    void setSourceView(UIView* view) { sourceView_ = view ? view->weakView() : std::weak_ptr<UIView>(); }
    CGRect sourceRect() const { return sourceRect_; }
    void setSourceRect(CGRect rect) { sourceRect_ = rect; }
    unsigned permittedArrowDirections() const { return arrows_; }
    void setPermittedArrowDirections(unsigned directions) { arrows_ = directions; }
    // The anchor in window coordinates (the window's centre without one).
    CGRect anchorInWindow(UIWindow& window) const;

private:
    std::shared_ptr<UIBarButtonItem> barButtonItem_;
    std::weak_ptr<UIView> sourceView_;
    CGRect sourceRect_{};
    unsigned arrows_ = UIPopoverArrowDirectionAny;
};

class UIAlertController : public UIViewController {
public:
    UIAlertController(std::optional<std::string> title, std::optional<std::string> message, UIAlertControllerStyle style);
    static std::shared_ptr<UIAlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                       std::optional<std::string> message,
                                                                       UIAlertControllerStyle style);
    // The class exists from iOS 8.
    static bool isAvailable();

    const std::optional<std::string>& title() const { return alertTitle_; }
    void setTitle(std::optional<std::string> title);
    // The controller's title is the alert's.
    void setTitle(const std::string& title) override { setTitle(std::optional<std::string>(title)); }
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    UIAlertControllerStyle preferredStyle() const { return style_; }

    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
    // A second cancel action is a programming error, as on the platform.
    void addAction(std::shared_ptr<UIAlertAction> action);
    // Alerts only (a programming error on an action sheet).
    void addTextFieldWithConfigurationHandler(std::function<void(UITextField& textField)> configuration);
    const std::vector<std::shared_ptr<UITextField>>& textFields() const { return textFields_; }

    // Action sheets on a tablet; nullptr otherwise.
    UIPopoverPresentationController* popoverPresentationController();

    // Presses the action at its index among the actions, as a tap does.
    void pressAction(size_t index);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void refresh();
    // Actions in the order shown: on an alert of two the cancel action
    // first, otherwise last.
    std::vector<size_t> shownOrder() const;

    std::optional<std::string> alertTitle_;
    std::optional<std::string> message_;
    UIAlertControllerStyle style_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
    std::vector<std::shared_ptr<UITextField>> textFields_;
    std::unique_ptr<UIPopoverPresentationController> popover_;
    std::shared_ptr<SWAlertOverlayView> overlay_;
    bool pressed_ = false;
};
