// The alert facade on both alert generations (the Foundation version picks
// the generation): every preset as the user reads it, the usage rules, the
// countdown, showing without a view controller, text fields, and a device
// action behind the HUD. Runs in a device sandbox: the presets read the
// bundle's string table, and the device action runs the device's tools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Services/UIDevice+Actions.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSException.h"
#include "TestSupport.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIViewController.h"
#include "View/Alerts/SWACConcrete_Controller.h"
#include "View/Alerts/SWACConcrete_View.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/Presenters/SWActivityHUD.h"

namespace {

using namespace SWAlertControllerSWPresets;
using Log = std::vector<std::string>;
using Buttons = std::vector<std::string>;
using SWUITestDriver::SWVisibleAlert;

// The two generations: the platform's alert controller (iOS 8 on) and the
// alert view and action sheet before it.
struct Generation {
    const char* name;
    double foundationVersion;
    bool forceViewAPI;
};
const Generation kGenerations[] = {
    {"alert controller", kSWFoundationVersion_iOS_8_0, false},
    {"alert view", kSWFoundationVersion_iOS_7_0, false},
    {"alert view by choice", kSWFoundationVersion_iOS_8_0, true},
};

// Each test in this suite runs once for every entry of kGenerations. SetUp puts the window on
// screen with a white root view controller that the alerts are shown from.
class AlertFacadeTest : public ::testing::TestWithParam<Generation>, public SWTest::UIKitTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice()) << "runs device tools: only inside a device";
        // Both settings are made before the test body builds any alert, so every alert in the test
        // belongs to this entry's generation.
        SWSetFoundationVersionNumberForTesting(GetParam().foundationVersion);
        SWAlertController::setForceViewAPI(GetParam().forceViewAPI);
        root->view()->setBackgroundColor(UIColor::whiteColor());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Runs what the manual clock has due at the current time, so the window has appeared
        // before the test body starts.
        advance(0);
    }
    void TearDown() override {
        // Any presentation still under way is finished, and the two seconds let its dismissal end
        // before the root is detached.
        UIViewController::finishRunningPresentation();
        advance(2);
        window->setRootViewController(nullptr);
        // The forced flag is static, so it is cleared here; otherwise the "by choice" entry would
        // carry it into the next entry's tests.
        SWAlertController::setForceViewAPI(false);
    }
    // True only for the first entry. The "alert view" entry fails on its version of iOS 7, and the
    // "by choice" entry fails on its forced flag.
    bool platformGeneration() const { return !GetParam().forceViewAPI && GetParam().foundationVersion >= kSWFoundationVersion_iOS_8_0; }

    // Shows the alert and answers what the user reads.
    SWVisibleAlert shown(SWAlertController& alert, UIViewController* controller) {
        alert.showInViewController(controller);
        // Half a second covers the presentation, so the driver can read the alert.
        advance(0.5);
        auto visible = SWUITestDriver::visibleAlert();
        EXPECT_TRUE(visible);
        // When no alert shows, the failure is recorded and an empty alert is returned, so the
        // checks that follow fail instead of crashing.
        return visible.value_or(SWVisibleAlert{});
    }
    void press(const std::string& title) {
        EXPECT_TRUE(SWUITestDriver::pressAlertButton(title)) << title;
        // The half second lets the dismissal finish, and the pressed action's handler runs within
        // it.
        advance(0.5);
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
};

