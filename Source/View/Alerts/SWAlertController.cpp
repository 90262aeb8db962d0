/*
 * Implements the alert facade. The constructor picks either the platform's alert controller or the
 * older alert view and sheet, and each public alert call is either checked here and handed on, or
 * forwarded straight to that concrete alert. Showing puts the facade into the class-wide set. The
 * concrete alert then reports will-show, which starts a one-second repeating timer when a timeout
 * is set; each tick counts down, rewrites the placeholder in the message and, at zero, dismisses
 * with the flagged action marked. The did-dismiss report stops the timer, runs the flagged handler
 * and the did-dismiss block, and only then drops the facade from the set.
 */
#include "View/Alerts/SWAlertController.h"

#include <fmt/format.h>

#include "Foundation/NSException.h"
#include "Foundation/NSString.h"
#include "View/Alerts/SWACConcrete_Controller.h"
#include "View/Alerts/SWACConcrete_View.h"

namespace {

// Every breach of a usage rule throws from here as an NSException carrying the reason text.
[[noreturn]] void raise(const char* reason) { throw NSException(NSInternalInconsistencyException, reason); }

bool& forceViewAPIFlag() {
    static bool force = false;
    return force;
}

std::string& placeholderText() {
    // Allocated once and never freed, so it outlives static destruction and can be set from
    // another file's load-time initializer.
    static auto* text = new std::string("<SWAlertControllerCountdown>");
    return *text;
}

}  // namespace

std::shared_ptr<SWAlertController> SWAlertController::alertControllerWithTitle(std::optional<std::string> title,
                                                                               std::optional<std::string> message,
                                                                               UIAlertControllerStyle style) {
    auto facade = std::make_shared<SWAlertController>(Key{}, std::move(title), std::move(message), style);
    // The facade must already be shared at this point, hence the factory; the concrete alert keeps
    // it only as a weak reference.
    facade->concrete_->setACDelegate(facade);
    return facade;
}

SWAlertController::SWAlertController(Key, std::optional<std::string> title, std::optional<std::string> message,
                                     UIAlertControllerStyle style) {
    // The choice is made once per facade: changing forceViewAPI later affects only facades made
    // afterwards.
    if (SWACConcrete_Controller::isSupported() && !forceViewAPI()) {
        concrete_ = SWACConcrete_Controller::make(std::move(title), std::move(message), style);
    } else {
        concrete_ = std::make_shared<SWACConcrete_View>(std::move(title), std::move(message), style);
    }
}

SWAlertController::~SWAlertController() {
    if (auto timer = autoDismissTimer_.lock()) timer->invalidate();
}

void SWAlertController::addAction(const std::shared_ptr<SWAlertAction>& action) {
    if (action->style() == UIAlertActionStyleDestructive) {
        if (hasDestructiveAction_)
            raise("SWAlertController can only have one action with a style of UIAlertActionStyleDestructive.");
        hasDestructiveAction_ = true;
    } else if (action->style() == UIAlertActionStyleCancel) {
        if (hasCancelAction_)
            raise("SWAlertController can only have one action with a style of UIAlertActionStyleCancel.");
        hasCancelAction_ = true;
    }
    if (action->autoDismissFlag()) {
        if (hasAutoDismissAction_)
            raise("SWAlertController can only have one action with the autoDismissFlag property set to YES.");
        hasAutoDismissAction_ = true;
    }
    // actions() counts the actions already added, so with a field and two actions the third one
    // raises.
    if (preferredStyle() == UIAlertControllerStyleAlert && actions().size() > 1 && concrete_->textField())
        raise("SWAlertController can have a maximum of two actions when it has a text field.");
    concrete_->addAction(action);
}

void SWAlertController::showTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configuration) {
    if (preferredStyle() != UIAlertControllerStyleAlert)
        raise("Text field is only supported on an alert with style UIAlertControllerStyleAlert.");
    // The count is checked only once a field exists, that is on a repeat call.
    if (actions().size() > 1 && concrete_->textField())
        raise("SWAlertController can have a maximum of two actions when it has a text field.");
    concrete_->showTextFieldWithConfigurationHandler(std::move(configuration));
}

UITextField* SWAlertController::textField() const {
    if (preferredStyle() != UIAlertControllerStyleAlert)
        raise("Text field is only supported on an alert with style UIAlertControllerStyleAlert.");
    return concrete_->textField();
}

void SWAlertController::show() {
    if (preferredStyle() != UIAlertControllerStyleAlert)
        raise("The 'show' method is only supported on an alert with style UIAlertControllerStyleAlert.");
    showInViewController(nullptr);
}

void SWAlertController::showInViewController(UIViewController* controller) {
    showInViewController(controller, SWAlertControl{});
}

