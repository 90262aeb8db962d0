#include "UIKit/UIApplicationMain.h"

#include <cstdio>
#include <map>
#include <mutex>

#include <fmt/format.h>

namespace {

std::map<std::string, UIApplicationDelegateFactory>& delegateClasses() {
    static auto* classes = new std::map<std::string, UIApplicationDelegateFactory>();
    return *classes;
}

}  // namespace

bool UIApplicationRegisterDelegateClass(const std::string& className, UIApplicationDelegateFactory factory) {
    delegateClasses()[className] = std::move(factory);
    return true;
}

int UIApplicationMain(int argc, char* argv[], const std::string& principalClassName,
                      const std::string& delegateClassName) {
    auto it = delegateClasses().find(delegateClassName);
    if (it == delegateClasses().end()) {
        std::string text = fmt::format("The touch application is not part of this build ({} is missing).\n",
                                       delegateClassName);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 1;
    }
    // The application object and its run loop join here with the touch
    // interface.
    return 1;
}
