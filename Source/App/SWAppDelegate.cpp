#include "App/SWAppDelegate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "App/SWBuilder.h"
#include "App/SWIntentHandler.h"
#include "Categories/UIApplication+Close.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "Product/SWBuildProfile.h"
#include "Foundation/SWClock.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWSafePath.h"
#include "Foundation/SWSleep.h"
#include "Services/UIDevice+Actions.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIApplicationMain.h"
#include "UIKit/UIWindow.h"
#include "Controller/Other/SWAlertCenter.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "Model/SWCore.h"
#include "Services/SWLogger.h"
#include "View/Theming/SWThemingEngine.h"

namespace {

const bool kRegistered =
    UIApplicationRegisterDelegateClass("SWAppDelegate", [] { return std::make_unique<SWAppDelegate>(); });

// How long the end of the background allowance waits for a cleaning run to
// stop at its next item or step, and how often it looks.
constexpr NSTimeInterval kStopWait = 3;
constexpr NSTimeInterval kStopLook = 0.01;

// The build for iOS 4 and 5 has no home-screen shortcut items at all.
bool buildHasShortcutItems() { return !SWCurrentBuildProfile().endsBefore(kSWFoundationVersion_iOS_6_0); }

}  // namespace

SWAppDelegate* SWCurrentAppDelegate() {
    return dynamic_cast<SWAppDelegate*>(UIApplication::sharedApplication().delegate());
}

SWAppDelegate::SWAppDelegate() { (void)kRegistered; }

SWAppDelegate::~SWAppDelegate() = default;

SWBuilder& SWAppDelegate::builder() const { return SWBuilder::shared(); }

SWIntentHandler& SWAppDelegate::intentHandler() const { return builder().intentHandler(); }

std::shared_ptr<SWTabBarController> SWAppDelegate::tabBarController() const { return builder().rootViewController(); }

SWThemingEngine& SWAppDelegate::themingEngine() const { return builder().themingEngine(); }

bool SWAppDelegate::applicationDidFinishLaunchingWithOptions(UIApplication&, const UIApplicationLaunchOptions& options) {
    mainWindow_ = builder().window();
    themingEngine().applyCurrentTheme();
    mainWindow_->setRootViewController(tabBarController());
    mainWindow_->makeKeyAndVisible();
    intentHandler().performLaunchChecks();
    bool shortcutItems = buildHasShortcutItems() && intentHandler().shortcutItemsAvailable();
    if (shortcutItems) intentHandler().refreshShortcutItems();
    // A URL or shortcut item given at launch arrives afterwards through the
    // callbacks below; the answer only lets it through.
    return options.url.has_value() || (shortcutItems && options.shortcutItemType.has_value());
}

void SWAppDelegate::applicationDidEnterBackground(UIApplication&) {
    prepareToClose();
    closeIfNecessary();
}

bool SWAppDelegate::applicationHandleOpenURL(UIApplication&, const std::string& url) {
    return applicationOpenURLSourceApplication(url, std::nullopt);
}

bool SWAppDelegate::applicationOpenURL(UIApplication&, const std::string& url,
                                       const std::optional<std::string>& sourceApplication) {
    return applicationOpenURLSourceApplication(url, sourceApplication);
}

bool SWAppDelegate::applicationOpenURLWithOptions(UIApplication&, const std::string& url,
                                                  const UIApplicationOpenURLOptions& options) {
    return applicationOpenURLSourceApplication(url, options.sourceApplication);
}

void SWAppDelegate::applicationPerformActionForShortcutItem(UIApplication& application, const std::string& type,
                                                            const std::function<void(bool)>& completion) {
    if (!buildHasShortcutItems()) {
        UIApplicationDelegate::applicationPerformActionForShortcutItem(application, type, completion);
        return;
    }
    intentHandler().handleShortcutItemWithType(type);
    if (completion) completion(true);
}

bool SWAppDelegate::applicationOpenURLSourceApplication(const std::string& url,
                                                        const std::optional<std::string>& sourceApplication) {
    // The process ends whenever the application goes to the background, so
    // each visit from another application normally starts a new process;
    // a second request in the same one is refused.
    if (urlHandled_) return false;
    urlHandled_ = true;
    intentHandler().handleURL(url, sourceApplication);
    return true;
}

void SWAppDelegate::startLongRunningTask() {
    std::lock_guard<std::mutex> guard(taskMutex_);
    ++longRunningTasks_;
    UIApplication::sharedApplication().setIdleTimerDisabled(true);
}