void SWAlertController::showInViewController(UIViewController* controller, const SWAlertControl& control) {
    showInViewController(controller, control, kSWAlertRectNone);
}

void SWAlertController::showInViewController(UIViewController* controller, const SWAlertControl& control,
                                             CGRect rect) {
    if (preferredStyle() == UIAlertControllerStyleActionSheet && !controller)
        raise("A valid view controller is required to display an alert with style UIAlertControllerStyleActionSheet.");
    // The set keeps the facade alive while it is shown; inserting the same facade twice leaves a
    // single entry.
    alertControllers().insert(shared_from_this());
    concrete_->showInViewController(controller, control, rect);
}

void SWAlertController::setAutoDismissTimer(const std::shared_ptr<NSTimer>& timer) {
    auto previous = autoDismissTimer_.lock();
    // Passing the current timer again does not stop it; the facade holds timers only weakly.
    if (previous && previous != timer) previous->invalidate();
    autoDismissTimer_ = timer;
}

// ---- the countdown

void SWAlertController::concreteControllerWillShow() {
    // A timeout of 0 shows the alert without any countdown.
    if (autoDismissTimeout_ != 0) startCountdown();
}

void SWAlertController::startCountdown() {
    std::string text = message().value_or("");
    std::string placeholder = countdownPlaceholder();
    size_t at = text.find(placeholder);
    if (at != std::string::npos) {
        // Kept in UTF-16 units: for "Closing in <countdown>s" the range is {11, 11}, and with 10
        // seconds the message shows "Closing in 10s". Without the placeholder the message stays as
        // it is and the timer still counts.
        placeholderRange_ = {NSString::length(std::string_view(text).substr(0, at)), NSString::length(placeholder)};
        countdownMessageFormat_ = text;
        setMessage(countdownMessage());
    }
    // The timer holds the facade while it counts.
    auto self = shared_from_this();
    setAutoDismissTimer(NSTimer::scheduledTimerWithTimeInterval(1, true, [self](NSTimer&) { self->countdownTick(); }));
}

std::string SWAlertController::countdownMessage() const {
    const std::string& format = *countdownMessageFormat_;
    // Turns the UTF-16 range back into byte offsets, so the text before the placeholder may hold
    // any characters; this is only called once a format has been kept.
    size_t start = NSString::byteOffsetOfPosition(format, placeholderRange_.location);
    size_t end = NSString::byteOffsetOfPosition(format, NSMaxRange(placeholderRange_));
    return format.substr(0, start) + fmt::format("{}", autoDismissTimeout_) + format.substr(end);
}

void SWAlertController::countdownTick() {
    // Run out already: the alert is on its way and counts no further.
    if (autoDismissTimeout_ == 0) return;
    unsigned long old = autoDismissTimeout_;
    autoDismissTimeout_ = old - 1;
    if (countdownMessageFormat_) setMessage(countdownMessage());
    // Counting from 10, the tenth tick shows 0, marks the flagged action to be performed and
    // dismisses the alert.
    if (old == 1) {
        shouldPerformAutoDismissAction_ = true;
        dismiss();
    }
}

void SWAlertController::concreteControllerWillDismiss() {
    if (willDismissBlock_) willDismissBlock_();
}

void SWAlertController::concreteControllerDidDismiss() {
    // The set may hold the last reference.
    auto self = shared_from_this();
    // Stopped here as well, because a dismissal by a tapped button or by dismiss() leaves the
    // timer running.
    if (auto timer = autoDismissTimer_.lock()) timer->invalidate();
    // Only a countdown that has run out performs the flagged action here; a tapped button's
    // handler runs through the concrete alert instead.
    if (shouldPerformAutoDismissAction_) {
        for (const auto& action : actions()) {
            if (action->autoDismissFlag()) {
                action->performHandler();
                break;
            }
        }
    }
    // The did-dismiss block runs after the flagged handler and before the facade leaves the set.
    if (didDismissBlock_) didDismissBlock_();
    alertControllers().erase(self);
}

// ---- class-wide

bool SWAlertController::forceViewAPI() { return forceViewAPIFlag(); }
void SWAlertController::setForceViewAPI(bool force) { forceViewAPIFlag() = force; }

std::string SWAlertController::countdownPlaceholder() { return placeholderText(); }

void SWAlertController::setCountdownPlaceholder(const std::string& placeholder) {
    if (placeholder.empty()) raise("Default countdown placeholder cannot be empty or nil.");
    placeholderText() = placeholder;
}

std::set<std::shared_ptr<SWAlertController>>& SWAlertController::alertControllers() {
    // Never destroyed, so facades still in the set at exit are not released during static
    // destruction.
    static auto* set = new std::set<std::shared_ptr<SWAlertController>>();
    return *set;
}
