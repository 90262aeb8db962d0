#pragma once
// The touch application's delegate: it sets up the window from the
// composition root at launch, hands URL requests and home-screen shortcut
// items to the intent handler, counts long-running tasks (so that the
// application is not ended and the screen does not dim while one runs), and
// ends the process whenever the application goes to the background: at
// once, or, while long-running tasks remain, after they have let it.
//
// Registered with the platform as "SWAppDelegate". Main thread, except the
// task counter, which any thread may change.

#include "Services/SWLongRunningTasks.h"
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "UIKit/UIApplicationDelegate.h"

// What the run's log says of a run that the end of the background allowance
// cut short: fixed English, as the log's other texts are (its title, the
// steps' titles, the summary). The note ends the summary of a run that
// stopped at its next item or step; the line ends the log of one still held
// in a step when the process ends.
inline constexpr const char* kSWRunStoppedLogNote =
    "Stopped before the end: the time the system gives an application in the background ran out. The items below "
    "were done; the rest of the run was left out.";
inline constexpr const char* kSWRunHeldLogLine =
    "Stopped here: the time the system gives an application in the background ran out while the step above was "
    "still at work. The items above were done, that step perhaps only in part; the rest of the run was left out.";

class SWBuilder;
class SWIntentHandler;
class SWThemingEngine;
class SWTabBarController;
class UIWindow;

class SWAppDelegate : public UIApplicationDelegate, public SWLongRunningTasks {
public:
    SWAppDelegate();
    ~SWAppDelegate() override;

    // The builder's window, set at launch.
    const std::shared_ptr<UIWindow>& mainWindow() const { return mainWindow_; }

    // Asked of the builder on every call.
    SWBuilder& builder() const;
    SWIntentHandler& intentHandler() const;
    std::shared_ptr<SWTabBarController> tabBarController() const;
    SWThemingEngine& themingEngine() const;

    // ---- the platform's callbacks
    // Takes the window, applies the theme, shows the root tab bar
    // controller, runs the launch checks; answers whether the options hold
    // a URL (or, where shortcut items exist, a shortcut item).
    bool applicationDidFinishLaunchingWithOptions(UIApplication& application,
                                                  const UIApplicationLaunchOptions& options) override;
    // prepareToClose, then closeIfNecessary.
    void applicationDidEnterBackground(UIApplication& application) override;
    bool applicationHandleOpenURL(UIApplication& application, const std::string& url) override;
    bool applicationOpenURL(UIApplication& application, const std::string& url,
                            const std::optional<std::string>& sourceApplication) override;
    bool applicationOpenURLWithOptions(UIApplication& application, const std::string& url,
                                       const UIApplicationOpenURLOptions& options) override;
    void applicationPerformActionForShortcutItem(UIApplication& application, const std::string& type,
                                                 const std::function<void(bool)>& completion) override;

    // Only the first URL request of the process reaches the intent handler
    // (answered YES); every later one is refused (NO) without a word.
    bool applicationOpenURLSourceApplication(const std::string& url, const std::optional<std::string>& sourceApplication);

    // ---- long-running tasks: a counter under the delegate's lock; while it
    // is above 0 the idle timer is off. A stop without a start changes
    // nothing. When the last task stops (the daemon's restart below or any
    // other) while the application is in the background, closeIfNecessary
    // runs on the main queue.
    void startLongRunningTask() override;
    void stopLongRunningTask() override;
    bool hasLongRunningTasks() const;
    size_t longRunningTasks() const;

    // ---- closing
    // Links the mobile user's preferences file to root's, synchronises the
    // defaults and, where the preferences daemon caches what it read
    // (Foundation 1140.11 on), restarts it as a long-running task; when the
    // restart ends while the application is in the background,
    // closeIfNecessary runs again.
    void prepareToClose() override;
    // With long-running tasks, keeps the application running in the
    // background; without, ends it.
    void closeIfNecessary();
    // The system's allowance for running in the background is spent and the
    // application ends once this returns: a cleaning run still going is
    // stopped at its next item or step (its log says why), and root's
    // defaults remember it, so that the next launch tells the user
    // (SWAlertCenter::checkStoppedRunAndShowAlert). The mark is stored
    // before the wait for the run; a run that does not reach a boundary in
    // the wait (a step held in an outside tool) is left where it is, with
    // the reason at the end of its log. A run that ends meanwhile on its own
    // leaves no mark. Main thread; the wait is on the platform's clock.
    void backgroundTimeExpired();
    // Makes the mobile user's preferences file of the application a link to
    // root's, unless a link stands there already whose target exists. The
    // folder is reached through no link but root's; only a regular file or a
    // link (a dangling one) is replaced, never a folder or anything else.
    // Errors leave the files as they were.
    void symlinkPreferenceFile();
    static void symlinkPreferenceFile(const std::string& linkPath, const std::string& targetPath);

private:
    std::shared_ptr<UIWindow> mainWindow_;
    mutable std::mutex taskMutex_;
    size_t longRunningTasks_ = 0;
    bool urlHandled_ = false;
};

// The running application's delegate when it is an SWAppDelegate; nullptr
// otherwise (the command line has none).
SWAppDelegate* SWCurrentAppDelegate();
