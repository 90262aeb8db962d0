// The cleanup runner over a core whose steps wait for the test, in a window
// on the manual clock inside a device (the run writes the device's log and
// the respring reaches the device's tools): the footer and the ring step by
// step, a tick before the worker has begun, the completed state as soon as
// the worker is done, the interstitial only after a run that removed files,
// the completion alert and its respring offer answering by itself after 10
// seconds, the file-count operations and a run with no step at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "../Ads/AdTestSupport.h"
#include "Ads/SWAdController.h"
#include "Ads/SWAdScheduler.h"
#include "Controller/ViewController/SWCleanupViewController.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SWSleep.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWBackupRecord.h"
#include "Model/SWCore.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "View/Alerts/SWAlertController.h"
#include "View/SWCleanupView.h"

namespace {

using SWTest::FakeAdNetwork;
using SWTest::FakeInterstitial;

// Expected texts come from the same table the runner uses.
std::string localized(const std::string& key) {
    return SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(key);
}

// Steps that each wait until the test lets them through, then count one file.
class GatedCore : public SWCore {
public:
    GatedCore() : SWCore(nullptr) {}
    // allowed is how many steps may finish, and started is how many have entered. The first step
    // takes index 0 and waits until allowed is at least 1; the second takes index 1 and waits for
    // 2. Raising allowed therefore releases steps one at a time, in the order they began.
    std::atomic<int> allowed{0};
    std::atomic<int> started{0};

protected:
    std::map<std::string, CleanupBlock> makeCleanupBlocks() override {
        std::map<std::string, CleanupBlock> blocks;
        // Only these four steps have blocks, so these are the only steps a test switches on or
        // runs.
        for (const char* key : {"SAFARI", "LOGFILES", "CACHEFILES", "TEMPFILES"}) {
            blocks[key] = [this](SWCleanupSettings&) {
                int index = started++;
                while (allowed.load() <= index) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                setFileCount(fileCount() + 1);
            };
        }
        return blocks;
    }
};

class CleanupRunner : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // For this fixture's lifetime, sleeps asked of the scoped sleep function are added to slept.
    CleanupRunner() : sleeps([this](NSTimeInterval seconds) { slept += seconds; }) {
        root->view()->setBackgroundColor(UIColor::whiteColor());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        advance(0);

        // The fake network answers configuration at once and serves no banner. Every interstitial
        // request appends a FakeInterstitial, so tests can count its shows and call its dismiss.
        auto network = std::make_shared<FakeAdNetwork>("AdMob");
        network->answerConfigureAtOnce = true;
        network->bannerAnswer = [] { return std::shared_ptr<UIView>(); };
        network->interstitialAnswer = [this] {
            interstitials.push_back(std::make_shared<FakeInterstitial>());
            return interstitials.back();
        };
        auto scheduler = std::make_shared<SWAdScheduler>(
            std::vector<std::shared_ptr<SWAdProvider>>{std::make_shared<SWAdProvider>(network, 1)},
            NSUserDefaults::standardUserDefaults(), std::make_shared<SWSeededUniformRandom>(3),
            [](const std::string&) { return std::optional<std::string>(); });
        // The environment reports the network reachable, no hosts-file blocking and ads enabled,
        // so the ad controller is free to load an interstitial.
        ads = SWAdController::make(scheduler, SWAdController::Environment{
                                                  .isNetworkReachable = [] { return true; },
                                                  .hostsFileBlocksAds = [] { return false; },
                                                  .adsEnabled = [] { return true; },
                                              });
        // advance(0) lets the refresh run before any cleanup starts, so an interstitial is already
        // loaded when a run ends.
        ads->refreshAds();
        advance(0);

        settings.resetCleanupSteps();
        // Test mode is off for every test.
        settings.setTestMode(false);
        for (const auto& key : settings.allCleanupSteps()) settings.setCleanupStep(key, false);
        settings.setMessageAttachmentsMode(0);
        runner = std::make_shared<SWCleanupViewController>(&core, &settings, &settings, &settings, ads);
        // Earlier tool calls are cleared, so each test sees only the respring calls its own run
        // made.
        clearDeviceToolCalls(DeviceImage("/"));
    }
    ~CleanupRunner() override {
        // Raising allowed past any step index releases every gated block, so a worker still
        // waiting can end.
        core.allowed = 1000;
        // Let a worker that still runs end before the core goes.
        for (int i = 0; i < 5000 && (runner->isTaskPending() || core.isRunning()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        UIViewController::finishRunningPresentation();
        window->setRootViewController(nullptr);
    }

    // Ticks the clock in half seconds, giving the worker real time between
    // ticks, until the condition holds.
    // (A worker that walks the device takes real time: ticks are bounded by
    // their number, their real time by a minute.)
    bool tickUntil(const std::function<bool()>& condition, int ticks = 100000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (int i = 0; i < ticks && std::chrono::steady_clock::now() < deadline; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            advance(0.5);
        }
        return condition();
    }
    // The presentation ends and the worker starts.
    void presented() {
        // Half a second finishes the presentation, and that is what starts the worker.
        advance(0.5);
        ASSERT_EQ(root->presentedViewController(), runner.get());
    }
    // Lets an interstitial that shows go away and waits for the alert.
    std::optional<SWUITestDriver::SWVisibleAlert> alertAfterRun() {
        tickUntil([&] {
            for (const auto& interstitial : interstitials) {
                if (!interstitial->dismiss) continue;
                auto dismiss = std::move(interstitial->dismiss);
                interstitial->dismiss = nullptr;
                dismiss();
            }
            return SWUITestDriver::visibleAlert().has_value();
        });
        return SWUITestDriver::visibleAlert();
    }
    std::string footer() { return runner->cleanupView()->footerText(); }
    float progress() { return runner->cleanupView()->progress(); }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    SWPreferences::Settings& settings = SWPreferences::standardSettings();
    GatedCore core;
    std::vector<std::shared_ptr<FakeInterstitial>> interstitials;
    std::shared_ptr<SWAdController> ads;
    std::shared_ptr<SWCleanupViewController> runner;
    double slept = 0;
    SWScopedSleepFunction sleeps;
};

TEST_F(CleanupRunner, ACleaningRunNamesEachStepAndEndsWithTheRespringOffer) {
    settings.setCleanupStep("SAFARI", true);
    settings.setCleanupStep("CACHEFILES", true);
    // runCleanup sets the title and names the first step in the footer before the runner has been
    // presented.
    runner->runCleanup(*root);
    EXPECT_EQ(runner->cleanupView()->titleText(), localized("CLEANLBL"));
    EXPECT_EQ(footer(), localized("SAFARI"));
    presented();
    EXPECT_EQ(runner->cleanupView()->mode(), SWCleanupViewModeStep);

    // Ticks before any step has ended keep the first step named.
    advance(0.5);
    advance(0.5);
    EXPECT_FALSE(runner->isRunFinished());
    EXPECT_EQ(footer(), localized("SAFARI"));
    EXPECT_EQ(progress(), 0.0f);

    // Releasing one of two steps moves the footer to CACHEFILES and puts the ring at 1 of 2, which
    // is 0.5.
    core.allowed = 1;
    ASSERT_TRUE(tickUntil([&] { return footer() == localized("CACHEFILES"); }));
    EXPECT_FLOAT_EQ(progress(), 0.5f);

    // Both steps are done, 2 of 2 gives 1.0, and the footer turns to the completed text.
    core.allowed = 2;
    ASSERT_TRUE(tickUntil([&] { return footer() == localized("OPERATIONCOMPLETED"); }));
    EXPECT_FLOAT_EQ(progress(), 1.0f);
    ASSERT_EQ(interstitials.size(), 1u);
    EXPECT_EQ(interstitials[0]->shows, 1) << "a run that removed files ends with the interstitial";
    EXPECT_FALSE(SWUITestDriver::visibleAlert()) << "the alert waits for the interstitial";
    // The completion alert appears only after the interstitial is dismissed, within 10 ticks.
    interstitials[0]->dismiss();
    ASSERT_TRUE(tickUntil([] { return SWUITestDriver::visibleAlert().has_value(); }, 10));

    auto alert = *SWUITestDriver::visibleAlert();
    // rfind with position 0 returns 0 only when the message starts with the completion and
    // freed-space line.
    EXPECT_EQ(alert.message.rfind(localized("CLEANUPCOMPLETED") + "\n" + localized("FREEDSPACE") + ": ", 0), 0u)
        << alert.message;
    // Two deleted files, one from each released step, followed by the respring offer.
    EXPECT_NE(alert.message.find("\n" + localized("DELETEDFILES") + ": 2\n" + localized("RESPRINGMSG1")),
              std::string::npos)
        << alert.message;
    ASSERT_EQ(alert.buttons.size(), 2u);

    // Left alone, the offer answers YES: the icon cache is rebuilt and the
    // home screen restarted by the device's tools.
    for (int i = 0; i < 24 && SWUITestDriver::visibleAlert(); ++i) advance(0.5);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    advance(1.5);
    std::vector<std::string> tools;
    // The first element of each recorded call is the tool's name.
    for (const auto& call : readDeviceToolCalls(DeviceImage("/"))) tools.push_back(call.at(0));
    EXPECT_NE(std::find(tools.begin(), tools.end(), "uicache"), tools.end());
    EXPECT_NE(std::find(tools.begin(), tools.end(), "launchctl"), tools.end());
}

// The interstitial is loaded but never shown after an analysis.
TEST_F(CleanupRunner, AnAnalysisShowsNoInterstitialAndNoAlert) {
    settings.setCleanupStep("SAFARI", true);
    runner->setAnalyze(true);
    runner->runCleanup(*root);
    EXPECT_EQ(runner->cleanupView()->titleText(), localized("ANALYZELBL"));
    presented();
    core.allowed = 1;
    ASSERT_TRUE(tickUntil([&] { return footer() == localized("OPERATIONCOMPLETED"); }));
    advance(2);
    EXPECT_EQ(interstitials.size(), 1u);
    EXPECT_EQ(interstitials[0]->shows, 0);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    // The runner is still presented, so the core stays in analysis mode.
    EXPECT_TRUE(core.analyze()) << "cleared only once the runner has gone";
}

// The worker is given real time to finish while the clock stands still.
TEST_F(CleanupRunner, TheEndOfARunShowsWithoutWaitingForTheNextTick) {
    settings.setCleanupStep("SAFARI", true);
    runner->runCleanup(*root);
    presented();
    advance(0.5);
    EXPECT_EQ(footer(), localized("SAFARI"));
    core.allowed = 1;
    for (int i = 0; i < 5000 && runner->isTaskPending(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(runner->isTaskPending());
    // The clock stands still: only the worker's word that the run is over
    // can bring the completed state.
    for (int i = 0; i < 100 && footer() != localized("OPERATIONCOMPLETED"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // advance(0) processes pending work without moving the clock, so only the worker's own
        // report can turn the footer to completed.
        advance(0);
    }
    EXPECT_EQ(footer(), localized("OPERATIONCOMPLETED"));
    EXPECT_FLOAT_EQ(progress(), 1.0f);
    EXPECT_FALSE(runner->timer()) << "the timer stops with the run";
}

TEST_F(CleanupRunner, OnlyTheCacheAndTemporaryFilesStepsOfferARespring) {
    struct Case {
        const char* step;
        bool respring;
    };
    for (Case c : {Case{"SAFARI", false}, Case{"TEMPFILES", true}, Case{"CACHEFILES", true}}) {
        SCOPED_TRACE(c.step);
        // Resetting started makes the next step take index 0 again, and allowed 1 lets it through
        // at once.
        core.started = 0;
        core.allowed = 1;
        // The step's switch is off: a per-step run ignores it.
        runner->runCleanupStep(c.step, *root);
        EXPECT_EQ(footer(), localized(c.step));
        presented();
        auto shown = alertAfterRun();
        ASSERT_TRUE(shown);
        auto alert = *shown;
        EXPECT_EQ(alert.message.find(localized("RESPRINGMSG1")) != std::string::npos, c.respring) << alert.message;
        EXPECT_EQ(alert.buttons.size(), c.respring ? 2u : 1u);
        // NO is offered only with a respring; otherwise the single button is Ok.
        EXPECT_TRUE(SWUITestDriver::pressAlertButton(c.respring ? localized("NO") : "Ok"));
        ASSERT_TRUE(tickUntil([&] { return root->presentedViewController() == nullptr; }, 10));
        EXPECT_FALSE(runner->timer());
        EXPECT_FALSE(runner->cleanupView()->activityView()->isSpinning());
    }
    // Neither NO nor Ok calls any device tool, across all three runs.
    EXPECT_TRUE(readDeviceToolCalls(DeviceImage("/")).empty()) << "NO and Ok restart nothing";
}

// No step is switched on, so the completed footer and a full ring show at once, and the alert
// reports 0 deleted files.
TEST_F(CleanupRunner, ARunWithoutStepsShowsTheCompletedStateAtOnce) {
    runner->runCleanup(*root);
    EXPECT_EQ(footer(), localized("OPERATIONCOMPLETED"));
    EXPECT_FLOAT_EQ(progress(), 1.0f);
    presented();
    auto alert = alertAfterRun();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message.find(localized("DELETEDFILES") + ": 0"), std::string::npos);
}

// Restore reports processed files; removal reports deleted files plus freed space. Both append
// "..." to the title, start with a zero-file footer and run in file mode with the progress bar
// hidden.
TEST_F(CleanupRunner, RestoringReportsProcessedFilesAndRemovingReportsFreedSpace) {
    struct Case {
        void (SWCleanupViewController::*operation)(UIViewController&);
        const char* title;
        const char* counted;
        bool freed;
    };
    for (Case c : {Case{&SWCleanupViewController::restoreBackupFiles, "RESBAKLBL", "PROCESSEDFILES", false},
                   Case{&SWCleanupViewController::removeBackupFiles, "REMBAKLBL", "DELETEDFILES", true}}) {
        SCOPED_TRACE(c.title);
        ((*runner).*c.operation)(*root);
        EXPECT_EQ(runner->cleanupView()->titleText(), localized(c.title) + "...");
        EXPECT_EQ(footer(), localized("PROCESSEDFILES") + ": 0");
        presented();
        EXPECT_EQ(runner->cleanupView()->mode(), SWCleanupViewModeFile);
        EXPECT_TRUE(runner->cleanupView()->progressView()->isHidden());
        auto alert = alertAfterRun();
        ASSERT_TRUE(alert);
        auto message = alert->message;
        EXPECT_EQ(message.rfind(localized("OPERATIONCOMPLETED") + "\n", 0), 0u) << message;
        EXPECT_NE(message.find(localized(c.counted) + ": "), std::string::npos) << message;
        EXPECT_EQ(message.find(localized("FREEDSPACE")) != std::string::npos, c.freed) << message;
        EXPECT_TRUE(SWUITestDriver::pressAlertButton("Ok"));
        ASSERT_TRUE(tickUntil([&] { return root->presentedViewController() == nullptr; }, 10));
    }
}

// A restore or removal that could not act (root's record of the backups
// cannot be read: a folder stands in its place) says so instead of
// "Completed".
TEST_F(CleanupRunner, ARestoreOrRemovalThatCouldNotActSaysWhyInsteadOfCompleted) {
    // Both texts must exist in the table, or the prefix check below would be matched against the
    // bare key.
    ASSERT_NE(localized("BACKUPRECORDUNREADABLEMSG"), "BACKUPRECORDUNREADABLEMSG") << "the table has no such text";
    ASSERT_NE(localized("BACKUPSEARCHFAILEDMSG"), "BACKUPSEARCHFAILEDMSG") << "the table has no such text";
    // A folder at the record's path makes the record unreadable for both operations.
    const std::string record = std::string(SWBackupRecord::kDefaultFolder) + "/" + SWBackupRecord::kFileName;
    std::filesystem::create_directories(record);
    for (auto operation : {&SWCleanupViewController::restoreBackupFiles, &SWCleanupViewController::removeBackupFiles}) {
        ((*runner).*operation)(*root);
        presented();
        auto alert = alertAfterRun();
        ASSERT_TRUE(alert);
        // The message starts with the unreadable-record text and contains no "completed" text.
        EXPECT_EQ(alert->message.rfind(localized("BACKUPRECORDUNREADABLEMSG") + "\n", 0), 0u) << alert->message;
        EXPECT_EQ(alert->message.find(localized("OPERATIONCOMPLETED")), std::string::npos) << alert->message;
        EXPECT_TRUE(SWUITestDriver::pressAlertButton("Ok"));
        ASSERT_TRUE(tickUntil([&] { return root->presentedViewController() == nullptr; }, 10));
    }
    // The folder is removed so later tests find a readable record path.
    std::filesystem::remove_all(record);
}

TEST_F(CleanupRunner, ExitOnCompleteClosesTheApplication) {
    int suspends = 0;
    // The suspend handler counts how often the application is asked to close.
    UIApplication::sharedApplication().setSuspendHandler([&] { ++suspends; });
    struct Case {
        const char* step;
        bool respring;
    };
    for (Case c : {Case{"SAFARI", false}, Case{"TEMPFILES", true}}) {
        SCOPED_TRACE(c.step);
        suspends = 0;
        core.started = 0;
        core.allowed = 1;
        // Exit-on-complete is set on each pass because the runner clears it once it has gone, as
        // checked at the end of the loop.
        runner->setExitOnComplete(true);
        runner->runCleanupStep(c.step, *root);
        presented();
        ASSERT_TRUE(alertAfterRun());
        if (c.respring) {
            // NO closes the application instead of the runner.
            EXPECT_TRUE(SWUITestDriver::pressAlertButton(localized("NO")));
        } else {
            // Without a respring the OK alert closes itself after 10 seconds.
            for (int i = 0; i < 19; ++i) advance(0.5);
            EXPECT_TRUE(SWUITestDriver::visibleAlert()) << "still counting down";
            EXPECT_EQ(suspends, 0);
            advance(1.5);
        }
        advance(1);
        EXPECT_FALSE(SWUITestDriver::visibleAlert());
        EXPECT_EQ(suspends, 1);
        // The application closes while the runner is still presented.
        EXPECT_EQ(root->presentedViewController(), runner.get()) << "the runner stays while the application closes";
        // The next test starts from a dismissed runner.
        root->dismissViewControllerAnimated(false);
        advance(1);
        EXPECT_FALSE(runner->exitOnComplete()) << "cleared once the runner has gone";
    }
    UIApplication::sharedApplication().setSuspendHandler(nullptr);
}

TEST_F(CleanupRunner, AFooterNamingTheSameStepAgainDoesNotSlide) {
    const auto& view = runner->cleanupView();
    // The same text again starts no slide, so the animation label stays hidden.
    view->setFooterText("Safari", false);
    view->setFooterText("Safari", true);
    EXPECT_EQ(view->animationLabel()->alpha(), 0) << "no slide for the same text";
    // A new text slides in: during the slide the animation label keeps the old text, and half a
    // second later the footer shows the new text and the label is hidden again.
    view->setFooterText("Cache files", true);
    EXPECT_EQ(view->animationLabel()->text(), "Safari");
    advance(0.5);
    EXPECT_EQ(view->footerText(), "Cache files");
    EXPECT_EQ(view->animationLabel()->alpha(), 0);
}

TEST_F(CleanupRunner, MissingCollaboratorsAreRefused) {
    // A null core or null settings is refused with an NSException. Of the five-argument form's
    // middle pair, only the third may be null; passing null for the fourth as well throws.
    EXPECT_THROW(SWCleanupViewController(nullptr, ads), NSException);
    EXPECT_THROW(SWCleanupViewController(&core, nullptr), NSException);
    EXPECT_THROW(SWCleanupViewController(&core, &settings, nullptr, nullptr, ads), NSException);
    EXPECT_NO_THROW(SWCleanupViewController(&core, &settings, nullptr, &settings, ads));
}

}  // namespace
