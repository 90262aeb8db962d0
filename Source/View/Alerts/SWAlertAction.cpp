#include "View/Alerts/SWAlertAction.h"

#include "Services/UIDevice+Actions.h"
#include "Dispatch/Dispatch.h"
#include "View/Alerts/SWAlertController.h"
#include "View/Presenters/SWActivityHUD.h"

SWAlertAction::SWAlertAction(Key, std::string title, UIAlertActionStyle style, Handler handler)
    : handler_(std::move(handler)) {
    if (UIAlertController::isAvailable() && !SWAlertController::forceViewAPI()) {
        // Its handler is set by actionWithTitle, once this action is shared.
        platformAction_ = UIAlertAction::actionWithTitle(std::move(title), style, nullptr);
    } else {
        viewAction_ = std::make_shared<SWAlertActionConcrete>(std::move(title), style);
    }
}

std::shared_ptr<SWAlertAction> SWAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style,
                                                              Handler handler) {
    auto action = std::make_shared<SWAlertAction>(Key{}, std::move(title), style, std::move(handler));
    if (action->platformAction_) {
        // The platform's action runs this action's handler (the alert
        // controller calls it once it has gone); it holds this action weakly,
        // as this action owns it.
        std::weak_ptr<SWAlertAction> weak = action;
        auto platform = UIAlertAction::actionWithTitle(action->platformAction_->title(), style,
                                                       [weak](UIAlertAction&) {
                                                           if (auto self = weak.lock()) self->performHandler();
                                                       });
        action->platformAction_ = platform;
    }
    return action;
}

std::shared_ptr<SWAlertAction> SWAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style,
                                                              unsigned long deviceAction,
                                                              std::shared_ptr<SWActivityHUD> hud) {
    if (deviceAction == SWDeviceActionNone) return nullptr;
    return actionWithTitle(std::move(title), style, [deviceAction, hud](SWAlertAction&) {
        if (hud) hud->present();
        // The HUD is on screen before the tools block the main thread.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC), dispatch_get_main_queue(),
                       [deviceAction] { UIDeviceActions::performAction(deviceAction); });
    });
}

std::shared_ptr<SWAlertAction> SWAlertAction::actionWithTitle(std::string title, UIAlertActionStyle style,
                                                              unsigned long deviceAction) {
    if (deviceAction == SWDeviceActionNone) return nullptr;
    return actionWithTitle(std::move(title), style, deviceAction, SWActivityHUD::hudWithGeneralStyle());
}

const std::string& SWAlertAction::title() const {
    return platformAction_ ? platformAction_->title() : viewAction_->title();
}

UIAlertActionStyle SWAlertAction::style() const {
    return platformAction_ ? platformAction_->style() : viewAction_->style();
}

void SWAlertAction::performHandler() {
    if (!handler_) return;
    // The handler may drop the last reference to this action.
    auto self = shared_from_this();
    handler_(*self);
}
