#include "Services/UIDevice+Actions.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSString.h"
#include "Foundation/SWSleep.h"
#include "Services/SWTask.h"
#include "Services/SWTaskManager.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIApplicationDelegate.h"

namespace {

// Seconds to let the home screen's daemon stop before its processes are
// killed, and between an icon-cache rebuild and the respring.
constexpr NSTimeInterval kBackboardStopWait = 10;
constexpr NSTimeInterval kRebuildToRespringWait = 3;

void prepareToClose() {
    // The command line has no application delegate: nothing to save there.
    if (UIApplicationDelegate* delegate = UIApplication::sharedApplication().delegate()) delegate->prepareToClose();
}

// The platform's lower-case form (ICU's root locale).
std::string lowercase(const std::string& text) {
    std::string result;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

void runQuietly(const std::string& launchPath, const std::vector<std::string>& arguments) {
    SWTask::launchSyncTaskWithLaunchPath(launchPath, arguments, true);
}

// The restart of the preferences daemon that is still running, if any.
std::mutex gPrefDaemonMutex;
std::shared_ptr<SWTask> gPrefDaemonTask;

void forgetPrefDaemonTask(const std::shared_ptr<SWTask>& task) {
    std::lock_guard<std::mutex> guard(gPrefDaemonMutex);
    if (gPrefDaemonTask == task) gPrefDaemonTask.reset();
}

}  // namespace

namespace UIDeviceActions {

void performAction(unsigned long action) {
    switch (action) {
        case SWDeviceActionRespring:
            respring();
            break;
        case SWDeviceActionRebuildUICacheAndRespring:
            rebuildUICacheAndRespring();
            break;
        case SWDeviceActionReboot:
            reboot();
            break;
        default:
            break;
    }
}

void respring() {
    prepareToClose();
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0) {
        if (auto launchctl = SWTask::launchPathForExecutable("launchctl")) {
            runQuietly(*launchctl, {"stop", "com.apple.backboardd"});
            SWSleepForTimeInterval(kBackboardStopWait);
        }
    }
    SWTaskManager::killTasks({"backboardd", "SpringBoard", "sbreload"});
}

void rebuildUICache() {
    auto uicache = SWTask::launchPathForExecutable("uicache");
    if (!uicache) return;

    // Which way of calling it this device's tool understands shows in its help.
    SWTask probe(*uicache, {"-h"});
    probe.setStdOutAction(SWTaskStreamCapture);
    probe.setStdErrAction(SWTaskStreamCapture);
    probe.launchSync();
    std::string help = lowercase(NSString::stringByTrimmingCharactersInSet(
        probe.output().value_or(""), NSCharacterSet::whitespaceAndNewlineCharacterSet()));

    if (help.find("--all") != std::string::npos) {
        runQuietly(*uicache, {"--all"});
    } else if (help.starts_with("cannot open cache file")) {
        // This tool writes the mobile user's cache and must run as that user.
        if (auto su = SWTask::launchPathForExecutable("su")) runQuietly(*su, {"-c", "uicache", "mobile"});
    } else {
        runQuietly(*uicache, {});
    }
}

void rebuildUICacheAndRespring() {
    rebuildUICache();
    SWSleepForTimeInterval(kRebuildToRespringWait);
    respring();
}

void reboot() {
    prepareToClose();
    if (auto tool = SWTask::launchPathForExecutable("reboot")) runQuietly(*tool, {});
}

bool prefDaemonReloadIsNecessary() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0; }

void reloadPrefDaemonWithCompletion(std::function<void()> completion) {
    if (!prefDaemonReloadIsNecessary()) return;

    auto launchctl = SWTask::launchPathForExecutable("launchctl");
    std::shared_ptr<SWTask> task;
    {
        std::lock_guard<std::mutex> guard(gPrefDaemonMutex);
        if (launchctl && !gPrefDaemonTask) {
            task = std::make_shared<SWTask>(
                *launchctl, std::vector<std::string>{"kickstart", "-k", "system/com.apple.cfprefsd.xpc.daemon"});
            task->setStdOutAction(SWTaskStreamDiscard);
            task->setStdErrAction(SWTaskStreamDiscard);
            gPrefDaemonTask = task;
        }
    }
    if (!task) {
        if (completion) completion();
        return;
    }

    auto finished = [task, completion] {
        if (completion) completion();
        forgetPrefDaemonTask(task);
    };
    if (!task->launchAsyncWithCompletion(finished, true)) {
        // The tool could not be started: no completion would ever come, and a
        // kept task would turn every later request away. Forget it and still
        // report the end, on the main queue like a finished restart.
        forgetPrefDaemonTask(task);
        dispatch_async(dispatch_get_main_queue(), [completion] {
            if (completion) completion();
        });
    }
}

}  // namespace UIDeviceActions