TEST_P(AlertFacadeTest, PresetsAsTheUserReadsThem) {
    // These are the defaults with nothing set. The title comes from the bundle's string table,
    // which is why this test needs the device.
    EXPECT_EQ(SWAlertController::countdownPlaceholder(), "<countdown>");
    EXPECT_EQ(defaultTitle(), "Sweepora");
    Log log;
    // Each handler appends its label to the shared log, so the order of labels shows which buttons
    // ran and in what order.
    auto record = [&log](const char* what) { return [&log, what](SWAlertAction&) { log.push_back(what); }; };

    auto ok = okAlertWithHandler(record("ok"));
    // Without the flag argument the alert has no countdown, which gives a timeout of 0.
    EXPECT_EQ(ok->autoDismissTimeout(), 0u);
    auto okShown = shown(*ok, root.get());
    EXPECT_EQ(okShown.title, "Sweepora");
    EXPECT_EQ(okShown.message, "");
    EXPECT_EQ(okShown.buttons, Buttons{"Ok"});
    EXPECT_FALSE(okShown.sheet);
    // The facade's set holds the alert while it shows. After the press it is removed.
    EXPECT_EQ(SWAlertController::alertControllers().count(ok), 1u);
    press("Ok");
    EXPECT_EQ(log, Log{"ok"});
    EXPECT_EQ(SWAlertController::alertControllers().count(ok), 0u);

    auto yesNo = yesNoAlertWithYesHandler(record("yes"), record("no"));
    EXPECT_EQ(shown(*yesNo, root.get()).buttons, (Buttons{"No", "Yes"})) << "two buttons: cancel first";
    press("No");
    auto again = yesNoAlertWithYesHandler(record("yes"), record("no"));
    shown(*again, root.get());
    press("Yes");
    EXPECT_EQ(log, (Log{"ok", "no", "yes"}));

    // SWDeviceActionNone makes no alert at all. The other actions below each get a Yes/No alert.
    EXPECT_EQ(yesNoAlertWithDeviceAction(SWDeviceActionNone), nullptr);
    struct DeviceCase {
        unsigned long action;
        std::string message;
    } deviceCases[] = {
        {SWDeviceActionRespring, "The home screen must restart for the changes to take effect. Restart it now?"},
        {SWDeviceActionRebuildUICacheAndRespring,
         "The home screen must restart for the changes to take effect. Restart it now?"},
        {SWDeviceActionReboot, "The device must restart for the changes to take effect. Restart it now?"},
        {7, ""},
    };
    for (const auto& c : deviceCases) {
        SCOPED_TRACE(c.action);
        auto ask = yesNoAlertWithDeviceAction(c.action);
        ASSERT_TRUE(ask);
        auto asked = shown(*ask, root.get());
        EXPECT_EQ(asked.title, "Sweepora");
        EXPECT_EQ(asked.message, c.message);
        EXPECT_EQ(asked.buttons, (Buttons{"No", "Yes"}));
        press("No");
    }

    auto sheet = defaultActionSheet();
    EXPECT_EQ(sheet->preferredStyle(), UIAlertControllerStyleActionSheet);
    // The default sheet has no title and a Cancel button only.
    EXPECT_EQ(sheet->title(), std::nullopt);
    auto sheetShown = shown(*sheet, root.get());
    EXPECT_TRUE(sheetShown.sheet);
    EXPECT_EQ(sheetShown.buttons, Buttons{"Cancel"});
    press("Cancel");

    for (bool warning : {false, true}) {
        SCOPED_TRACE(warning);
        auto analyzeClean = analyzeCleanSheetWithAnalyzeHandler(record("analyze"), record("clean"), warning);
        auto read = shown(*analyzeClean, root.get());
        // A title appears only with the warning; without it the title reads as empty.
        EXPECT_EQ(read.title, warning ? "Test mode is off: cleaning deletes files for good. Analyze first to see what would go." : "");
        // The sheet's cancel button comes last on both generations.
        EXPECT_EQ(read.buttons.back(), "Cancel");
        EXPECT_EQ(read.buttons.size(), 3u);
        // The first round presses Analyze and the second Clean, which appends "analyze" and then
        // "clean" to the log.
        press(warning ? "Clean" : "Analyze");
    }
    EXPECT_EQ(log, (Log{"ok", "no", "yes", "analyze", "clean"}));
}

TEST_P(AlertFacadeTest, CountdownEndsInTheFlaggedAction) {
    Log log;
    // The true argument flags the Ok action for the countdown, which gives the ten-second timeout
    // checked next.
    auto alert = okAlertWithHandler([&](SWAlertAction&) { log.push_back("ok"); }, true);
    EXPECT_EQ(alert->autoDismissTimeout(), 10u);
    alert->setMessage("Closing in <countdown> s");
    alert->setDidDismissBlock([&] { log.push_back("gone"); });
    alert->setWillDismissBlock([&] { log.push_back("going"); });
    alert->showInViewController(root.get());
    advance(0);
    EXPECT_EQ(alert->message(), "Closing in 10 s");
    EXPECT_EQ(alert->countdownMessageFormat(), "Closing in <countdown> s");
    // "Closing in " is 11 characters, so the placeholder starts at 11, and "<countdown>" is 11
    // characters long.
    EXPECT_EQ(alert->countDownPlaceholderRange(), NSMakeRange(11, 11));
    // Each second lowers the number by one, from 9 down to 0. No handler runs before the last
    // tick.
    for (int left = 9; left >= 0; --left) {
        advance(1);
        EXPECT_EQ(SWUITestDriver::visibleAlert().value_or(SWVisibleAlert{}).message,
                  "Closing in " + std::to_string(left) + " s");
        if (left > 0) {
            EXPECT_TRUE(log.empty());
        }
    }
    // The extra half second lets the alert finish going away after the countdown has hit 0.
    advance(0.5);
    // The flagged action's handler runs once the alert has gone.
    EXPECT_EQ(log, (Log{"going", "ok", "gone"}));
    EXPECT_TRUE(alert->shouldPerformAutoDismissAction());
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    // Once the alert has gone, it has let go of its timer and has left the facade's set.
    EXPECT_FALSE(alert->autoDismissTimer());
    EXPECT_EQ(SWAlertController::alertControllers().count(alert), 0u);
}

