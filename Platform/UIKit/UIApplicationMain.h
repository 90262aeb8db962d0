#pragma once
// The application's entry into its run loop. The delegate class is named by
// its class name, as on the device; classes make themselves known through
// UIApplicationRegisterDelegateClass.
//
// What shows the application and feeds it input is a host above UIKit (a
// window on a display, or the headless script runner): the executable
// installs the factory that chooses one before it calls UIApplicationMain.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIApplicationDelegate.h"

using UIApplicationDelegateFactory = std::function<std::unique_ptr<UIApplicationDelegate>()>;

// Registers a delegate class under its name; answers true so that it can be
// used to initialise a static.
bool UIApplicationRegisterDelegateClass(const std::string& className, UIApplicationDelegateFactory factory);

// The host the application runs in. prepare runs before the delegate is
// launched (the host opens its window, reads its script) and may refuse to
// start with a status; run runs after the launch and the window shown, and
// answers the process's exit status once the application has ended
// (UIApplicationRun below tells it when).
class SWApplicationHost {
public:
    virtual ~SWApplicationHost() = default;
    virtual std::optional<int> prepare() = 0;
    virtual int run() = 0;
};
using SWApplicationHostFactory = std::function<std::unique_ptr<SWApplicationHost>()>;
// Without a factory the application runs on no screen until it ends.
void UIApplicationSetHostFactory(SWApplicationHostFactory factory);

// The running application's end, for its host.
namespace UIApplicationRun {
// Whether the application has ended: it terminated with success, or was
// suspended in the background with nothing left to run.
bool hasEnded();
// Runs the main run loop until the application ends.
void runUntilEnded();
// Runs the main run loop until the application ends or the clock reaches
// the date; answers hasEnded().
bool runUntilEndedOrDate(double limitDate);
}  // namespace UIApplicationRun

// Requests as the home screen sends them to a running application: a URL
// opened by another application (in the delegate's form for the running
// system) and a shortcut item pressed (iOS 9 on, and only one of the items
// the application installed, UIApplication::shortcutItems; ignored
// otherwise). Answer what the delegate answered. Main thread.
bool UIApplicationOpenURLFromOtherApplication(const std::string& url,
                                              const std::optional<std::string>& sourceApplication);
void UIApplicationPerformShortcutItem(const std::string& type);

// The launch options the home screen passes, as the environment of this
// platform carries them: SWEEPORA_LAUNCH_URL, SWEEPORA_LAUNCH_SOURCE_APPLICATION
// and SWEEPORA_LAUNCH_SHORTCUT (empty values count as absent; a shortcut
// type that is not among the application's installed items is dropped, as
// the home screen could not have launched with it).
UIApplicationLaunchOptions UIApplicationLaunchOptionsFromEnvironment();

// Runs the application with the delegate class of that name: the delegate is
// made and launched with the launch options, the key window made visible,
// then the host runs until the application ends. Returns the host's status;
// 1 when no such class exists.
int UIApplicationMain(int argc, char* argv[], const std::string& principalClassName,
                      const std::string& delegateClassName);
