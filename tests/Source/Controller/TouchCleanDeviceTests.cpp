// The cleaning road of the touch application end to end, in this process
// inside a populated device, on the manual clock: Analyze leaves every file
// where it was; Clean reports the same freed space and file count as
// "-clean -printresults" on the same device brought back to its populated
// state, takes the planted files and keeps the keepers; a test run moves
// files to their backups instead.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "App/SWBuilder.h"
#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/SWCleanupViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWTextViewController.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore.h"
#include "Services/SWLocalizationManager.h"
#include "StepTestSupport.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"

using namespace StepTest;

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";

std::string localized(const std::string& key) {
    return SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(key);
}

struct Results {
    std::string freed;
    uint64_t deleted = 0;
};

// "-clean -printresults" of the executable: its freed space and count.
Results commandLineClean() {
    auto result = SWTest::runProcess({kExecutable, "-clean", "-printresults"});
    EXPECT_EQ(result.status, 0) << result.err;
    Results results;
    std::smatch match;
    if (std::regex_search(result.out, match, std::regex("freed=([^\n]*)\ndeleted=([0-9]+)"))) {
        results.freed = match[1];
        results.deleted = std::stoull(match[2]);
    }
    return results;
}

// The value after "KEY: " on its own line of the alert's message.
std::string field(const std::string& message, const std::string& key) {
    std::string prefix = localized(key) + ": ";
    size_t at = message.find(prefix);
    if (at == std::string::npos) return {};
    at += prefix.size();
    return message.substr(at, message.find('\n', at) - at);
}

