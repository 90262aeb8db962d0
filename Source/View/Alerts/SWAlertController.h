#pragma once
// The one way the touch interface asks questions: an alert or an action
// sheet built, filled, shown once and dismissed once. From iOS 8 it drives
// the platform's alert controller (SWACConcrete_Controller), before it the
// alert view or action sheet (SWACConcrete_View); the facade adds usage
// rules it enforces with exceptions (NSInternalInconsistencyException), a
// countdown that dismisses the alert by itself and performs the flagged
// action, and showing without a view controller, in an alert window of its
// own.
//
// Lifetimes: facades are always held by std::shared_ptr. From show until
// the concrete alert reports that it has gone, the class-wide set
// (alertControllers) holds the facade; while it counts down its timer holds
// it too. The facade owns its concrete alert; the concrete alert reports
// back through a weak reference. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "Foundation/NSRange.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIBarButtonItem.h"
#include "View/Alerts/SWAlertAction.h"

class UITextField;
class UIViewController;

// What a sheet is shown from: nothing, a view or a bar-button item. (The
// type rules out anything else, which the device refuses at run time.)
using SWAlertControl = std::variant<std::monostate, UIView*, std::shared_ptr<UIBarButtonItem>>;

// The rectangle "none": where no rectangle was given.
inline constexpr CGRect kSWAlertRectNone{{1.7976931348623157e308, 1.7976931348623157e308}, {0, 0}};
inline bool SWAlertRectIsNone(CGRect rect) { return rect.origin.x == kSWAlertRectNone.origin.x && rect.origin.y == kSWAlertRectNone.origin.y; }

// The alert protocol, shared by the facade and the concrete alerts.
class SWAlertControllerProtocol {
public:
    virtual ~SWAlertControllerProtocol() = default;
    virtual void addAction(const std::shared_ptr<SWAlertAction>& action) = 0;
    virtual std::optional<std::string> title() const = 0;
    virtual void setTitle(std::optional<std::string> title) = 0;
    virtual std::optional<std::string> message() const = 0;
    virtual void setMessage(std::optional<std::string> message) = 0;
    // In the order added.
    virtual std::vector<std::shared_ptr<SWAlertAction>> actions() const = 0;
    virtual UIAlertControllerStyle preferredStyle() const = 0;
};

// What the facade adds, also answered by the concrete alerts.
class SWAlertControllerAdditions {
public:
    virtual ~SWAlertControllerAdditions() = default;
    virtual void showTextFieldWithConfigurationHandler(std::function<void(UITextField& textField)> configuration) = 0;
    virtual void showInViewController(UIViewController* controller, const SWAlertControl& control, CGRect rect) = 0;
    virtual void dismiss() = 0;
    virtual UITextField* textField() const = 0;
};

// How a concrete alert reports to its facade.
class SWACDelegate {
public:
    virtual ~SWACDelegate() = default;
    virtual void concreteControllerWillShow() = 0;
    virtual void concreteControllerWillDismiss() = 0;
    virtual void concreteControllerDidDismiss() = 0;
};

// A concrete alert: both protocols.
class SWACConcrete : public SWAlertControllerProtocol, public SWAlertControllerAdditions {
public:
    // The facade, not owned.
    virtual void setACDelegate(std::weak_ptr<SWACDelegate> delegate) = 0;
};