TEST_P(AlertFacadeTest, CountdownWithoutPlaceholderAndATapBeforeItEnds) {
    Log log;
    // A null no-handler is allowed. The true argument flags Yes for the countdown.
    auto silent = yesNoAlertWithYesHandler([&](SWAlertAction&) { log.push_back("yes"); }, nullptr, true);
    silent->setMessage("No number here");
    shown(*silent, root.get());
    // Second by second, as the timer fires on a device.
    for (int second = 0; second < 9; ++second) advance(1);
    // After nine seconds the message is still as set, because with no placeholder there is nothing
    // to replace.
    EXPECT_EQ(SWUITestDriver::visibleAlert().value_or(SWVisibleAlert{}).message, "No number here");
    // The tenth second ends the countdown, and the half second after it lets the dismissal run the
    // Yes handler.
    advance(1);
    advance(0.5);
    EXPECT_EQ(log, Log{"yes"});
    EXPECT_FALSE(SWUITestDriver::visibleAlert());

    // Answered before the countdown ends: the timer stops, the flagged
    // action does not run.
    auto tapped = yesNoAlertWithYesHandler([&](SWAlertAction&) { log.push_back("yes"); },
                                           [&](SWAlertAction&) { log.push_back("no"); }, true);
    shown(*tapped, root.get());
    // A weak pointer, so the test does not keep the timer alive. Its expiry after the press shows
    // the alert dropped the timer.
    std::weak_ptr<NSTimer> timer = tapped->autoDismissTimer();
    ASSERT_FALSE(timer.expired());
    advance(1);
    advance(1);
    press("No");
    EXPECT_TRUE(timer.expired());
    // Fifteen seconds run well past the ten-second countdown, to show the stopped timer never
    // fires the Yes handler.
    for (int second = 0; second < 15; ++second) advance(1);
    EXPECT_EQ(log, (Log{"yes", "no"}));
    EXPECT_FALSE(tapped->shouldPerformAutoDismissAction());
}

