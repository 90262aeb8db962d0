#pragma once
// The application's entry into its run loop. The delegate class is named by
// its class name, as on the device; classes make themselves known through
// UIApplicationRegisterDelegateClass.

#include <functional>
#include <memory>
#include <string>

class UIApplicationDelegate;

using UIApplicationDelegateFactory = std::function<std::unique_ptr<UIApplicationDelegate>()>;

// Registers a delegate class under its name; answers true so that it can be
// used to initialise a static.
bool UIApplicationRegisterDelegateClass(const std::string& className, UIApplicationDelegateFactory factory);

// Runs the application with the delegate class of that name. Returns only
// when the application's run loop ends; 1 when no such class exists.
int UIApplicationMain(int argc, char* argv[], const std::string& principalClassName,
                      const std::string& delegateClassName);
