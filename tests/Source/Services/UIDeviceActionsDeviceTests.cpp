// The device actions inside a device: the tools they run, read back from the
// stand-ins' log, in order with the waits, the delegate's preparation and
// the killing of the home screen's processes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWSleep.h"
#include "MissingTool.h"
#include "NamedProcess.h"
#include "RunLoopPump.h"
#include "Services/UIDevice+Actions.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIApplicationDelegate.h"

namespace {

using Calls = std::vector<DeviceToolCall>;
using SWTest::NamedProcess;

// A device image rooted at "/", so the paths it writes and the tool-call log it reads are the
// running device's own; every test below clears, reads and steers the tools through it.
const DeviceImage kDevice("/");

// Joins a file name onto kDeviceToolStateDir, e.g. statePath("uicache.out") gives that directory
// plus "/uicache.out". The files placed there ("launchctl.hold", "launchctl.status",
// "uicache.out", "uicache.status") change how the logged tools behave in the tests below.
std::string statePath(const std::string& file) { return std::string(kDeviceToolStateDir) + "/" + file; }

// Each expected call is the tool name followed by its arguments, compared whole against the
// entries of the tool-call log.
const DeviceToolCall kStopBackboard = {"launchctl", "stop", "com.apple.backboardd"};
const DeviceToolCall kKickstartPrefs = {"launchctl", "kickstart", "-k", "system/com.apple.cfprefsd.xpc.daemon"};
const DeviceToolCall kProbe = {"uicache", "-h"};
const DeviceToolCall kRebuildAll = {"uicache", "--all"};
const DeviceToolCall kRebuildPlain = {"uicache"};
// uicache run through su as the mobile user; expected when the help text begins with the
// cache-file error and does not mention --all.
const DeviceToolCall kRebuildAsMobile = {"su", "-c", "uicache", "mobile"};

// What happened, in order: "prepareToClose", "wait <seconds>", and how many
// tool calls had been logged at that moment.
struct Event {
    std::string what;
    // The size of the tool-call log when the event was recorded. For example, {"wait 10", 1, true}
    // means the backboardd stop had already been logged.
    size_t callsBefore;
    // Whether SpringBoard was still alive at that moment, so a test can tell the kill came after
    // the event; it is false whenever startHomeScreen was not called.
    bool homeScreenRunning;
    // The defaulted comparison makes EXPECT_EQ on event vectors compare all three fields.
    bool operator==(const Event&) const = default;
};

// Lets gtest print mismatched events field by field instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Event& event) {
    return out << "{" << event.what << ", " << event.callsBefore << ", " << event.homeScreenRunning << "}";
}

// Turns the application's prepareToClose into a named event, so the event list shows when an
// action prepared the app relative to its tool calls and waits.
class RecordingDelegate : public UIApplicationDelegate {
public:
    explicit RecordingDelegate(std::function<void(const std::string&)> record) : record_(std::move(record)) {}
    void prepareToClose() override { record_("prepareToClose"); }

private:
    std::function<void(const std::string&)> record_;
};

using SWTest::MissingTool;

// A device tool whose file is there but cannot be started.
class UnstartableTool : public MissingTool {
public:
    explicit UnstartableTool(const std::string& name) : MissingTool(name) {
        // An executable script whose interpreter line points to a path that does not exist, so the
        // file is present at the tool's path but exec fails.
        NSFileManager::writeAtomically(path_, "#!/nonexistent/interpreter\n", 0755);
    }
};

class DeviceActions : public ::testing::Test {
protected:
    void SetUp() override {
        // Asserting in SetUp ends the test before any tool runs or any process is killed outside a
        // device.
        ASSERT_TRUE(SWTest::insideDevice()) << "runs device tools and kills processes: only inside a device";
        // Removes the state files left by earlier tests, so each test starts with the tools'
        // default behaviour. An unlink of an absent file just fails quietly.
        for (const char* file : {"launchctl.hold", "launchctl.status", "uicache.out", "uicache.status"})
            unlink(statePath(file).c_str());
        // Empties the log so calls() shows only this test's calls.
        clearDeviceToolCalls(kDevice);
        // The delegate is installed per test and removed in TearDown, because delegate_ is
        // destroyed with the fixture.
        UIApplication::sharedApplication().setDelegate(&delegate_);
    }

