/*
 * Drives the older alert view or action sheet for the facade, passing itself as the control's
 * delegate. control() makes one of the two lazily, as style_ decides. Title and message are kept
 * in fields and pushed to whichever control exists. showInViewController first builds the buttons
 * from privateActions_ into buttonActions_, and that order maps the clicked index back to an
 * action in didDismiss. The delegate callbacks pass will-show, will-dismiss and did-dismiss on to
 * the weakly held facade delegate.
 */
#include "View/Alerts/SWACConcrete_View.h"

#include <algorithm>

#include "UIKit/UIDevice.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UIToolbar.h"
#include "UIKit/UIViewController.h"

SWACConcrete_View::~SWACConcrete_View() {
    // Clears the controls' delegate so that a control outliving this object never calls back into
    // it.
    if (alertView_) alertView_->setDelegate(nullptr);
    if (actionSheet_) actionSheet_->setDelegate(nullptr);
}

SWOlderAlert& SWACConcrete_View::control() {
    if (style_ == UIAlertControllerStyleAlert) {
        // Made with empty texts; refreshTexts fills them in once the control exists.
        if (!alertView_) alertView_ = std::make_shared<UIAlertView>("", "", this, std::nullopt);
        return *alertView_;
    }
    if (!actionSheet_) {
        actionSheet_ = std::make_shared<UIActionSheet>("", this, std::nullopt, std::nullopt);
        actionSheet_->setActionSheetStyle(UIActionSheetStyleBlackTranslucent);
    }
    return *actionSheet_;
}

void SWACConcrete_View::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    refreshTexts();
}

void SWACConcrete_View::setMessage(std::optional<std::string> message) {
    message_ = std::move(message);
    refreshTexts();
}

void SWACConcrete_View::refreshTexts() {
    if (alertView_) {
        alertView_->setTitle(title_.value_or(""));
        alertView_->setMessage(message_.value_or(""));
    } else if (actionSheet_) {
        // A sheet has no message line: the message goes under the title.
        std::string text = title_.value_or("");
        // A title of "Delete" and a message of "Sure?" give the sheet the title "Delete\n\nSure?".
        if (message_) text += "\n\n" + *message_;
        actionSheet_->setTitle(text);
    }
}

void SWACConcrete_View::configureControl() {
    SWOlderAlert& shown = control();
    buttonActions_ = privateActions_;
    long cancelIndex = -1;
    // Only the first cancel action gets the cancel role.
    auto cancel = std::find_if(buttonActions_.begin(), buttonActions_.end(),
                               [](const auto& action) { return action->style() == UIAlertActionStyleCancel; });
    if (cancel != buttonActions_.end()) {
        auto action = *cancel;
        buttonActions_.erase(cancel);
        // The cancel button goes first only in an alert of one or two actions, otherwise last. For
        // an alert [OK, Cancel] the order becomes [Cancel, OK] with index 0; for a sheet [Cancel,
        // Delete, Share] it becomes [Delete, Share, Cancel] with index 2.
        bool first = style_ == UIAlertControllerStyleAlert && privateActions_.size() <= 2;
        if (first) {
            buttonActions_.insert(buttonActions_.begin(), action);
            cancelIndex = 0;
        } else {
            buttonActions_.push_back(action);
            cancelIndex = static_cast<long>(buttonActions_.size()) - 1;
        }
    }
    for (const auto& action : buttonActions_) shown.addButtonWithTitle(action->title());
    if (cancelIndex >= 0) shown.setCancelButtonIndex(cancelIndex);
    if (actionSheet_) {
        // Only the first destructive action is marked, at its index after the cancel button has
        // moved.
        auto destructive = std::find_if(buttonActions_.begin(), buttonActions_.end(), [](const auto& action) {
            return action->style() == UIAlertActionStyleDestructive;
        });
        if (destructive != buttonActions_.end())
            actionSheet_->setDestructiveButtonIndex(static_cast<long>(destructive - buttonActions_.begin()));
    }
    refreshTexts();
}

void SWACConcrete_View::showTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configuration) {
    if (!textField_) {
        auto& alert = static_cast<UIAlertView&>(control());
        // Where alert view styles exist, the plain-input style supplies field 0; otherwise a field
        // is added with empty text.
        if (UIAlertView::respondsToSetAlertViewStyle()) {
            alert.setAlertViewStyle(UIAlertViewStylePlainTextInput);
            textField_ = alert.textFieldAtIndex(0);
        } else {
            textField_ = alert.addTextFieldWithValue("", "");
        }
    }
    // The configuration runs on every call, not only when the field is first made.
    if (configuration && textField_) configuration(*textField_);
}

void SWACConcrete_View::showInViewController(UIViewController* controller, const SWAlertControl& control,
                                             CGRect rect) {
    configureControl();
    // An alert view shows by itself; control and rect matter only to a sheet.
    if (alertView_) {
        alertView_->show();
        return;
    }
    bool phone = UIDevice::currentDevice().userInterfaceIdiom() != UIUserInterfaceIdiomPad;
    if (auto* item = std::get_if<std::shared_ptr<UIBarButtonItem>>(&control)) {
        actionSheet_->showFromBarButtonItem(item->get(), true);
        return;
    }
    UIView* view = std::holds_alternative<UIView*>(control) ? std::get<UIView*>(control) : nullptr;
    // Only on a phone does a tab bar or toolbar given as the control anchor the sheet; on a pad it
    // is treated as a plain view.
    if (phone) {
        if (auto* tabBar = dynamic_cast<UITabBar*>(view)) return actionSheet_->showFromTabBar(tabBar);
        if (auto* toolbar = dynamic_cast<UIToolbar*>(view)) return actionSheet_->showFromToolbar(toolbar);
    }
    if (!view && controller) view = controller->view().get();
    if (phone) {
        actionSheet_->showInView(view);
    } else {
        // With no rect, the sheet points at a 1×1 square centred in the view, as the controller
        // kind does.
        if (SWAlertRectIsNone(rect) && view) {
            rect = CGRectMake(CGRectGetMidX(view->bounds()) - 0.5, CGRectGetMidY(view->bounds()) - 0.5, 1, 1);
        }
        actionSheet_->showFromRect(rect, view, true);
    }
}

void SWACConcrete_View::dismiss() {
    // An index of -1 matches no button, so didDismiss performs no handler for it.
    if (alertView_ || actionSheet_) control().dismissWithClickedButtonIndex(-1, true);
}

void SWACConcrete_View::willShow() {
    if (auto delegate = delegate_.lock()) delegate->concreteControllerWillShow();
}

void SWACConcrete_View::willDismiss() {
    if (auto delegate = delegate_.lock()) delegate->concreteControllerWillDismiss();
}

void SWACConcrete_View::didDismiss(long buttonIndex) {
    // The facade may let go of this object when told.
    auto self = shared_from_this();
    // The index counts buttons in buttonActions_ order, after the cancel button has moved.
    if (buttonIndex >= 0 && buttonIndex < static_cast<long>(buttonActions_.size()))
        buttonActions_[static_cast<size_t>(buttonIndex)]->performHandler();
    if (auto delegate = delegate_.lock()) delegate->concreteControllerDidDismiss();
}