TEST_P(AlertFacadeTest, UsageRulesRaise) {
    // The call fails the test if it returns normally. An exception of any type other than
    // NSException is not caught here.
    auto raises = [](const std::function<void()>& call, const std::string& reason) {
        try {
            call();
            ADD_FAILURE() << "no exception: " << reason;
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), NSInternalInconsistencyException);
            EXPECT_EQ(e.reason(), reason);
        }
    };
    auto action = [](UIAlertActionStyle style, bool flagged = false) {
        auto made = SWAlertAction::actionWithTitle("x", style, nullptr);
        made->setAutoDismissFlag(flagged);
        return made;
    };
    // The order of additions matters. The flagged destructive action uses up the one auto-dismiss
    // flag, so the flagged default action after it is refused for that flag.
    auto alert = SWAlertController::alertControllerWithTitle("t", std::nullopt, UIAlertControllerStyleAlert);
    alert->addAction(action(UIAlertActionStyleCancel));
    raises([&] { alert->addAction(action(UIAlertActionStyleCancel)); },
           "SWAlertController can only have one action with a style of UIAlertActionStyleCancel.");
    alert->addAction(action(UIAlertActionStyleDestructive, true));
    raises([&] { alert->addAction(action(UIAlertActionStyleDestructive)); },
           "SWAlertController can only have one action with a style of UIAlertActionStyleDestructive.");
    raises([&] { alert->addAction(action(UIAlertActionStyleDefault, true)); },
           "SWAlertController can only have one action with the autoDismissFlag property set to YES.");
    // Two actions and a field: a third action is refused.
    int configured = 0;
    // This configures the field once and counts the run, so configured is 1 from here on.
    alert->showTextFieldWithConfigurationHandler([&](UITextField& field) {
        ++configured;
        field.setPlaceholder("Name");
    });
    ASSERT_TRUE(alert->textField());
    raises([&] { alert->addAction(action(UIAlertActionStyleDefault)); },
           "SWAlertController can have a maximum of two actions when it has a text field.");
    // The refused action is not added.
    EXPECT_EQ(alert->actions().size(), 2u);
    // A field on an alert with three actions is allowed.
    auto three = SWAlertController::alertControllerWithTitle("t", std::nullopt, UIAlertControllerStyleAlert);
    for (int i = 0; i < 3; ++i) three->addAction(action(UIAlertActionStyleDefault));
    three->showTextFieldWithConfigurationHandler(nullptr);
    EXPECT_TRUE(three->textField());

    auto sheet = defaultActionSheet();
    raises([&] { sheet->show(); }, "The 'show' method is only supported on an alert with style UIAlertControllerStyleAlert.");
    raises([&] { sheet->showInViewController(nullptr); },
           "A valid view controller is required to display an alert with style UIAlertControllerStyleActionSheet.");
    raises([&] { sheet->showTextFieldWithConfigurationHandler(nullptr); },
           "Text field is only supported on an alert with style UIAlertControllerStyleAlert.");
    raises([&] { sheet->textField(); }, "Text field is only supported on an alert with style UIAlertControllerStyleAlert.");
    // None of the refused calls on the sheet left it in the facade's set.
    EXPECT_TRUE(SWAlertController::alertControllers().empty());

    raises([] { SWAlertController::setCountdownPlaceholder(""); }, "Default countdown placeholder cannot be empty or nil.");
    // The refused call leaves the default placeholder in place.
    EXPECT_EQ(SWAlertController::countdownPlaceholder(), "<countdown>");

    // The field typed into is what the handler reads.
    std::string typed;
    auto rename = SWAlertController::alertControllerWithTitle("Rename", std::nullopt, UIAlertControllerStyleAlert);
    rename->addAction(SWAlertAction::actionWithTitle("Save", UIAlertActionStyleDefault,
                                                     [&](SWAlertAction&) { typed = rename->textField()->text(); }));
    rename->showTextFieldWithConfigurationHandler([&](UITextField&) { ++configured; });
    rename->showTextFieldWithConfigurationHandler([&](UITextField&) { ++configured; });
    // The platform's controller configures its one field once; the older
    // alert configures it on every call.
    EXPECT_EQ(configured, platformGeneration() ? 2 : 3);
    rename->showInViewController(root.get());
    advance(0.5);
    rename->textField()->becomeFirstResponder();
    SWUITestDriver::typeText("Logs");
    press("Save");
    // The Save handler reads the field when it runs, so it gets the typed text.
    EXPECT_EQ(typed, "Logs");
}

TEST_P(AlertFacadeTest, ShownWithoutAViewControllerInAWindowOfItsOwn) {
    Log log;
    auto alert = okAlertWithHandler([&](SWAlertAction&) { log.push_back("ok"); });
    alert->show();
    advance(0.5);
    ASSERT_TRUE(SWUITestDriver::visibleAlert());
    // Above every other window, the application's own included.
    auto windows = UIApplication::sharedApplication().windows();
    ASSERT_GE(windows.size(), 2u);
    // The last window's level is at least UIWindowLevelAlert.
    EXPECT_GT(windows.back()->windowLevel(), UIWindowLevelAlert - 1);
    if (platformGeneration()) {
        // The cast is valid only for the platform generation; the older alerts use the view-based
        // concrete controller.
        auto& concrete = static_cast<SWACConcrete_Controller&>(*alert->concreteController());
        ASSERT_TRUE(concrete.window());
        EXPECT_EQ(concrete.window()->windowLevel(), UIWindowLevelAlert + 1);
        EXPECT_EQ(concrete.window()->frame(), window->frame());
    }
    press("Ok");
    EXPECT_EQ(log, Log{"ok"});
    advance(0.5);
    // The alert's window has gone with it.
    for (UIWindow* shownWindow : UIApplication::sharedApplication().windows())
        EXPECT_FALSE(!shownWindow->isHidden() && shownWindow->windowLevel() >= UIWindowLevelAlert);
    if (platformGeneration()) {
        EXPECT_FALSE(static_cast<SWACConcrete_Controller&>(*alert->concreteController()).window());
    }
    EXPECT_TRUE(SWAlertController::alertControllers().empty());

    // A dismissal from code runs no handler.
    auto dismissed = okAlertWithHandler([&](SWAlertAction&) { log.push_back("ok"); });
    dismissed->show();
    advance(0.5);
    dismissed->dismiss();
    advance(0.5);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    EXPECT_EQ(log, Log{"ok"});
}

