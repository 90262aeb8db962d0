#include "UIKit/UIApplication.h"

UIApplication& UIApplication::sharedApplication() {
    static auto* application = new UIApplication();
    return *application;
}