    void TearDown() override {
        UIApplication::sharedApplication().setDelegate(nullptr);
        // -1 returns the version number to the device's own.
        SWSetFoundationVersionNumberForTesting(-1);
    }

    // Reads the whole log again on every call, so record() pays one log read per event.
    Calls calls() const { return readDeviceToolCalls(kDevice); }

    void record(const std::string& what) {
        // The home-screen check short-circuits when startHomeScreen was never called, leaving the
        // optional empty.
        events_.push_back({what, calls().size(), springBoard_ && springBoard_->running()});
    }

    // Starts the processes a respring must kill, and one it must leave alone.
    void startHomeScreen() {
        // Each emplace starts a process of that name. Tests that never call this start none.
        springBoard_.emplace("SpringBoard");
        backboard_.emplace("backboardd");
        sbreload_.emplace("sbreload");
        // Its name begins with "SpringBoard". Because expectHomeScreenKilled requires it to keep
        // running, the kill must match whole process names.
        bystander_.emplace("SpringBoardHelp");
    }

    void expectHomeScreenKilled() {
        // Dereferences the optionals, so this must only follow startHomeScreen.
        EXPECT_EQ(springBoard_->endingSignal(), SIGKILL);
        EXPECT_EQ(backboard_->endingSignal(), SIGKILL);
        EXPECT_EQ(sbreload_->endingSignal(), SIGKILL);
        EXPECT_TRUE(bystander_->running());
    }

    std::vector<Event> events_;
    // Declared after events_, which members initialise in declaration order, so the vector exists
    // before any recording can reach it.
    RecordingDelegate delegate_{[this](const std::string& what) { record(what); }};
    // For the fixture's lifetime, each wait requested through the sleep function is recorded as
    // "wait N", with N truncated to whole seconds.
    SWScopedSleepFunction sleep_{[this](NSTimeInterval seconds) { record("wait " + std::to_string(int(seconds))); }};
    std::optional<NamedProcess> springBoard_, backboard_, sbreload_, bystander_;
};

TEST_F(DeviceActions, RespringStopsBackboardWaitsAndKillsTheHomeScreen) {
    startHomeScreen();
    UIDeviceActions::respring();
    // A plain respring logs only the backboardd stop.
    EXPECT_EQ(calls(), Calls{kStopBackboard});
    // Prepared before any tool ran; the wait follows the stop and comes
    // before the kill.
    EXPECT_EQ(events_, (std::vector<Event>{{"prepareToClose", 0, true}, {"wait 10", 1, true}}));
    expectHomeScreenKilled();
}

TEST_F(DeviceActions, RespringWithoutTheStopOnOldSystemsOrWithoutLaunchctl) {
    {
        SCOPED_TRACE("iOS 5");
        // On the iOS 5 version number there is no stop and no wait. The delegate is still prepared
        // and the home screen still killed.
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_5_0);
        startHomeScreen();
        UIDeviceActions::respring();
        EXPECT_EQ(calls(), Calls{});
        EXPECT_EQ(events_, (std::vector<Event>{{"prepareToClose", 0, true}}));
        expectHomeScreenKilled();
    }
    {
        SCOPED_TRACE("no launchctl, no delegate");
        SWSetFoundationVersionNumberForTesting(-1);
        // Without a delegate nothing is prepared. With launchctl absent there is neither a stop
        // nor the wait that follows it, yet the processes are still killed.
        UIApplication::sharedApplication().setDelegate(nullptr);
        // Cleared because the first block's events are still in the list.
        events_.clear();
        // The tool is absent only until the block ends.
        MissingTool missing("launchctl");
        startHomeScreen();
        UIDeviceActions::respring();
        EXPECT_EQ(calls(), Calls{});
        EXPECT_EQ(events_, std::vector<Event>{});
        expectHomeScreenKilled();
    }
}