void SWAppDelegate::stopLongRunningTask() {
    {
        std::lock_guard<std::mutex> guard(taskMutex_);
        if (longRunningTasks_ == 0) return;
        if (--longRunningTasks_ != 0) return;
        UIApplication::sharedApplication().setIdleTimerDisabled(false);
    }
    // The last task ended: in the background nothing holds the application
    // any longer. Tasks end on any thread; the look is the main queue's (on
    // the running application's delegate), and a task started meanwhile
    // keeps the application running.
    dispatch_async(dispatch_get_main_queue(), [] {
        SWAppDelegate* delegate = SWCurrentAppDelegate();
        if (delegate && UIApplication::sharedApplication().applicationState() == UIApplicationStateBackground)
            delegate->closeIfNecessary();
    });
}

bool SWAppDelegate::hasLongRunningTasks() const {
    std::lock_guard<std::mutex> guard(taskMutex_);
    return longRunningTasks_ > 0;
}

size_t SWAppDelegate::longRunningTasks() const {
    std::lock_guard<std::mutex> guard(taskMutex_);
    return longRunningTasks_;
}

void SWAppDelegate::prepareToClose() {
    symlinkPreferenceFile();
    NSUserDefaults::standardUserDefaults().synchronize();
    if (!UIDeviceActions::prefDaemonReloadIsNecessary()) return;
    startLongRunningTask();
    UIDeviceActions::reloadPrefDaemonWithCompletion([this] { stopLongRunningTask(); });
}

void SWAppDelegate::closeIfNecessary() {
    UIApplication& application = UIApplication::sharedApplication();
    if (hasLongRunningTasks())
        UIApplicationClose::runInBackground(application, true, [] {
            if (SWAppDelegate* delegate = SWCurrentAppDelegate()) delegate->backgroundTimeExpired();
        });
    else
        UIApplicationClose::exit(application);
}

void SWAppDelegate::backgroundTimeExpired() {
    SWCore& core = builder().core();
    if (!core.isRunning()) return;
    core.requestStop(kSWRunStoppedLogNote);
    // The mark goes first: the system may end the process during the wait.
    NSUserDefaults& defaults = builder().defaults();
    defaults.setBool(true, kSWStoppedRunKey);
    defaults.synchronize();
    // The run reaches its next item or step in moments, and then writes its
    // log with the note; a step held in an outside tool may not, and the
    // system does not wait long.
    const std::shared_ptr<SWClock> clock = SWClock::current();
    const int64_t deadline = clock->nanoseconds() + SWNanosecondsFromInterval(kStopWait);
    while (core.isRunning() && clock->nanoseconds() < deadline) SWSleepForTimeInterval(kStopLook);
    if (core.isRunning()) {
        // The process ends with the run where it is, and its log would stop
        // at the step's heading or its last item: it says why there. The
        // file logger writes each text whole under its lock, so this line
        // and the run's own writes, should it wake, never mix.
        SWLogger::file().log(std::string("\n") + kSWRunHeldLogLine + "\n");
        return;
    }
    if (core.wasStopped()) return;
    // It ended meanwhile with nothing left out: there is nothing to tell.
    defaults.removeObjectForKey(kSWStoppedRunKey);
    defaults.synchronize();
}

void SWAppDelegate::symlinkPreferenceFile() {
    std::optional<std::string> identifier = NSBundle::mainBundle().bundleIdentifier();
    if (!identifier || identifier->empty() || identifier->find('/') != std::string::npos || *identifier == "..") return;
    symlinkPreferenceFile(std::string(kSWMobilePreferencesFolder) + "/" + *identifier + ".plist",
                          std::string(kSWRootPreferencesFolder) + "/" + *identifier + ".plist");
}

void SWAppDelegate::symlinkPreferenceFile(const std::string& linkPath, const std::string& targetPath) {
    // The mobile user owns the folder and everything in it: it is reached
    // through root's links only, and what stands at the name is looked at
    // without following it.
    std::string name;
    SWFileDescriptor folder = SWSafePath::openParent(linkPath, name);
    if (!folder) return;
    struct stat item {};
    if (fstatat(folder.get(), name.c_str(), &item, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(item.st_mode)) {
            // A link whose target exists stays, whatever it points to (the
            // look is a stat; nothing is opened through it).
            struct stat target {};
            if (fstatat(folder.get(), name.c_str(), &target, 0) == 0) return;
        } else if (!S_ISREG(item.st_mode)) {
            // A folder, a FIFO, a socket or a device is none of ours to remove.
            return;
        }
        // unlinkat without AT_REMOVEDIR never removes a folder swapped in
        // meanwhile.
        if (unlinkat(folder.get(), name.c_str(), 0) != 0) return;
    } else if (errno != ENOENT) {
        return;
    }
    // Whatever appeared in the meantime makes this fail, and stays.
    (void)symlinkat(targetPath.c_str(), folder.get(), name.c_str());
}