TEST_P(AlertFacadeTest, ADeviceActionCoversTheWindowAndActsASecondLater) {
    // Recorded tool calls are cleared first, so the only call read back later is the one this
    // alert starts.
    clearDeviceToolCalls(DeviceImage("/"));
    auto ask = yesNoAlertWithDeviceAction(SWDeviceActionReboot);
    shown(*ask, root.get());
    ASSERT_TRUE(SWUITestDriver::pressAlertButton("Yes"));
    // The handler runs once the alert has gone: the HUD covers the window
    // from then on, and the device reboots a second later.
    for (int step = 0; step < 50 && SWFullScreenPresenter::presenters().empty(); ++step) advance(0.01);
    ASSERT_EQ(SWFullScreenPresenter::presenters().size(), 1u);
    auto hud = std::dynamic_pointer_cast<SWActivityHUD>(*SWFullScreenPresenter::presenters().begin());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->window(), window.get());
    EXPECT_EQ(hud->contentView()->superview(), window.get());
    EXPECT_TRUE(hud->activityView()->isSpinning());
    // 0.95 s after the HUD shows, no tool has run yet; at 1.05 s the reboot has been recorded.
    advance(0.95);
    EXPECT_TRUE(readDeviceToolCalls(DeviceImage("/")).empty());
    advance(0.1);
    EXPECT_EQ(readDeviceToolCalls(DeviceImage("/")), (std::vector<DeviceToolCall>{{"reboot"}}));
    // The HUD stays: the device is going down.
    advance(5);
    EXPECT_TRUE(hud->isPresented());
    // The HUD is dismissed by hand, so the next test starts without it.
    hud->dismiss();
    advance(2);

    // A device-action action made with SWDeviceActionNone is null, just like the alert.
    EXPECT_EQ(SWAlertAction::actionWithTitle("x", UIAlertActionStyleDefault, SWDeviceActionNone), nullptr);
}

TEST_P(AlertFacadeTest, AnAlertNobodyKeepsStillRunsThePressedHandler) {
    // Screens show an alert and let it go: the facade's set keeps it until
    // it has gone, and the pressed action's handler must still run then.
    int ran = 0;
    {
        // The only reference ends with this block, so after it the facade's set is the only thing
        // holding the alert.
        auto alert = okAlertWithHandler([&ran](SWAlertAction&) { ++ran; });
        shown(*alert, root.get());
    }
    press("Ok");
    advance(0.5);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
}

TEST_P(AlertFacadeTest, OlderAlertsPutTheCancelButtonWhereThePlatformDoes) {
    // Only the two older entries run this test.
    if (platformGeneration()) GTEST_SKIP() << "the alert controller orders its buttons itself";
    auto make = [](std::vector<UIAlertActionStyle> styles) {
        auto alert = SWAlertController::alertControllerWithTitle("t", std::nullopt, UIAlertControllerStyleAlert);
        for (size_t i = 0; i < styles.size(); ++i)
            alert->addAction(SWAlertAction::actionWithTitle(std::to_string(i), styles[i], nullptr));
        return alert;
    };
    struct Case {
        std::vector<UIAlertActionStyle> styles;
        Buttons order;
        // -1 stands for an alert without a cancel button.
        long cancelIndex;
    } cases[] = {
        {{UIAlertActionStyleDefault, UIAlertActionStyleCancel}, {"1", "0"}, 0},
        {{UIAlertActionStyleCancel, UIAlertActionStyleDefault, UIAlertActionStyleDefault}, {"1", "2", "0"}, 2},
        {{UIAlertActionStyleDefault}, {"0"}, -1},
    };
    for (const auto& c : cases) {
        auto alert = make(c.styles);
        alert->showInViewController(root.get());
        advance(0.5);
        // The cast to the view-based concrete controller is valid because the platform generation
        // was skipped.
        auto& concrete = static_cast<SWACConcrete_View&>(*alert->concreteController());
        Buttons order;
        for (const auto& action : concrete.buttonActions()) order.push_back(action->title());
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(concrete.control().cancelButtonIndex(), c.cancelIndex);
        // A title set while shown shows at once.
        alert->setTitle("changed");
        EXPECT_EQ(SWUITestDriver::visibleAlert().value_or(SWVisibleAlert{}).title, "changed");
        alert->dismiss();
        advance(0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, AlertFacadeTest, ::testing::ValuesIn(kGenerations),
                         [](const auto& info) {
                             // Spaces become underscores, because parameter names in gtest may
                             // hold only letters, digits and underscores, e.g.
                             // "alert_view_by_choice".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