TEST_F(DeviceActions, RebuildingTheIconCacheFollowsTheToolsHelp) {
    const struct {
        std::optional<std::string> help;  // nullopt: the stand-in's own usage text
        Calls expected;
    } cases[] = {
        {std::nullopt, {kProbe, kRebuildAll}},
        {"USAGE: UICACHE [-A|--ALL]\n", {kProbe, kRebuildAll}},
        {"Cannot open cache file; try --All\n", {kProbe, kRebuildAll}},
        {" \n\tCannot open cache file /var/mobile/Library/Caches/x.plist\n", {kProbe, kRebuildAsMobile}},
        {"cannot open cache file", {kProbe, kRebuildAsMobile}},
        {"error: cannot open cache file", {kProbe, kRebuildPlain}},
        {"usage: uicache [-a]\n", {kProbe, kRebuildPlain}},
        {"", {kProbe, kRebuildPlain}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help.value_or("(usage)"));
        clearDeviceToolCalls(kDevice);
        // Without this unlink, a nullopt case would reuse the previous case's text instead of the
        // default usage.
        unlink(statePath("uicache.out").c_str());
        if (c.help) kDevice.writeFile(statePath("uicache.out"), *c.help);
        UIDeviceActions::rebuildUICache();
        EXPECT_EQ(calls(), c.expected);
    }
    // Neither the help's nor the rebuild's exit status matters.
    clearDeviceToolCalls(kDevice);
    unlink(statePath("uicache.out").c_str());
    // A failing status; the default output still names --all, so the rebuild is unchanged.
    kDevice.writeFile(statePath("uicache.status"), "1");
    UIDeviceActions::rebuildUICache();
    EXPECT_EQ(calls(), (Calls{kProbe, kRebuildAll}));
    // Rebuilding alone neither prepares the delegate nor waits.
    EXPECT_EQ(events_, std::vector<Event>{});  // no preparation, no wait
}

TEST_F(DeviceActions, WithoutUicacheNothingIsRebuilt) {
    // With uicache absent, not even the help probe runs.
    MissingTool missing("uicache");
    UIDeviceActions::rebuildUICache();
    EXPECT_EQ(calls(), Calls{});
}

TEST_F(DeviceActions, RebuildAndRespringInOrder) {
    startHomeScreen();
    UIDeviceActions::rebuildUICacheAndRespring();
    EXPECT_EQ(calls(), (Calls{kProbe, kRebuildAll, kStopBackboard}));
    // The rebuild's two calls come first, then a 3-second wait. Only then does the respring
    // prepare, stop backboardd and wait 10 seconds.
    EXPECT_EQ(events_, (std::vector<Event>{
                           {"wait 3", 2, true}, {"prepareToClose", 2, true}, {"wait 10", 3, true}}));
    expectHomeScreenKilled();
}

TEST_F(DeviceActions, RebootPreparesThenRunsTheTool) {
    UIDeviceActions::reboot();
    // Reboot prepares with nothing logged yet, then runs reboot. homeScreenRunning is false
    // because no home screen was started.
    EXPECT_EQ(calls(), Calls{{"reboot"}});
    EXPECT_EQ(events_, (std::vector<Event>{{"prepareToClose", 0, false}}));
}

