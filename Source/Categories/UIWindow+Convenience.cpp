#include "Categories/UIWindow+Convenience.h"

#include "UIKit/UIApplication.h"

namespace UIWindowConvenience {

UIWindow* topWindow() {
    auto windows = UIApplication::sharedApplication().windows();
    return windows.empty() ? nullptr : windows.front();
}

}  // namespace UIWindowConvenience
