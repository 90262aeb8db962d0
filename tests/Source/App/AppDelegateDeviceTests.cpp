// The application delegate inside a device with the bundle: the launch, the
// once-only URL guard, the long-running task counter with the idle timer,
// going to the background with and without a long-running task (from
// Foundation 1140.11 the preferences daemon's restart keeps the application
// alive until it ends; below, it exits at once; the end of the last task
// there ends it too), and the preference link,
// which must never let the mobile user's files lead root elsewhere.
//
// Going to the background is for good, and the launch starts the ad
// controller's fetch on a worker, so those cases run in a child process of
// their own (a death test) that exits 0 when everything held.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

#include "App/SWAppDelegate.h"
#include "App/SWBuilder.h"
#include "Controller/Other/SWAlertCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "Foundation/SWClock.h"
#include "Foundation/SWSleep.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWCore.h"
#include "Services/SWConfig.h"
#include "Services/SWLocalizationManager.h"
#include "Categories/UIApplication+Close.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "RunLoopPump.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "View/Alerts/SWAlertController.h"

namespace {

const DeviceImage kDevice("/");
const DeviceToolCall kKickstartPrefs = {"launchctl", "kickstart", "-k", "system/com.apple.cfprefsd.xpc.daemon"};

size_t kickstarts() {
    size_t count = 0;
    for (const auto& call : readDeviceToolCalls(kDevice)) count += call == kKickstartPrefs;
    return count;
}

std::string mobileLink() { return std::string(kSWMobilePreferencesFolder) + "/" + kSWBundleIdentifier + ".plist"; }
std::string rootFile() { return std::string(kSWRootPreferencesFolder) + "/" + kSWBundleIdentifier + ".plist"; }

std::string linkTarget(const std::string& path) {
    char buffer[4096];
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

bool iOS8OrLater() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0; }

// A case run in a child process: it reports what went wrong on standard
// error and exits 1, or exits 0. Its end skips the process's exit handlers,
// which would tear down libraries under the ad controller's priority fetch,
// still running on a worker.
struct Child {
    std::string failures;
    void check(bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    }
    [[noreturn]] void finish() {
        if (!failures.empty()) std::fputs(failures.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(failures.empty() ? 0 : 1);
    }
};

void launch() {
    Child c;
    SWAppDelegate delegate;
    UIApplication& application = UIApplication::sharedApplication();
    c.check(!delegate.applicationDidFinishLaunchingWithOptions(application, {}), "a launch without options answered YES");
    c.check(delegate.mainWindow() && delegate.mainWindow() == SWBuilder::shared().window(), "no builder's window");
    if (!delegate.mainWindow()) c.finish();
    c.check(application.keyWindow() == delegate.mainWindow().get(), "the window is not key");
    c.check(!delegate.mainWindow()->isHidden(), "the window is hidden");
    auto tabs = delegate.tabBarController();
    c.check(tabs && delegate.mainWindow()->rootViewController() == tabs, "the tab bar controller is not the root");
    if (!tabs) c.finish();
    c.check(tabs->viewControllers().size() == 3, "not three tabs");
    for (const auto& tab : tabs->viewControllers())
        c.check(dynamic_cast<UINavigationController*>(tab.get()) != nullptr, "a tab is no navigation controller");
    c.check(tabs->selectedIndex() == 1, "Clean is not selected");
    c.check(tabs == SWBuilder::shared().rootViewController(), "the root controller was made twice");

    // The answer only lets a URL or shortcut item through; shortcut items
    // exist from iOS 9 and never in the build for iOS 4 and 5.
    UIApplicationLaunchOptions url;
    url.url = "sweepora://clean";
    c.check(delegate.applicationDidFinishLaunchingWithOptions(application, url), "a launch URL answered NO");
    UIApplicationLaunchOptions shortcut;
    shortcut.shortcutItemType = "com.fernhollow.sweepora.clean";
    c.check(delegate.applicationDidFinishLaunchingWithOptions(application, shortcut) ==
                (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_9_0),
            "a launch shortcut item answered wrongly for the system");
    c.finish();
}

TEST(SWAppDelegateDeathTest, LaunchWithoutOptionsAnswersNoAndShowsTheTabsWithCleanSelected) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(launch(), testing::ExitedWithCode(0), "");
}

TEST(SWAppDelegate, OnlyTheFirstURLRequestReachesTheIntentHandler) {
    SWAppDelegate delegate;
    UIApplication& application = UIApplication::sharedApplication();
    // A clean from another application asks first; the later requests
    // would ask again if they got through.
    EXPECT_TRUE(delegate.applicationOpenURLWithOptions(application, "sweepora://clean", {std::string("com.apple.mobilesafari")}));
    EXPECT_EQ(SWAlertController::alertControllers().size(), 1u);
    EXPECT_FALSE(delegate.applicationOpenURL(application, "sweepora://clean", std::string("com.apple.mobilesafari")));
    EXPECT_FALSE(delegate.applicationHandleOpenURL(application, "sweepora://clean"));
    EXPECT_EQ(SWAlertController::alertControllers().size(), 1u);
    for (const auto& alert : std::vector(SWAlertController::alertControllers().begin(),
                                         SWAlertController::alertControllers().end()))
        alert->dismiss();

    bool answered = false, handled = false;
    delegate.applicationPerformActionForShortcutItem(application, "com.fernhollow.sweepora.clean", [&](bool done) {
        answered = true;
        handled = done;
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(handled);
}

TEST(SWAppDelegate, LongRunningTasksKeepTheIdleTimerOff) {
    SWAppDelegate delegate;
    UIApplication& application = UIApplication::sharedApplication();
    application.setIdleTimerDisabled(false);
    delegate.startLongRunningTask();
    delegate.startLongRunningTask();
    delegate.stopLongRunningTask();
    EXPECT_TRUE(application.isIdleTimerDisabled());
    EXPECT_TRUE(delegate.hasLongRunningTasks());
    delegate.stopLongRunningTask();
    EXPECT_FALSE(application.isIdleTimerDisabled());
    EXPECT_FALSE(delegate.hasLongRunningTasks());
    delegate.stopLongRunningTask();
    EXPECT_FALSE(application.isIdleTimerDisabled());
    EXPECT_EQ(delegate.longRunningTasks(), 0u);
}

TEST(SWAppDelegate, TasksStartedAndStoppedOnManyThreadsLoseNoCount) {
    SWAppDelegate delegate;
    UIApplication& application = UIApplication::sharedApplication();
    delegate.startLongRunningTask();  // held throughout: the timer stays off
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                delegate.startLongRunningTask();
                EXPECT_TRUE(application.isIdleTimerDisabled());
                delegate.stopLongRunningTask();
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(delegate.longRunningTasks(), 1u);
    EXPECT_TRUE(application.isIdleTimerDisabled());
    delegate.stopLongRunningTask();
    EXPECT_FALSE(application.isIdleTimerDisabled());
}

// The background cases.
struct Background : Child {
    SWAppDelegate delegate;
    UIApplication& application = UIApplication::sharedApplication();
    int terminations = 0;

    Background() {
        application.setDelegate(&delegate);
        application.setTerminateWithSuccessHandler([this] { ++terminations; });
        clearDeviceToolCalls(kDevice);
        ::unlink(mobileLink().c_str());
    }
};

void backgroundWithoutTasks() {
    Background b;
    b.application.enterBackground();
    b.check(linkTarget(mobileLink()) == rootFile(), "the mobile preferences file is no link to root's");
    if (iOS8OrLater()) {
        // The daemon's restart holds the application in the background.
        b.check(b.terminations == 0, "ended before the preferences daemon restarted");
        b.check(b.application.backgroundTaskCount() == 1, "no background task while the daemon restarts");
        b.check(SWTest::runMainRunLoopUntil([&] { return b.terminations > 0; }), "never ended after the restart");
        b.check(kickstarts() == 1, "the preferences daemon was not restarted once");
    } else {
        b.check(b.terminations == 1, "did not end at once below iOS 8");
        b.check(kickstarts() == 0, "restarted the preferences daemon below iOS 8");
    }
    b.check(b.terminations == 1, "ended more than once");
    b.finish();
}

// A cleaning run, say, started before the application goes to the
// background or while it is there (the run screen still being presented),
// and ending after the preferences daemon's restart: the application keeps
// running while it lasts and ends when it ends.
void backgroundWithATask(bool startedInBackground) {
    Background b;
    if (!startedInBackground) b.delegate.startLongRunningTask();
    b.application.enterBackground();
    if (startedInBackground) {
        if (!iOS8OrLater()) b.finish();  // ended at once: nothing was running
        b.delegate.startLongRunningTask();
    }
    b.check(b.terminations == 0, "ended while a long-running task ran");
    b.check(b.application.backgroundTaskCount() == 1, "not running in the background");
    if (iOS8OrLater()) {
        b.check(SWTest::runMainRunLoopUntil([&] { return kickstarts() == 1 && b.delegate.longRunningTasks() == 1; }),
                "the preferences daemon's restart never ended");
        SWTest::pumpMainRunLoop();
    }
    b.check(b.terminations == 0, "ended while a long-running task ran");
    b.check(b.application.backgroundTaskCount() == 1, "the background task went");
    // The end of the last task ends the application.
    b.delegate.stopLongRunningTask();
    b.check(SWTest::runMainRunLoopUntil([&] { return b.terminations > 0; }), "kept running after the last task ended");
    b.check(b.terminations == 1, "ended more than once");
    b.finish();
}

TEST(SWAppDelegateDeathTest, GoingToTheBackgroundWithoutATaskEndsAfterTheDaemonRestart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(backgroundWithoutTasks(), testing::ExitedWithCode(0), "");
}

TEST(SWAppDelegateDeathTest, GoingToTheBackgroundWithATaskKeepsRunningUntilItEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool startedInBackground : {false, true}) {
        SCOPED_TRACE(startedInBackground ? "started in the background" : "started before");
        EXPECT_EXIT(backgroundWithATask(startedInBackground), testing::ExitedWithCode(0), "");
    }
}

// A cleaning run in the background, on the manual clock, still going or not
// when the background allowance runs out (the table below). A run that
// reaches its next step while the delegate waits for it stops there (the log
// step never runs), its log says so and root's defaults keep the mark. A run
// whose step is still held in its tool when the wait gives up leaves a log
// that ends with why: the process ends there. A run that ends on its own,
// before the allowance or while the delegate waits, has all its steps, no
// note and no mark.
//
// The delegate's wait goes through the platform's sleep, which the test
// replaces: each call looks at what root's defaults hold on disk and then
// moves the manual clock on, after letting a run that is no longer held
// reach its boundary.
//
// Every run waits in the package step until the test has seen the step's
// call: the log step after it takes the stand-ins' call log with the rest of
// /var/log, so a call not read before then is never seen. The run that ends
// within the allowance goes on once the application is in the background.
const std::string kAptGetHold = std::string(kDeviceToolStateDir) + "/apt-get.hold";

bool aptGetCalled() {
    for (const auto& call : readDeviceToolCalls(kDevice))
        if (!call.empty() && call[0] == "apt-get") return true;
    return false;
}

bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000 && !done(); ++i) {
        SWTest::pumpMainRunLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

bool stoppedRunMarkStored() {
    const auto stored = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    return stored && stored->isDictionary() && stored->objectForKey(kSWStoppedRunKey);
}

// How long the package step's tool is held.
enum class Hold {
    None,            // the run ends before the allowance does
    UntilStopAsked,  // the tool returns once the stop has been asked for
    PastTheWait,     // the tool is still held when the delegate stops waiting
};

struct BackgroundRun {
    const char* name;
    Hold hold;
    bool stepAfter;  // the log step follows the package step
    bool stops;      // the run leaves something out: the mark stays
};

void runInTheBackground(const BackgroundRun& run) {
    SWScopedManualClock clock;
    Background b;
    int suspensions = 0;
    b.application.setBackgroundSuspensionHandler([&] { ++suspensions; });
    SWCore& core = SWBuilder::shared().core();
    SWCleanupSettings& settings = SWBuilder::shared().cleanupSettings();
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(kSWStoppedRunKey);
    settings.setTestMode(true);
    for (const auto& key : settings.allCleanupSteps())
        settings.setCleanupStep(key, key == "DEPENDENCIES" || (run.stepAfter && key == "LOGFILES"));
    defaults.synchronize();
    SWTest::writeFile(kAptGetHold, "");

    int sleeps = 0;
    bool markedWhileWaiting = false;
    SWScopedSleepFunction sleep([&](NSTimeInterval seconds) {
        if (sleeps++ == 0) markedWhileWaiting = stoppedRunMarkStored();
        if (run.hold == Hold::UntilStopAsked)
            for (int i = 0; i < 6000 && core.isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        clock.advance(seconds);
    });

    core.setAnalyze(false);
    b.delegate.startLongRunningTask();
    std::thread worker([&] {
        core.cleanWithSettings(settings);
        b.delegate.stopLongRunningTask();
    });
    // Held until the stop is asked for, the step ends after the request, and
    // the run stops at the next one (or ends, when there is none).
    std::thread release([&] {
        if (run.hold != Hold::UntilStopAsked) return;
        for (int i = 0; i < 6000 && !core.stopRequested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::unlink(kAptGetHold.c_str());
    });
    b.check(pumpUntil([&] { return aptGetCalled(); }), "the package step never ran");
    b.application.enterBackground();
    if (run.hold == Hold::None) {
        ::unlink(kAptGetHold.c_str());
        b.check(pumpUntil([&] { return !core.isRunning() && b.terminations > 0; }), "the run did not end the application");
    } else {
        b.check(pumpUntil([&] { return b.application.backgroundTaskCount() == 1 && b.delegate.longRunningTasks() == 1; }),
                "not running in the background with the run alone");
        b.check(core.isRunning(), "the held run is over");
    }
    clock.advance(kSWBackgroundTimeAllowance + 1);
    b.check(pumpUntil([&] { return b.application.backgroundTaskCount() == 0; }), "the allowance never ran out");
    if (run.hold == Hold::PastTheWait) {
        // The log and the mark as the process leaves them when it ends now,
        // its run still held.
        b.check(pumpUntil([&] { return suspensions > 0; }), "the application was not ended after the wait");
        b.check(core.isRunning(), "the run was not held throughout");
        b.check(sleeps > 0, "the wait for the stop did not go through the platform's sleep");
        b.check(markedWhileWaiting, "root's defaults did not hold the mark during the wait");
        b.check(stoppedRunMarkStored(), "root's defaults do not remember the stopped run");
        const std::string log = SWTest::readFile(SWConfig::logFilePath());
        const std::string held = std::string("\n") + kSWRunHeldLogLine + "\n";
        b.check(log.find(kSWDependenciesTitle) != std::string::npos, "the package step is not in the log");
        b.check(log.ends_with(held), "the log of the held run does not end with why it stopped:\n" + log);
        ::unlink(kAptGetHold.c_str());
    }
    worker.join();
    release.join();
    ::unlink(kAptGetHold.c_str());

    const std::string log = SWTest::readFile(SWConfig::logFilePath());
    const std::string note = kSWRunStoppedLogNote;
    const bool marked = stoppedRunMarkStored();
    b.check(log.find(kSWDependenciesTitle) != std::string::npos, "the package step is not in the log");
    if (run.stops) {
        b.check(core.wasStopped(), "the run was not stopped");
        b.check(log.find(note) != std::string::npos, "the log does not say why the run stopped:\n" + log);
        b.check(log.find(kSWLogFilesTitle) == std::string::npos, "a step ran after the stop:\n" + log);
        b.check(marked, "root's defaults do not remember the stopped run");
        b.check(pumpUntil([&] { return suspensions > 0; }), "the application was not ended after the stop");
    } else {
        b.check(!core.wasStopped(), "a run that ended on its own counts as stopped");
        b.check(log.find(note) == std::string::npos, "a run that ended on its own says it stopped");
        b.check(!run.stepAfter || log.find(kSWLogFilesTitle) != std::string::npos, "the last step did not run:\n" + log);
        b.check(!marked, "a run that ended on its own left the mark");
    }
    b.finish();
}

// The launch after a stopped run tells the user once, in an alert.
void launchAfterAStoppedRun(bool marked) {
    Child c;
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    c.check(defaults.boolForKey(kSWStoppedRunKey) == marked, "the mark is not as the run left it");
    SWAppDelegate delegate;
    delegate.applicationDidFinishLaunchingWithOptions(UIApplication::sharedApplication(), {});
    size_t told = 0;
    for (const auto& alert : SWAlertController::alertControllers())
        told += alert->message() == SWLocalizedString("RUNSTOPPEDMSG");
    c.check(told == (marked ? 1u : 0u), "the launch did not tell of the stopped run as it should");
    auto stored = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    c.check(stored && stored->isDictionary() && !stored->objectForKey(kSWStoppedRunKey), "the mark stayed after the alert");
    c.finish();
}

void expectBackgroundRunsAndTheLaunchAfter(std::initializer_list<BackgroundRun> runs) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const BackgroundRun& run : runs) {
        SCOPED_TRACE(run.name);
        EXPECT_EXIT(runInTheBackground(run), testing::ExitedWithCode(0), "");
        EXPECT_EXIT(launchAfterAStoppedRun(run.stops), testing::ExitedWithCode(0), "");
    }
}

TEST(SWAppDelegateDeathTest, ARunStillGoingWhenTheBackgroundAllowanceEndsStopsAndTheNextLaunchSaysSo) {
    expectBackgroundRunsAndTheLaunchAfter({
        {"reaches its next step while the delegate waits", Hold::UntilStopAsked, true, true},
        {"held in its tool past the wait", Hold::PastTheWait, true, true},
    });
}

TEST(SWAppDelegateDeathTest, ARunThatEndsOnItsOwnLeavesNoNoteAndNoMark) {
    expectBackgroundRunsAndTheLaunchAfter({
        {"ends within the allowance", Hold::None, true, false},
        {"ends with its last step while the delegate waits", Hold::UntilStopAsked, false, false},
    });
}

class PreferenceLink : public ::testing::Test {
protected:
    PreferenceLink() {
        ::mkdir(folder_.c_str(), 0755);
        ::unlink(link_.c_str());
    }
    ~PreferenceLink() override { ::unlink(link_.c_str()); }

    const std::string folder_ = "/var/mobile/Library/Preferences";
    const std::string link_ = folder_ + "/com.example.linktest.plist";
    const std::string target_ = "/var/root/Library/Preferences/com.example.linktest.plist";
};

TEST_F(PreferenceLink, AFileIsReplacedByALinkAndALinkStays) {
    SWTest::writeFile(link_, "<plist/>");
    SWAppDelegate::symlinkPreferenceFile(link_, target_);
    EXPECT_EQ(linkTarget(link_), target_);

    // A link whose target exists stays, whatever it points to.
    ::unlink(link_.c_str());
    ASSERT_EQ(::symlink("/var/mobile/Library/Preferences", link_.c_str()), 0);
    ASSERT_EQ(::lchown(link_.c_str(), 501, 501), 0);
    SWAppDelegate::symlinkPreferenceFile(link_, target_);
    EXPECT_EQ(linkTarget(link_), "/var/mobile/Library/Preferences");

    // A dangling one is replaced; nothing at all gets the link.
    ::unlink(link_.c_str());
    ASSERT_EQ(::symlink("/nowhere", link_.c_str()), 0);
    SWAppDelegate::symlinkPreferenceFile(link_, target_);
    EXPECT_EQ(linkTarget(link_), target_);
    ::unlink(link_.c_str());
    SWAppDelegate::symlinkPreferenceFile(link_, target_);
    EXPECT_EQ(linkTarget(link_), target_);
}

TEST_F(PreferenceLink, AFolderAFIFOAndAMobileLinkedFolderAreLeftAlone) {
    // A folder of the user's at that name, with a file in it.
    ASSERT_EQ(::mkdir(link_.c_str(), 0755), 0);
    SWTest::writeFile(link_ + "/keep", "kept");
    SWAppDelegate::symlinkPreferenceFile(link_, target_);
    EXPECT_EQ(SWTest::readFile(link_ + "/keep"), "kept");
    ::unlink((link_ + "/keep").c_str());
    ::rmdir(link_.c_str());

    // A FIFO: neither opened (nothing blocks) nor removed.
    ASSERT_EQ(::mkfifo(link_.c_str(), 0644), 0);
    SWAppDelegate::symlinkPreferenceFile(link_, target_);
    struct stat st {};
    ASSERT_EQ(::lstat(link_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ::unlink(link_.c_str());

    // The mobile user's link in place of the preferences folder: root does
    // not follow it, so nothing elsewhere is removed or linked.
    SWTest::TemporaryDirectory elsewhere;
    SWTest::writeFile(elsewhere / "com.example.linktest.plist", "theirs");
    const std::string linkedFolder = "/var/mobile/Library/LinkedPreferences";
    ::unlink(linkedFolder.c_str());
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), linkedFolder.c_str()), 0);
    ASSERT_EQ(::lchown(linkedFolder.c_str(), 501, 501), 0);
    SWAppDelegate::symlinkPreferenceFile(linkedFolder + "/com.example.linktest.plist", target_);
    EXPECT_EQ(SWTest::readFile(elsewhere / "com.example.linktest.plist"), "theirs");
    EXPECT_EQ(linkTarget(elsewhere / "com.example.linktest.plist"), "");
    ::unlink(linkedFolder.c_str());
}

}  // namespace