TEST_F(DeviceActions, PerformActionByNumber) {
    const struct {
        unsigned long action;
        Calls expected;
    } cases[] = {
        {0, {}},
        {SWDeviceActionRespring, {kStopBackboard}},
        {SWDeviceActionRebuildUICacheAndRespring, {kProbe, kRebuildAll, kStopBackboard}},
        {SWDeviceActionReboot, {{"reboot"}}},
        {4, {}},
        {~0UL, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        clearDeviceToolCalls(kDevice);
        UIDeviceActions::performAction(c.action);
        EXPECT_EQ(calls(), c.expected);
    }
}

// ---- the preferences daemon's restart ----------------------------------------

class PrefDaemonReload : public DeviceActions {
protected:
    // Requests a restart; the count of completions goes up when it is told
    // the restart has ended, and each completion notes whether it ran on
    // the main thread.
    void request() {
        // Each call counts a completion and notes whether it ran off the main thread.
        UIDeviceActions::reloadPrefDaemonWithCompletion([this] {
            ++completions_;
            if (!NSThread::isMainThread()) ++offMain_;
        });
    }

    bool waitForCompletions(int count) {
        // Runs the main run loop until enough completions have arrived; the tests assert its
        // result.
        return SWTest::runMainRunLoopUntil([&] { return completions_ >= count; });
    }

    int completions_ = 0;
    int offMain_ = 0;
};

TEST_F(PrefDaemonReload, NecessaryFromIOS8) {
    // The iOS 8 version number makes the reload necessary; the iOS 7.1 number does not.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    EXPECT_TRUE(UIDeviceActions::prefDaemonReloadIsNecessary());
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_1);
    EXPECT_FALSE(UIDeviceActions::prefDaemonReloadIsNecessary());
    // Not necessary: nothing runs and the completion is not called.
    request();
    // Pumping gives any completion queued on the main run loop a chance to run, so its absence is
    // meaningful.
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(completions_, 0);
    EXPECT_EQ(calls(), Calls{});
}

TEST_F(PrefDaemonReload, RestartsTheDaemonAndCompletesOnTheMainQueue) {
    request();
    // Not yet called, because the completion is delivered through the main run loop.
    EXPECT_EQ(completions_, 0);  // not at once
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_EQ(offMain_, 0);
    EXPECT_EQ(calls(), Calls{kKickstartPrefs});
    // Forgotten once ended: the next request restarts it again.
    request();
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_EQ(calls(), (Calls{kKickstartPrefs, kKickstartPrefs}));
}

TEST_F(PrefDaemonReload, ASecondRequestWhileBusyCompletesAtOnce) {
    // The hold file keeps launchctl running, so the first restart stays in progress while the
    // second request arrives.
    kDevice.writeFile(statePath("launchctl.hold"), "");
    request();
    request();
    EXPECT_EQ(completions_, 1);  // the second, at once
    // Releasing the hold lets the first restart end; only one kickstart was logged for both
    // requests.
    unlink(statePath("launchctl.hold").c_str());
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_EQ(calls(), Calls{kKickstartPrefs});
    request();
    ASSERT_TRUE(waitForCompletions(3));
    EXPECT_EQ(calls(), (Calls{kKickstartPrefs, kKickstartPrefs}));
}

TEST_F(PrefDaemonReload, AFailingToolStillCompletes) {
    // launchctl exits with status 5. Both requests still complete, and the second runs the tool
    // again.
    kDevice.writeFile(statePath("launchctl.status"), "5");
    request();
    ASSERT_TRUE(waitForCompletions(1));
    request();
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_EQ(calls(), (Calls{kKickstartPrefs, kKickstartPrefs}));
}

TEST_F(PrefDaemonReload, WithoutTheToolTheCompletionRunsAtOnce) {
    MissingTool missing("launchctl");
    request();
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(calls(), Calls{});
    // A null completion is accepted when the tool is absent.
    UIDeviceActions::reloadPrefDaemonWithCompletion(nullptr);  // no completion given: nothing to call
}

TEST_F(PrefDaemonReload, ARestartThatCannotStartStillCompletesAndIsForgotten) {
    {
        UnstartableTool unstartable("launchctl");
        request();
        EXPECT_EQ(completions_, 0);  // on the main queue, like a finished restart
        ASSERT_TRUE(waitForCompletions(1));
        EXPECT_EQ(offMain_, 0);
        // Nothing is logged because the tool never started.
        EXPECT_EQ(calls(), Calls{});
    }
    // Nothing is kept as running: with the tool back, a request restarts.
    request();
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_EQ(calls(), Calls{kKickstartPrefs});
}

}  // namespace
