// The clean screen in a navigation stack, in a window on the manual clock
// inside a device (the settings and the "warningPopups" switch are the
// device's standard defaults; the texts come from the bundle's table): the
// enabling rule of Analyze and Clean, the message-attachments warning, the
// file types alert and its count rule, the per-step sheet on a switched-off
// step, the bar buttons handing the run to the runner, and the layout of the
// disk-usage panel.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Ads/SWAdController.h"
#include "Ads/SWAdScheduler.h"
#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/SWCleanupViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISwitch.h"
#include "View/Progress/SWDiskUsageView.h"
#include "View/SWCleanupView.h"

namespace {

// Every expected text in this file is looked up through the same table the screen uses, so the
// checks hold for whichever language that table supplies.
std::string localized(const std::string& key) {
    return SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(key);
}

// Steps that count one file each and take no time.
class QuickCore : public SWCore {
public:
    QuickCore() : SWCore(nullptr) {}

protected:
    // One block per name in allCleanupSteps, each adding one to the file count, so a run over n
    // steps reports n deleted files; with SAFARI and LOGFILES switched on, the completion alert
    // reads "…: 2".
    std::map<std::string, CleanupBlock> makeCleanupBlocks() override {
        std::map<std::string, CleanupBlock> blocks;
        for (const auto& key : SWPreferences::allCleanupSteps())
            blocks[key] = [this](SWCleanupSettings&) { setFileCount(fileCount() + 1); };
        return blocks;
    }
};

// advance() moves the manual clock, so animations, alerts and timers only move when a test ticks
// it.
class CleanScreen : public ::testing::Test, public SWTest::UIKitTest {
protected:
    void SetUp() override {
        // An ASSERT in SetUp stops the test before any view is built when it is not running inside
        // a device.
        ASSERT_TRUE(SWTest::insideDevice());
        // The standard settings are shared by every test, so each one starts from the same state:
        // every step off, attachments off, no file types and warnings on. With that start, Analyze
        // and Clean begin disabled and the first attachments choice warns.
        settings.resetCleanupSteps();
        for (const auto& key : settings.allCleanupSteps()) settings.setCleanupStep(key, false);
        settings.setMessageAttachmentsMode(0);
        settings.setFileTypes(std::nullopt);
        NSUserDefaults::standardUserDefaults().setBool(true, "warningPopups");

        // No ad service: the runner's ad controller shows nothing, as in the
        // build without providers.
        auto scheduler = std::make_shared<SWAdScheduler>(std::vector<std::shared_ptr<SWAdProvider>>{});
        // The runner is built before the clean screen so the screen can be handed it before it
        // first appears.
        runner = std::make_shared<SWCleanupViewController>(&core, &settings, &settings, &settings,
                                                           SWAdController::make(scheduler));
        screen = std::make_shared<SWCleanViewController>(&settings);
        screen->setCleanupViewController(runner);
        navigation = std::make_shared<SWNavigationController>(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Half a second lets the window and the navigation stack finish appearing before a test
        // taps anything.
        advance(0.5);
    }
    // Fields are destroyed in reverse order, so the runner goes before the core; the wait below
    // keeps a worker from outliving either.
    void TearDown() override {
        // A run that is presenting starts its worker as it appears: let it
        // appear, then let the worker end before the core goes.
        UIViewController::finishRunningPresentation();
        advance(0.5);
        // At most 5000 one-millisecond sleeps, about five seconds of real time, are spent waiting
        // for the runner's task and the core to stop.
        for (int i = 0; i < 5000 && (runner->isTaskPending() || core.isRunning()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        advance(2);
        // Clearing the root lets go of the navigation stack before the fields that hold the screen
        // and the runner are destroyed.
        window->setRootViewController(nullptr);
    }

    // Brings the file types row on screen and taps it.
    bool tapFileTypes() {
        // Returns false when the configuration section has no such row, so a caller's ASSERT fails
        // instead of tapping the wrong row.
        auto path = screen->dataSource().indexPathOfRowWithName("fileTypeConfiguration", "configuration");
        if (!path) return false;
        screen->tableView()->scrollToRowAtIndexPath(*path, UITableViewScrollPositionMiddle, false);
        advance(0.1);
        // The row is found by its shown, localized label, which is why it has to be scrolled into
        // view first.
        bool tapped = SWUITestDriver::tapRow(localized("FILETYPELBL"));
        advance(0.5);
        return tapped;
    }
    // An EXPECT records a missing row, and null is returned so the caller can stop with its own
    // ASSERT.
    UITableViewCell* cellOf(const std::string& key) {
        auto path = screen->dataSource().indexPathOfRowWithName(key, "cleanupSettings");
        EXPECT_TRUE(path);
        if (!path) return nullptr;
        screen->tableView()->scrollToRowAtIndexPath(*path, UITableViewScrollPositionMiddle, false);
        advance(0.1);
        // The row is scrolled into view first because the table only hands out cells for rows it
        // is showing.
        return screen->tableView()->cellForRowAtIndexPath(*path);
    }
    UISwitch* switchOf(const std::string& key) {
        auto* cell = cellOf(key);
        // The cast yields null when the accessory is not a switch. The ATTACHMENTS row is one such
        // case: its accessory is the segmented control.
        return cell ? dynamic_cast<UISwitch*>(cell->accessoryView().get()) : nullptr;
    }
    void flip(const std::string& key) {
        auto* toggle = switchOf(key);
        ASSERT_TRUE(toggle) << key;
        ASSERT_TRUE(SWUITestDriver::tap(toggle)) << key;
        advance(0.5);
    }
    // As a tap on the segment does: select it and send value changed.
    void chooseAttachments(long segment) {
        const auto& control = screen->msgAttachControl();
        ASSERT_TRUE(cellOf("ATTACHMENTS"));
        EXPECT_EQ(cellOf("ATTACHMENTS")->accessoryView(), control);
        // Setting the index alone sends no action, so the value-changed event is sent explicitly,
        // just as a real tap on a segment would.
        control->setSelectedSegmentIndex(segment);
        control->sendActionsForControlEvents(UIControlEventValueChanged);
        advance(0.5);
    }
    // Both bar buttons must agree; the result is true only when both are enabled.
    bool buttonsEnabled() {
        bool left = screen->navigationItem().leftBarButtonItem()->isEnabled();
        bool right = screen->navigationItem().rightBarButtonItem()->isEnabled();
        EXPECT_EQ(left, right);
        return left && right;
    }
    // The ASSERT stops the test when no alert offers that button; otherwise half a second lets the
    // dismissal finish.
    void dismissAlert(const std::string& button) {
        ASSERT_TRUE(SWUITestDriver::pressAlertButton(button)) << button;
        advance(0.5);
    }

    // The standard settings are the same object the screen and the runner are given, so changes
    // the tests make are the ones the screen reads.
    SWPreferences::Settings& settings = SWPreferences::standardSettings();
    QuickCore core;
    std::shared_ptr<SWCleanupViewController> runner;
    std::shared_ptr<SWCleanViewController> screen;
    std::shared_ptr<SWNavigationController> navigation;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
};

// Checks the enabling rule from SetUp's all-off start.
TEST_F(CleanScreen, AnalyzeAndCleanAreEnabledExactlyWhileAStepIs) {
    EXPECT_FALSE(buttonsEnabled()) << "every step off";
    flip("SAFARI");
    EXPECT_TRUE(settings.isCleanupStepEnabled("SAFARI"));
    EXPECT_TRUE(buttonsEnabled());
    flip("SAFARI");
    EXPECT_FALSE(buttonsEnabled());

    // "smart" and "on" count as enabling the attachments step; "off" does not.
    chooseAttachments(1);
    dismissAlert("Ok");
    EXPECT_EQ(settings.messageAttachmentsMode(), 1u);
    EXPECT_TRUE(buttonsEnabled());
    // Going back to mode 0 raises no alert and leaves no step enabling the buttons.
    chooseAttachments(0);
    EXPECT_EQ(settings.messageAttachmentsMode(), 0u);
    EXPECT_FALSE(buttonsEnabled());
}

// Checks that the warning appears on the first non-off choice and never again while this screen
// lives.
TEST_F(CleanScreen, TheAttachmentsWarningShowsAtMostOnceAndNeverForOff) {
    chooseAttachments(0);
    EXPECT_FALSE(SWUITestDriver::visibleAlert()) << "off warns of nothing";
    chooseAttachments(2);
    auto alert = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, localized("MSGATTACHMSG"));
    dismissAlert("Ok");
    EXPECT_TRUE(screen->hasShownMessagesWarning());
    chooseAttachments(1);
    // The screen keeps its shown flag, so a second non-off choice is stored without any alert.
    EXPECT_FALSE(SWUITestDriver::visibleAlert()) << "once per screen life";
    EXPECT_EQ(settings.messageAttachmentsMode(), 1u) << "stored all the same";
}

// With "warningPopups" off, the choice is still stored but neither the alert nor the shown flag
// appears.
TEST_F(CleanScreen, NoAttachmentsWarningWhileWarningsAreOff) {
    NSUserDefaults::standardUserDefaults().setBool(false, "warningPopups");
    chooseAttachments(2);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    EXPECT_FALSE(screen->hasShownMessagesWarning());
    EXPECT_EQ(settings.messageAttachmentsMode(), 2u);
}

// Splitting is on single whitespace characters, so "tmp  log" yields three pieces, one of them
// empty. The count of three does not match the two stored types, and that mismatch raises
// ILLFILETYPEMSG. A tab splits just as a space does.
TEST_F(CleanScreen, FileTypesAreCountedAsTyped) {
    struct Case {
        const char* typed;
        std::vector<std::string> stored;
        bool warned;
    };
    for (const Case& c : {Case{"tmp log", {"tmp", "log"}, false},
                          // The empty piece between two spaces is counted but not stored.
                          Case{"tmp  log", {"tmp", "log"}, true},
                          Case{"bak\ttmp", {"bak", "tmp"}, false}}) {
        SCOPED_TRACE(c.typed);
        // Each case reopens the file types alert, so the field starts from what the previous case
        // stored.
        ASSERT_TRUE(tapFileTypes());
        auto alert = SWUITestDriver::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message, localized("FILETYPEMSG"));
        ASSERT_EQ(alert->textFields.size(), 1u);
        EXPECT_EQ(alert->buttons.size(), 2u);
        // Replaces the field's text with what the user types.
        for (size_t i = 0; i < alert->textFields[0].size(); ++i) SWUITestDriver::deleteBackward();
        SWUITestDriver::typeText(c.typed);
        dismissAlert(localized("APPLY"));
        EXPECT_EQ(settings.fileTypes(), c.stored);
        auto warning = SWUITestDriver::visibleAlert();
        EXPECT_EQ(warning.has_value(), c.warned);
        if (warning) {
            EXPECT_EQ(warning->message, localized("ILLFILETYPEMSG"));
            dismissAlert("Ok");
        }
    }
    // The field offers the stored types, joined by single spaces.
    ASSERT_TRUE(tapFileTypes());
    // After the last case the stored types are bak and tmp, offered back as "bak tmp".
    EXPECT_EQ(SWUITestDriver::visibleAlert()->textFields, std::vector<std::string>{"bak tmp"});
    dismissAlert(localized("CANCEL"));
    // Cancel leaves the stored types untouched.
    EXPECT_EQ(settings.fileTypes(), (std::vector<std::string>{"bak", "tmp"}));
}

// Tapping a step's row offers a sheet whose Analyze runs that step alone, even though its switch
// is off.
TEST_F(CleanScreen, AStepRowOffersItsOwnRunEvenWhenSwitchedOff) {
    ASSERT_FALSE(settings.isCleanupStepEnabled("TEMPFILES"));
    ASSERT_TRUE(SWUITestDriver::tapRow(localized("TEMPFILES")));
    advance(0.5);
    auto sheet = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->sheet);
    EXPECT_NE(std::find(sheet->buttons.begin(), sheet->buttons.end(), localized("ANALYZEBTN")), sheet->buttons.end());
    dismissAlert(localized("ANALYZEBTN"));
    advance(0.5);
    EXPECT_EQ(screen->presentedViewController(), runner.get());
    EXPECT_TRUE(runner->analyze());
    // Only the tapped step is handed to the runner, whatever the switches say.
    EXPECT_EQ(runner->activeSteps(), std::vector<std::string>{"TEMPFILES"});
    EXPECT_EQ(runner->cleanupView()->titleText(), localized("ANALYZELBL"));
}

// Two steps are switched on, so the QuickCore run deletes two files.
TEST_F(CleanScreen, TheBarButtonsHandTheEnabledStepsToTheRunner) {
    flip("SAFARI");
    flip("LOGFILES");
    ASSERT_TRUE(SWUITestDriver::tap(localized("CLEANBTN")));
    // The tap sets the runner's mode, title and first footer at once, before any tick; the footer
    // names SAFARI.
    EXPECT_FALSE(runner->analyze());
    EXPECT_EQ(runner->cleanupView()->titleText(), localized("CLEANLBL"));
    EXPECT_EQ(runner->cleanupView()->footerText(), localized("SAFARI"));
    advance(0.5);
    EXPECT_EQ(screen->presentedViewController(), runner.get());
    // The worker runs in real time, so each iteration gives it a millisecond and then ticks the
    // clock, for at most 2000 rounds until the completion alert shows.
    for (int i = 0; i < 2000 && !SWUITestDriver::visibleAlert(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        advance(0.5);
    }
    auto alert = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message.find(localized("DELETEDFILES") + ": 2"), std::string::npos) << alert->message;
    dismissAlert("Ok");
    advance(1);
    // Pressing Ok on the completion alert also dismisses the runner from the screen.
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "Ok closes the runner";
    EXPECT_FALSE(runner->analyze());

    // The same runner is reused, and Analyze switches it back to analysis mode with its own title.
    ASSERT_TRUE(SWUITestDriver::tap(localized("ANALYZEBTN")));
    EXPECT_TRUE(runner->analyze());
    EXPECT_EQ(runner->cleanupView()->titleText(), localized("ANALYZELBL"));
}

// The panel is a subview of the table, and the 90-point height of section 0's header matches the
// panel's frame height, so the panel occupies that header.
TEST_F(CleanScreen, TheDiskPanelSitsAboveTheSteps) {
    const auto& panel = screen->diskUsageView();
    EXPECT_EQ(panel->superview(), screen->tableView().get());
    EXPECT_EQ(panel->frame(), CGRectMake(10, 0, 355, 90));
    EXPECT_EQ(screen->heightForHeaderInSection(*screen->tableView(), 0), 90);
    // Section 1 gets a single-space title.
    EXPECT_EQ(screen->titleForHeaderInSection(*screen->tableView(), 1), " ");
    // One row per step, in the settings' order, then the three configuration rows.
    auto steps = screen->dataSource().sectionWithName("cleanupSettings")->allRowNames();
    EXPECT_EQ(steps, settings.allCleanupSteps());
    EXPECT_EQ(screen->dataSource().sectionWithName("configuration")->allRowNames(),
              (std::vector<std::string>{"fileTypeConfiguration", "customFilesConfiguration", "excludedAppsConfiguration"}));
    EXPECT_TRUE(screen->dataSource().sectionWithName("cleanupSettings")->rowWithName("LOGFILES")->image);
    // A screenshot is written only when SWEEPORA_SCREENSHOTS names a folder.
    if (const char* shots = std::getenv("SWEEPORA_SCREENSHOTS")) SWUITestDriver::screenshot(std::string(shots) + "/clean-screen.png");
}

}  // namespace
