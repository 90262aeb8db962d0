/*
 * Creates the process-wide listener on first request, keeps the keyboard's visibility and end
 * frame from the platform's will-show and will-hide notifications, and reposts each change as
 * SWKeyboardStateNotification.
 */
#include "View/SWKeyboardListener.h"

#include "UIKit/SWKeyboardHost.h"

SWKeyboardListener& SWKeyboardListener::sharedInstance() {
    static SWKeyboardListener* listener = new SWKeyboardListener();
    return *listener;
}

SWKeyboardListener::SWKeyboardListener() {
    auto& center = NSNotificationCenter::defaultCenter();
    // The observers capture this; that holds because the listener is never destroyed.
    willShow_ = center.addObserverForName(UIKeyboardWillShowNotification, nullptr,
                                          [this](const NSNotification& n) { keyboardWillChange(n, true); });
    willHide_ = center.addObserverForName(UIKeyboardWillHideNotification, nullptr,
                                          [this](const NSNotification& n) { keyboardWillChange(n, false); });
}

void SWKeyboardListener::keyboardWillChange(const NSNotification& notification, bool visible) {
    keyboardVisible_ = visible;
    // The end frame is where the keyboard will be once its animation finishes.
    keyboardFrame_ = SWKeyboardFrameFromUserInfo(notification.userInfo(), UIKeyboardFrameEndUserInfoKey);
    NSNotificationCenter::defaultCenter().postNotificationName(SWKeyboardStateNotification, this);
}
