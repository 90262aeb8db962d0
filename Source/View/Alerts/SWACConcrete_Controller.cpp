/*
 * Puts the facade's alert interface onto the platform's alert controller. addAction keeps each
 * facade action and makes sure the platform has an action for it. showInViewController finds or
 * makes a presenter and anchors any popover. The view lifecycle overrides pass appearance on to
 * the weakly held delegate. When there is no presenter, the window made for presenting lives in
 * window_ from showInViewController until viewDidDisappear queues it to be hidden.
 */
#include "View/Alerts/SWACConcrete_Controller.h"

#include "Dispatch/Dispatch.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"

void SWACConcrete_Controller::addAction(const std::shared_ptr<SWAlertAction>& action) {
    actions_.push_back(action);
    auto platform = action->platformAction();
    // An action that already has a platform action is added to the platform as it is.
    if (!platform) {
        // An action made for the older alerts (the switch changed between
        // the two): the platform gets an action of its own for it.
        std::weak_ptr<SWAlertAction> weak = action;
        // The handler holds the facade action weakly: the closure never keeps it alive, and a tap
        // after the action is gone does nothing.
        platform = UIAlertAction::actionWithTitle(action->title(), action->style(), [weak](UIAlertAction&) {
            if (auto facadeAction = weak.lock()) facadeAction->performHandler();
        });
    }
    UIAlertController::addAction(platform);
}

void SWACConcrete_Controller::showTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configuration) {
    if (textFields().empty()) addTextFieldWithConfigurationHandler(std::move(configuration));
}

UITextField* SWACConcrete_Controller::textField() const {
    // nullptr until a field has been added.
    return textFields().empty() ? nullptr : textFields().front().get();
}

void SWACConcrete_Controller::showInViewController(UIViewController* controller, const SWAlertControl& control,
                                                   CGRect rect) {
    // The window's frame is the key window's frame, else the first window's, else the main
    // screen's bounds.
    if (!controller) {
        auto& application = UIApplication::sharedApplication();
        CGRect frame = UIScreen::mainScreen().bounds();
        if (UIWindow* key = application.keyWindow()) {
            frame = key->frame();
        } else if (auto windows = application.windows(); !windows.empty()) {
            frame = windows.front()->frame();
        }
        window_ = std::make_shared<UIWindow>(frame);
        window_->setRootViewController(std::make_shared<UIViewController>());
        window_->setBackgroundColor(UIColor::clearColor());
        window_->setWindowLevel(UIWindowLevelAlert + 1);
        window_->makeKeyAndVisible();
        // The new window's empty root controller presents the alert, so it needs no controller
        // from the caller.
        controller = window_->rootViewController().get();
    }
    if (UIPopoverPresentationController* popover = popoverPresentationController()) {
        // A bar button item anchors the popover by itself. Otherwise the source is the given view
        // or, failing that, the presenter's view.
        if (auto* item = std::get_if<std::shared_ptr<UIBarButtonItem>>(&control)) {
            popover->setBarButtonItem(*item);
        } else {
            UIView* source = std::holds_alternative<UIView*>(control) ? std::get<UIView*>(control) : nullptr;
            if (!source) source = controller->view().get();
            popover->setSourceView(source);
            if (SWAlertRectIsNone(rect) && source) {
                // With no rect, the popover points at a 1×1 square centred in the source: for
                // bounds of 320×480 that is origin (159.5, 239.5).
                rect = CGRectMake(CGRectGetMidX(source->bounds()) - 0.5, CGRectGetMidY(source->bounds()) - 0.5, 1, 1);
            }
            popover->setSourceRect(rect);
        }
    }
    controller->presentViewController(sharedController(), true);
}

void SWACConcrete_Controller::dismiss() {
    if (UIViewController* presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
}

void SWACConcrete_Controller::viewWillAppear(bool animated) {
    UIAlertController::viewWillAppear(animated);
    if (auto delegate = delegate_.lock()) delegate->concreteControllerWillShow();
}

void SWACConcrete_Controller::viewWillDisappear(bool animated) {
    UIAlertController::viewWillDisappear(animated);
    if (auto delegate = delegate_.lock()) delegate->concreteControllerWillDismiss();
}

void SWACConcrete_Controller::viewDidDisappear(bool animated) {
    UIAlertController::viewDidDisappear(animated);
    // The window goes after this pass: its root controller is still
    // finishing the dismissal that called here.
    if (window_) {
        // Moving window_ empties the member at once, so window() answers null while the queued
        // block keeps the window alive until it hides it.
        dispatch_async(dispatch_get_main_queue(), [window = std::move(window_)] { window->setHidden(true); });
    }
    if (auto delegate = delegate_.lock()) delegate->concreteControllerDidDismiss();
}