class SWAlertController : public SWACDelegate,
                          public SWAlertControllerProtocol,
                          public SWAlertControllerAdditions,
                          public std::enable_shared_from_this<SWAlertController> {
public:
    // Use alertControllerWithTitle: the facade must be shared before it
    // can be its concrete alert's delegate.
    static std::shared_ptr<SWAlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                       std::optional<std::string> message,
                                                                       UIAlertControllerStyle style);
    ~SWAlertController() override;

    const std::shared_ptr<SWACConcrete>& concreteController() const { return concrete_; }

    // ---- answered by the concrete alert
    std::optional<std::string> title() const override { return concrete_->title(); }
    void setTitle(std::optional<std::string> title) override { concrete_->setTitle(std::move(title)); }
    std::optional<std::string> message() const override { return concrete_->message(); }
    void setMessage(std::optional<std::string> message) override { concrete_->setMessage(std::move(message)); }
    std::vector<std::shared_ptr<SWAlertAction>> actions() const override { return concrete_->actions(); }
    UIAlertControllerStyle preferredStyle() const override { return concrete_->preferredStyle(); }
    void dismiss() override { concrete_->dismiss(); }

    // ---- checked here, then handed on
    // A second cancel, destructive or flagged action raises, and so does a
    // third action on an alert that shows a text field.
    void addAction(const std::shared_ptr<SWAlertAction>& action) override;
    // Alerts only; the configuration runs with the field.
    void showTextFieldWithConfigurationHandler(std::function<void(UITextField& textField)> configuration) override;
    UITextField* textField() const override;

    // Alerts only: shown in an alert window of their own.
    void show();
    // controller may be null (alerts only).
    void showInViewController(UIViewController* controller);
    void showInViewController(UIViewController* controller, const SWAlertControl& control);
    // rect is in the control's (or the presenting view's) coordinates.
    void showInViewController(UIViewController* controller, const SWAlertControl& control, CGRect rect) override;

    // ---- state
    bool hasCancelAction() const { return hasCancelAction_; }
    bool hasDestructiveAction() const { return hasDestructiveAction_; }
    bool hasAutoDismissAction() const { return hasAutoDismissAction_; }
    // Seconds counted down once shown; 0 for none.
    unsigned long autoDismissTimeout() const { return autoDismissTimeout_; }
    void setAutoDismissTimeout(unsigned long seconds) { autoDismissTimeout_ = seconds; }
    std::shared_ptr<NSTimer> autoDismissTimer() const { return autoDismissTimer_.lock(); }
    // Replacing the timer invalidates the previous one.
    void setAutoDismissTimer(const std::shared_ptr<NSTimer>& timer);
    const std::optional<std::string>& countdownMessageFormat() const { return countdownMessageFormat_; }
    // In UTF-16 units of the format.
    NSRange countDownPlaceholderRange() const { return placeholderRange_; }
    bool shouldPerformAutoDismissAction() const { return shouldPerformAutoDismissAction_; }
    void setWillDismissBlock(std::function<void()> block) { willDismissBlock_ = std::move(block); }
    void setDidDismissBlock(std::function<void()> block) { didDismissBlock_ = std::move(block); }

    // ---- class-wide
    // Uses the older alerts on every system (NO; nothing in the system sets it).
    static bool forceViewAPI();
    static void setForceViewAPI(bool force);
    // The text in a message that the countdown replaces with the seconds
    // left. Empty raises and keeps the previous one.
    static std::string countdownPlaceholder();
    static void setCountdownPlaceholder(const std::string& placeholder);
    // The facades being shown.
    static std::set<std::shared_ptr<SWAlertController>>& alertControllers();

    // ---- SWACDelegate (the concrete alert only)
    void concreteControllerWillShow() override;
    void concreteControllerWillDismiss() override;
    void concreteControllerDidDismiss() override;

private:
    struct Key {};

public:
    SWAlertController(Key, std::optional<std::string> title, std::optional<std::string> message,
                      UIAlertControllerStyle style);

private:
    void startCountdown();
    void countdownTick();
    std::string countdownMessage() const;

    std::shared_ptr<SWACConcrete> concrete_;
    bool hasCancelAction_ = false;
    bool hasDestructiveAction_ = false;
    bool hasAutoDismissAction_ = false;
    unsigned long autoDismissTimeout_ = 0;
    std::weak_ptr<NSTimer> autoDismissTimer_;
    std::optional<std::string> countdownMessageFormat_;
    NSRange placeholderRange_{};
    bool shouldPerformAutoDismissAction_ = false;
    std::function<void()> willDismissBlock_;
    std::function<void()> didDismissBlock_;
};
