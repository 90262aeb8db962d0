// SWKeyboardListener(SWKeyboardListenerLoad): the listener is made when the
// program loads, before the system's code runs, so no keyboard that comes
// up before the first screen asks for it goes unseen.
#include "View/SWKeyboardListener.h"

namespace {

[[maybe_unused]] const bool kKeyboardListenerLoaded = [] {
    SWKeyboardListener::sharedInstance();
    return true;
}();

}  // namespace