class TouchClean : public ::testing::Test, public SWTest::UIKitTest {
protected:
    void SetUp() override {
        // The device's own system, as the command line sees it (the view
        // tests' helper pretends iOS 8).
        SWSetFoundationVersionNumberForTesting(-1);
        auto differences = PopulatedDevice::shared().reset();
        ASSERT_TRUE(differences.empty()) << differences.front();
        clearDeviceToolCalls(DeviceImage("/"));
        // The defaults are read on first use: only once the device holds its
        // populated settings.
        screen = std::make_shared<SWCleanViewController>(&builder.cleanupSettings());
        root = std::make_shared<SWNavigationController>(screen);
        screen->setCleanupViewController(runner());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        advance(0);
    }
    void TearDown() override {
        if (!root) return;
        UIViewController::finishRunningPresentation();
        advance(0.5);
        for (int i = 0; i < 60000 && (runner()->isTaskPending() || builder.core().isRunning()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The shared runner must not stay presented over this test's screens.
        root->dismissViewControllerAnimated(false);
        advance(1);
        window->setRootViewController(nullptr);
    }

    // The builder's own runner, with its log viewer.
    std::shared_ptr<SWCleanupViewController> runner() { return builder.cleanupViewController(); }

    bool tickUntil(const std::function<bool()>& condition, int ticks = 20000) {
        for (int i = 0; i < ticks; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            advance(0.5);
        }
        return condition();
    }

    // Taps Clean (or Analyze) on the clean screen and answers the completion
    // alert's message (empty after an analysis).
    std::string run(bool analyze) {
        EXPECT_TRUE(SWUITestDriver::tap(localized(analyze ? "ANALYZEBTN" : "CLEANBTN")));
        advance(0.5);
        EXPECT_EQ(root->presentedViewController(), runner().get());
        if (analyze) {
            EXPECT_TRUE(tickUntil([&] { return runner()->isRunFinished() && !runner()->timer(); }));
            advance(2);
            return {};
        }
        EXPECT_TRUE(tickUntil([] { return SWUITestDriver::visibleAlert().has_value(); }));
        auto alert = SWUITestDriver::visibleAlert();
        return alert ? alert->message : std::string();
    }

    SWBuilder& builder = SWBuilder::shared();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    std::shared_ptr<SWCleanViewController> screen;
    std::shared_ptr<SWNavigationController> root;
};

// The paths of a snapshot.
std::set<std::string> paths(const Snapshot& snapshot) {
    std::set<std::string> out;
    for (const auto& [path, state] : snapshot) out.insert(path);
    return out;
}

TEST_F(TouchClean, AnalyzeDeletesNothingAndShowsTheLog) {
    Snapshot before = snapshot();
    run(true);
    EXPECT_EQ(paths(snapshot()), paths(before));
    EXPECT_FALSE(SWUITestDriver::visibleAlert()) << "an analysis ends with its log, not an alert";
    EXPECT_GT(loggedPaths().size(), 100u);

    // The log viewer over the runner, on the run's log; closing it returns to
    // the clean screen.
    UIViewController* shown = runner()->presentedViewController();
    ASSERT_TRUE(shown);
    auto* navigation = dynamic_cast<UINavigationController*>(shown);
    auto* viewer = dynamic_cast<SWTextViewController*>(navigation ? navigation->topViewController() : shown);
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->dismissModalHierarchyOnClose());
    viewer->closeButton()->performAction();
    ASSERT_TRUE(tickUntil([&] { return root->presentedViewController() == nullptr; }, 10));
    EXPECT_EQ(window->rootViewController(), root);
    EXPECT_FALSE(builder.core().analyze()) << "the runner was reset as it went";
}

TEST_F(TouchClean, CleanReportsWhatTheCommandLineReports) {
    Results command = commandLineClean();
    ASSERT_GT(command.deleted, 100u);
    ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
    clearDeviceToolCalls(DeviceImage("/"));

    Snapshot before = snapshot();
    std::string message = run(false);
    Snapshot after = snapshot();
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(field(message, "DELETEDFILES"), std::to_string(command.deleted)) << message;
    // The freed space is the growth of the file systems' free space, which
    // the host's other work moves as well: only its form is certain.
    EXPECT_TRUE(std::regex_match(field(message, "FREEDSPACE"), std::regex("[0-9.,]+ [A-Za-z]+"))) << message;
    EXPECT_TRUE(std::regex_match(command.freed, std::regex("[0-9.,]+ [A-Za-z]+"))) << command.freed;
    EXPECT_NE(message.find(localized("RESPRINGMSG1")), std::string::npos) << "cache files are on by default";

    const PopulatedDevice& device = PopulatedDevice::shared();
    for (const auto& path : device.tagged(DevicePlantTag::Keep)) EXPECT_TRUE(after.count(path)) << path;
    size_t gone = 0;
    for (const auto& [path, state] : before) gone += after.count(path) ? 0 : 1;
    EXPECT_GT(gone, 100u);
    for (const auto& path : loggedPaths()) EXPECT_FALSE(after.count(path)) << path;

    EXPECT_TRUE(SWUITestDriver::pressAlertButton(localized("NO")));
    ASSERT_TRUE(tickUntil([&] { return root->presentedViewController() == nullptr; }, 10));
    EXPECT_TRUE(readDeviceToolCalls(DeviceImage("/")).empty()) << "NO restarts nothing";
}

TEST_F(TouchClean, ATestRunMovesFilesToBackups) {
    builder.cleanupSettings().setTestMode(true);
    std::string message = run(false);
    builder.cleanupSettings().setTestMode(false);
    Snapshot after = snapshot();
    ASSERT_FALSE(message.empty());
    size_t backups = 0;
    for (const auto& [path, state] : after) backups += isBackupName(path) ? 1 : 0;
    EXPECT_GT(backups, 100u);
    for (const auto& path : PopulatedDevice::shared().tagged(DevicePlantTag::Keep))
        EXPECT_TRUE(after.count(path)) << path;
    EXPECT_TRUE(SWUITestDriver::pressAlertButton(localized("NO")));
    ASSERT_TRUE(tickUntil([&] { return root->presentedViewController() == nullptr; }, 10));
}

// The analysis as a user takes it in the application itself, headless and
// scripted: Analyze, the run to its end, nothing deleted.
TEST(TouchCleanScript, AnalyzeInTheApplicationDeletesNothing) {
    ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
    Snapshot before = snapshot();
    SWTest::TemporaryDirectory dir;
    std::string script = dir / "script.txt";
    SWTest::writeFile(script,
                      "expect @ANALYZEBTN\n"
                      "tap @ANALYZEBTN\n"
                      "wait-for @ANALYZELBL\n"
                      "wait-for @OPERATIONCOMPLETED 600\n"
                      "wait-for Log 10\n"
                      "screenshot log\n");
    auto result = SWTest::runProcess({"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + script,
                                      "SWEEPORA_SCREENSHOTS=" + (dir / "screens"), kExecutable},
                                     "", 900);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    // The application writes files of its own (its preferences, pictures);
    // none of the device's went.
    Snapshot after = snapshot();
    for (const auto& path : paths(before)) EXPECT_TRUE(after.count(path)) << path;
    EXPECT_GT(loggedPaths().size(), 100u);
}

// Clean as a user takes it in the application: the run to its end, the
// completion alert with the freed space, No to the respring; the planted
// files are gone and every file that must stay is still there.
TEST(TouchCleanScript, CleanInTheApplicationRemovesThePlantedFiles) {
    ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
    Snapshot before = snapshot();
    SWTest::TemporaryDirectory dir;
    std::string script = dir / "script.txt";
    SWTest::writeFile(script,
                      "tap @CLEANBTN\n"
                      "wait-for @OPERATIONCOMPLETED 600\n"
                      "wait-for ~@FREEDSPACE 30\n"
                      "screenshot cleaned\n"
                      "alert @NO\n");
    auto result = SWTest::runProcess({"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + script,
                                      "SWEEPORA_SCREENSHOTS=" + (dir / "screens"), kExecutable},
                                     "", 900);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    Snapshot after = snapshot();
    for (const auto& path : PopulatedDevice::shared().tagged(DevicePlantTag::Keep)) EXPECT_TRUE(after.count(path)) << path;
    size_t gone = 0;
    for (const auto& [path, state] : before) gone += after.count(path) ? 0 : 1;
    EXPECT_GT(gone, 100u);
    for (const auto& path : loggedPaths()) EXPECT_FALSE(after.count(path)) << path;
}

}  // namespace
