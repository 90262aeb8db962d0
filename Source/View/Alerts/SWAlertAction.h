#pragma once
// A button of an alert made through the facade (SWAlertController.h): a
// title, a style and a handler, carried to the platform by a concrete
// action (the platform's alert action from iOS 8, SWAlertActionConcrete
// before it or when the facade is told to use the older alerts). An action
// can also be the one the alert performs by itself when its countdown runs
// out (autoDismissFlag), or start a device action behind the activity HUD.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIAlertController.h"

class SWActivityHUD;

// The action protocol: what both the facade action and the concrete action
// answer.
class SWAlertActionProtocol {
public:
    virtual ~SWAlertActionProtocol() = default;
    virtual const std::string& title() const = 0;
    virtual UIAlertActionStyle style() const = 0;
};

// The older alerts' action: a title and a style only (the facade action
// keeps the handler).
class SWAlertActionConcrete : public SWAlertActionProtocol {
public:
    SWAlertActionConcrete(std::string title, UIAlertActionStyle style) : title_(std::move(title)), style_(style) {}
    const std::string& title() const override { return title_; }
    UIAlertActionStyle style() const override { return style_; }

private:
    std::string title_;
    UIAlertActionStyle style_;
};

class SWAlertAction : public SWAlertActionProtocol, public std::enable_shared_from_this<SWAlertAction> {
public:
    using Handler = std::function<void(SWAlertAction& action)>;

    // The handler may be empty. The concrete action is chosen now, by the
    // system version and the facade's forceViewAPI.
    static std::shared_ptr<SWAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style, Handler handler);
    // An action that presents the HUD at once and, a second later on the
    // main queue, performs the device action (1 respring, 2 icon-cache
    // rebuild and respring, 3 reboot); the HUD is never dismissed. Device
    // action 0 gives no action (nullptr).
    static std::shared_ptr<SWAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style,
                                                          unsigned long deviceAction,
                                                          std::shared_ptr<SWActivityHUD> hud);
    // The same with a new general-style HUD.
    static std::shared_ptr<SWAlertAction> actionWithTitle(std::string title, UIAlertActionStyle style,
                                                          unsigned long deviceAction);

    const std::string& title() const override;
    UIAlertActionStyle style() const override;
    const Handler& handler() const { return handler_; }

    // The platform's action (iOS 8 on), else null.
    const std::shared_ptr<UIAlertAction>& platformAction() const { return platformAction_; }
    // The older alerts' action, else null.
    const std::shared_ptr<SWAlertActionConcrete>& viewAction() const { return viewAction_; }

    bool autoDismissFlag() const { return autoDismissFlag_; }
    void setAutoDismissFlag(bool flag) { autoDismissFlag_ = flag; }

    // Runs the handler, when there is one, with this action.
    void performHandler();

private:
    struct Key {};

public:
    // Through actionWithTitle only: the platform's action refers back to the
    // shared action.
    SWAlertAction(Key, std::string title, UIAlertActionStyle style, Handler handler);

private:
    std::shared_ptr<UIAlertAction> platformAction_;
    std::shared_ptr<SWAlertActionConcrete> viewAction_;
    Handler handler_;
    bool autoDismissFlag_ = false;
};
