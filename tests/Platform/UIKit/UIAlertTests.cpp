// Alerts of both generations: the alert controller's alerts and sheets
// with text fields, cancel actions and handlers after dismissal; the alert
// view's and action sheet's button indices and delegate calls; both drawn
// over a dimmed screen; before iOS 8, both standing in landscape as the
// turned interface stands; and the key window coming back when they go.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Foundation/NSException.h"
#include "UIKitTestSupport.h"
#include "Device/DeviceHardware.h"
#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/SWAlertOverlayView.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/SWKeyboardHost.h"
#include "UIKit/SWStatusBar.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UITabBarController.h"

namespace {

using SWTest::screenPixel;

using Log = std::vector<std::string>;

class Recorder : public UIAlertViewDelegate, public UIActionSheetDelegate {
public:
    void clickedButtonAtIndex(UIAlertView&, long i) override { log.push_back("clicked " + std::to_string(i)); }
    void willPresentAlertView(UIAlertView&) override { log.push_back("willPresent"); }
    void didPresentAlertView(UIAlertView&) override { log.push_back("didPresent"); }
    void willDismissWithButtonIndex(UIAlertView&, long i) override { log.push_back("willDismiss " + std::to_string(i)); }
    void didDismissWithButtonIndex(UIAlertView& alert, long i) override {
        log.push_back("didDismiss " + std::to_string(i));
        if (alert.alertViewStyle() == UIAlertViewStylePlainTextInput) typed = alert.textFieldAtIndex(0)->text();
    }
    void clickedButtonAtIndex(UIActionSheet&, long i) override { log.push_back("clicked " + std::to_string(i)); }
    void willPresentActionSheet(UIActionSheet&) override { log.push_back("willPresent"); }
    void didPresentActionSheet(UIActionSheet&) override { log.push_back("didPresent"); }
    void willDismissWithButtonIndex(UIActionSheet&, long i) override { log.push_back("willDismiss " + std::to_string(i)); }
    void didDismissWithButtonIndex(UIActionSheet&, long i) override { log.push_back("didDismiss " + std::to_string(i)); }
    Log take() { return std::exchange(log, {}); }
    Log log;
    std::string typed;
};

class UIAlertTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    UIAlertTest() {
        root->view()->setBackgroundColor(UIColor::whiteColor());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        advance(0);
    }
    ~UIAlertTest() override {
        UIViewController::finishRunningPresentation();
        if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
        advance(1);
        window->setRootViewController(nullptr);
    }
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    Recorder delegate;

    // "Sure?" with an OK button, of the generation the system shows; the
    // older alert view is returned to be kept alive while shown.
    std::shared_ptr<UIAlertView> showSureAlert() {
        if (UIAlertController::isAvailable()) {
            auto alert = UIAlertController::alertControllerWithTitle("Sure?", "", UIAlertControllerStyleAlert);
            alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault, nullptr));
            root->presentViewController(alert, true);
            return nullptr;
        }
        auto older = std::make_shared<UIAlertView>("Sure?", "", nullptr, "OK", std::vector<std::string>{});
        older->show();
        return older;
    }
};

// A window shown over the key window (an alert's) gives the key back when
// it is hidden or destroyed, to the latest window that was key and still
// shows.
TEST_F(UIAlertTest, TheWindowThatWasKeyIsKeyAgainWhenTheOneOverItGoes) {
    auto& application = UIApplication::sharedApplication();
    auto over = std::make_shared<UIWindow>();
    over->setWindowLevel(UIWindowLevelAlert);
    over->makeKeyAndVisible();
    over->setHidden(true);
    EXPECT_EQ(application.keyWindow(), window.get()) << "hidden";

    over->makeKeyAndVisible();
    over.reset();
    EXPECT_EQ(application.keyWindow(), window.get()) << "destroyed";

    // Two deep, and a window hidden meanwhile is passed over.
    auto second = std::make_shared<UIWindow>();
    auto third = std::make_shared<UIWindow>();
    second->makeKeyAndVisible();
    third->makeKeyAndVisible();
    third->setHidden(true);
    EXPECT_EQ(application.keyWindow(), second.get());
    third->makeKeyAndVisible();
    second->setHidden(true);
    third->setHidden(true);
    EXPECT_EQ(application.keyWindow(), window.get());

    // With none to go back to, the hidden key window stays key.
    window->setHidden(true);
    EXPECT_EQ(application.keyWindow(), window.get());
    window->setHidden(false);
}

TEST_F(UIAlertTest, AlertControllerWithATextFieldAndACancelAction) {
    ASSERT_TRUE(UIAlertController::isAvailable());
    auto alert = UIAlertController::alertControllerWithTitle("Rename", "Give the entry a name.", UIAlertControllerStyleAlert);
    Log log;
    std::string typed;
    alert->addAction(UIAlertAction::actionWithTitle("Save", UIAlertActionStyleDefault, [&](UIAlertAction&) {
        log.push_back("save");
        typed = alert->textFields()[0]->text();
        // The handler runs once the alert has gone.
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }));
    alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, [&](UIAlertAction&) {
        log.push_back("cancel");
    }));
    alert->addTextFieldWithConfigurationHandler([](UITextField& field) { field.setPlaceholder("Name"); });
    EXPECT_THROW(alert->addAction(UIAlertAction::actionWithTitle("No", UIAlertActionStyleCancel, nullptr)), NSException);

    root->presentViewController(alert, true);
    advance(0.5);
    auto shown = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Rename");
    EXPECT_EQ(shown->message, "Give the entry a name.");
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Cancel", "Save"})) << "two: the cancel action first";
    EXPECT_FALSE(shown->sheet);
    EXPECT_TRUE(alert->textFields()[0]->isFirstResponder());
    // The screen behind is dimmed, the card white.
    EXPECT_TRUE(SWTest::near(screenPixel(5, 5), {153, 153, 153, 255}, 3)) << screenPixel(5, 5);
    EXPECT_GT(screenPixel(70, 200).r, 240);

    SWUITestDriver::typeText("Logs");
    EXPECT_EQ(SWUITestDriver::visibleAlert()->textFields, (std::vector<std::string>{"Logs"}));
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("Save"));
    EXPECT_TRUE(log.empty()) << "not before the alert has gone";
    advance(0.5);
    EXPECT_EQ(log, (Log{"save"}));
    EXPECT_EQ(typed, "Logs");
    EXPECT_FALSE(SWUITestDriver::visibleAlert());

    // Shown again, the cancel action.
    root->presentViewController(alert, false);
    advance(0);
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("Cancel"));
    advance(0.5);
    EXPECT_EQ(log, (Log{"save", "cancel"}));
}

TEST_F(UIAlertTest, AlertControllerSheetsAndTheirRules) {
    auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, "Clear the caches?", UIAlertControllerStyleActionSheet);
    EXPECT_THROW(sheet->addTextFieldWithConfigurationHandler(nullptr), NSException);
    EXPECT_EQ(sheet->popoverPresentationController(), nullptr) << "a phone";
    Log log;
    sheet->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, [&](auto&) { log.push_back("cancel"); }));
    sheet->addAction(UIAlertAction::actionWithTitle("Clear", UIAlertActionStyleDestructive, [&](auto&) { log.push_back("clear"); }));
    sheet->addAction(UIAlertAction::actionWithTitle("Analyze", UIAlertActionStyleDefault, [&](auto&) { log.push_back("analyze"); }));
    root->presentViewController(sheet, true);
    advance(0.5);
    auto shown = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->sheet);
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Clear", "Analyze", "Cancel"}));
    // The sheet sits at the bottom; the top of the screen is dimmed.
    EXPECT_GT(screenPixel(187, 640).r, 240);
    EXPECT_LT(screenPixel(187, 100).r, 160);
    // Cancel is semibold, drawn heavier than the system's bold (medium);
    // the others regular.
    for (size_t i = 0; i < 3; ++i) {
        auto* button = dynamic_cast<UIButton*>(SWAlertOverlayView::visibleAlerts().back()->buttonView(i));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->titleLabel()->font().weight(), i == 2 ? UIFontWeightSemibold : UIFontWeightRegular) << i;
    }
    EXPECT_GT(UIFont::systemFontOfSize(20, UIFontWeightSemibold).outlineAdjustment(),
              UIFont::boldSystemFontOfSize(20).outlineAdjustment());
    // A disabled action cannot be pressed.
    sheet->actions()[2]->setEnabled(false);
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("Analyze"));
    advance(0.5);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("Clear"));
    advance(0.5);
    EXPECT_EQ(log, (Log{"clear"}));
}

// Black and white bands two points high: sharp through clear glass, an even
// grey through frosted glass.
class Bands : public UIView {
public:
    using UIView::UIView;
    void drawRect(CGRect) override {
        UIColor::whiteColor().setFill();
        UIRectFill(bounds());
        UIColor::blackColor().setFill();
        for (CGFloat y = 0; y < bounds().size.height; y += 4) UIRectFill(CGRectMake(0, y, bounds().size.width, 2));
    }
};

// Part-way in: the sheet is on its way up whole (the view does not fade),
// and the glass of either is frosted from the first frame, the bands behind
// it reading as one grey.
TEST_F(UIAlertTest, SheetsSlideUpAndTheGlassIsFrostedFromTheFirstFrame) {
    struct Case {
        const char* name;
        UIAlertControllerStyle style;
        double after;
    };
    for (const Case& test : {Case{"completion alert", UIAlertControllerStyleAlert, 0.02},
                             Case{"sheet", UIAlertControllerStyleActionSheet, 0.15}}) {
        SCOPED_TRACE(test.name);
        auto bands = std::make_shared<Bands>(root->view()->bounds());
        root->view()->addSubview(bands);
        auto alert = UIAlertController::alertControllerWithTitle("Operation completed", "312 files deleted.", test.style);
        alert->addAction(UIAlertAction::actionWithTitle("Ok", UIAlertActionStyleDefault, nullptr));
        root->presentViewController(alert, true);
        advance(test.after);
        auto* overlay = static_cast<SWAlertOverlayView*>(alert->view().get());
        auto shownPanel = overlay->panel()->layer()->presentationLayer();
        ASSERT_TRUE(shownPanel);
        CGRect model = overlay->panel()->frame();
        CGRect shown = CGRectOffset(model, 0, shownPanel->affineTransform().ty);
        if (test.style == UIAlertControllerStyleActionSheet) {
            EXPECT_GT(shown.origin.y, model.origin.y + 20) << "still sliding up";
            EXPECT_LT(shown.origin.y, 667);
            EXPECT_EQ(overlay->layer()->presentationLayer()->opacity(), 1) << "a sheet does not fade";
        }
        // A line down the glass beside its text.
        auto picture = window->snapshotImage();
        int lightest = 0, darkest = 255;
        for (CGFloat y = shown.origin.y + 16; y < std::min<CGFloat>(shown.origin.y + 40, 666); y += 0.5) {
            int r = SWTest::pixelAt(*picture, int((shown.origin.x + 6) * 2), int(y * 2)).r;
            lightest = std::max(lightest, r), darkest = std::min(darkest, r);
        }
        EXPECT_LT(lightest - darkest, 40) << "the bands read through the glass";
        EXPECT_TRUE(SWUITestDriver::pressAlertButton("Ok"));
        advance(1);
        bands->removeFromSuperview();
    }
}

// While an alert is up, the tints behind it go grey from iOS 7 (the
// controller of iOS 8 and the older alert view alike) and come back once it
// goes; a view that keeps its own normal adjustment, and the alert itself,
// stay in colour. Below iOS 7 nothing changes.
TEST_F(UIAlertTest, TintsBehindAnAlertGoGreyFromIOS7) {
    struct Counter : UIView {
        void tintColorDidChange() override { ++changes; }
        int changes = 0;
    };
    auto counted = std::make_shared<Counter>();
    auto kept = std::make_shared<UIView>();
    kept->setTintAdjustmentMode(UIViewTintAdjustmentModeNormal);
    root->view()->addSubview(counted);
    root->view()->addSubview(kept);
    const UIColor blue = counted->tintColor();
    const UIColor grey = UIView::dimmedTintColor(blue);
    EXPECT_NE(grey, blue);
    EXPECT_EQ(grey.red(), grey.blue()) << "no hue left";

    struct Case {
        const char* name;
        double foundation;
        bool dims;
    } cases[] = {
        {"iOS 8: alert controller", kSWFoundationVersion_iOS_8_0, true},
        {"iOS 7: alert view", kSWFoundationVersion_iOS_7_0, true},
        {"iOS 6: alert view", kSWFoundationVersion_iOS_6_0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        EXPECT_EQ(UIView::respondsToTintAdjustmentMode(), c.dims);
        counted->changes = 0;
        std::shared_ptr<UIAlertView> older = showSureAlert();
        advance(0.5);
        ASSERT_TRUE(SWUITestDriver::visibleAlert());
        EXPECT_EQ(counted->tintAdjustmentMode(), c.dims ? UIViewTintAdjustmentModeDimmed : UIViewTintAdjustmentModeNormal);
        EXPECT_EQ(counted->tintColor(), c.dims ? grey : blue);
        EXPECT_EQ(counted->changes, c.dims ? 1 : 0);
        EXPECT_EQ(kept->tintColor(), blue);
        EXPECT_EQ(SWAlertOverlayView::visibleAlerts().back()->tintAdjustmentMode(), UIViewTintAdjustmentModeNormal);

        EXPECT_TRUE(SWUITestDriver::pressAlertButton("OK"));
        advance(0.5);
        EXPECT_FALSE(SWUITestDriver::visibleAlert());
        EXPECT_EQ(counted->tintColor(), blue);
        EXPECT_EQ(counted->tintAdjustmentMode(), UIViewTintAdjustmentModeNormal);
        EXPECT_EQ(counted->changes, c.dims ? 2 : 0);
    }
}

// Bar items go grey behind an alert as every tinted view does, titled and
// glyph items whose title colour was set (the appearance's) as well.
TEST_F(UIAlertTest, BarItemsWithATitleColourGoGreyBehindAnAlert) {
    const UIColor blue(0, 0.48, 1, 1);
    UIBarButtonItem::setAppearanceTitleTextColor(blue, 0);
    auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 20, 375, 44));
    auto item = std::make_shared<UINavigationItem>("Title");
    item->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>("Analyze", UIBarButtonItemStylePlain));
    item->setRightBarButtonItems({std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemStop),
                                  std::make_shared<UIBarButtonItem>("Edit", UIBarButtonItemStyleBordered)});
    bar->setItems({item});
    root->view()->addSubview(bar);
    // Pixels of the bar with a clear blue hue.
    auto bluePixels = [&] {
        auto image = window->snapshotImage();
        int n = 0;
        for (int y = 40; y < 128; ++y)
            for (int x = 0; x < 750; ++x) {
                SWTest::RGBA p = SWTest::pixelAt(*image, x, y);
                if (p.b > p.r + 60) ++n;
            }
        return n;
    };
    for (double foundation : {kSWFoundationVersion_iOS_8_0, kSWFoundationVersion_iOS_7_0}) {
        SCOPED_TRACE(foundation);
        SWSetFoundationVersionNumberForTesting(foundation);
        bar->setNeedsLayout();
        advance(0);
        EXPECT_GT(bluePixels(), 200);
        std::shared_ptr<UIAlertView> older = showSureAlert();
        advance(0.5);
        EXPECT_EQ(bluePixels(), 0);
        EXPECT_TRUE(SWUITestDriver::pressAlertButton("OK"));
        advance(0.5);
        EXPECT_GT(bluePixels(), 200);
    }
    UIBarButtonItem::setAppearanceTitleTextColor(std::nullopt, 0);
}

TEST_F(UIAlertTest, AlertViewsWithATextFieldCallTheirDelegateInOrder) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_0);
    EXPECT_FALSE(UIAlertController::isAvailable());
    ASSERT_TRUE(UIAlertView::respondsToSetAlertViewStyle());
    auto alert = std::make_shared<UIAlertView>("Rename", "A new name", &delegate, "Cancel", std::vector<std::string>{"OK"});
    alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_THROW(alert->textFieldAtIndex(1), NSException);
    alert->show();
    EXPECT_EQ(delegate.take(), (Log{"willPresent"}));
    EXPECT_TRUE(alert->isVisible());
    advance(0.3);
    EXPECT_EQ(delegate.take(), (Log{"didPresent"}));
    EXPECT_EQ(SWUITestDriver::visibleAlert()->buttons, (std::vector<std::string>{"Cancel", "OK"}));
    SWUITestDriver::typeText("Logs");
    std::weak_ptr<UIAlertView> weak = alert;
    alert.reset();  // showing keeps it alive
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("OK"));
    EXPECT_EQ(delegate.take(), (Log{"clicked 1", "willDismiss 1"}));
    advance(0.3);
    EXPECT_EQ(delegate.take(), (Log{"didDismiss 1"}));
    EXPECT_EQ(delegate.typed, "Logs");
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(UIApplication::sharedApplication().keyWindow(), window.get()) << "the key window comes back";

    // Three buttons stack, the cancel button last; dismissing by call.
    auto three = std::make_shared<UIAlertView>("Title", "", &delegate, "Cancel", std::vector<std::string>{"One", "Two"});
    three->show();
    advance(0.3);
    delegate.take();
    EXPECT_EQ(SWUITestDriver::visibleAlert()->buttons, (std::vector<std::string>{"One", "Two", "Cancel"}));
    three->dismissWithClickedButtonIndex(-1, false);
    advance(0);
    EXPECT_EQ(delegate.take(), (Log{"willDismiss -1", "didDismiss -1"}));
}

TEST_F(UIAlertTest, IOS4AlertViewsAddTheirFieldTheOldWay) {
    SWSetFoundationVersionNumberForTesting(751.32);
    EXPECT_FALSE(UIAlertView::respondsToSetAlertViewStyle());
    auto alert = std::make_shared<UIAlertView>("Name", "", &delegate, "Cancel", std::vector<std::string>{"OK"});
    UITextField* field = alert->addTextFieldWithValue("", "");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(alert->textFieldAtIndex(0), field);
    alert->show();
    advance(0.3);
    EXPECT_EQ(SWUITestDriver::visibleAlert()->textFields.size(), 1u);
    // The older card: dark blue.
    SWTest::RGBA card = screenPixel(187, SWAlertOverlayView::visibleAlerts().back()->panel()->frame().origin.y + 6);
    EXPECT_LT(card.r, 80);
    EXPECT_GT(card.b, card.r);
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("Cancel"));
    advance(0.3);
    EXPECT_EQ(delegate.take(), (Log{"willPresent", "didPresent", "clicked 0", "willDismiss 0", "didDismiss 0"}));
}

TEST_F(UIAlertTest, ActionSheetsNumberTheirButtonsAndShowFromEveryPlace) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_6_0);
    auto tabs = std::make_shared<UITabBarController>();
    auto make = [&] {
        return std::make_shared<UIActionSheet>("Clean now?", &delegate, "Cancel", "Clean", std::vector<std::string>{"Analyze"});
    };
    auto sheet = make();
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->addButtonWithTitle("More"), 3);
    sheet->setCancelButtonIndex(2);
    sheet->showFromTabBar(tabs->tabBar());
    advance(0.5);
    auto shown = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->buttons, (std::vector<std::string>{"Clean", "Analyze", "More", "Cancel"}));
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("More"));
    advance(0.5);
    EXPECT_EQ(delegate.take(), (Log{"willPresent", "didPresent", "clicked 3", "willDismiss 3", "didDismiss 3"}));

    // Every other form shows the same sheet on a phone.
    auto item = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemAction);
    for (int form = 0; form < 4; ++form) {
        auto s = make();
        if (form == 0) s->showInView(root->view().get());
        if (form == 1) s->showFromToolbar(nullptr);
        if (form == 2) s->showFromBarButtonItem(item.get(), true);
        if (form == 3) s->showFromRect(CGRectMake(10, 10, 20, 20), root->view().get(), true);
        advance(0.5);
        EXPECT_TRUE(s->isVisible());
        EXPECT_TRUE(SWUITestDriver::visibleAlert() && SWUITestDriver::visibleAlert()->sheet) << form;
        EXPECT_TRUE(SWUITestDriver::pressAlertButton("Cancel"));
        advance(0.5);
        EXPECT_FALSE(s->isVisible());
    }
}

// A screen that turns every way on every system (below iOS 6 the
// controller alone decides).
class TurningController : public UIViewController {
public:
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) const override { return true; }
};

struct OlderSystem {
    const char* name;
    double foundation;
};
const OlderSystem kOlderSystems[] = {{"7.1", kSWFoundationVersion_iOS_7_1},
                                     {"6.1", kSWFoundationVersion_iOS_6_0 + 1},
                                     {"5.1", kSWFoundationVersion_iOS_5_0 + 1}};

// Where a view stands on the screen, and in the alert's own coordinates.
CGRect onScreen(UIView& view) { return view.convertRectToView(view.bounds(), nullptr); }
CGRect inOverlay(SWAlertOverlayView& overlay, UIView& view) { return overlay.convertRectFromView(view.bounds(), &view); }
bool nearlyEqual(CGRect a, CGRect b) {
    return std::fabs(a.origin.x - b.origin.x) < 1e-6 && std::fabs(a.origin.y - b.origin.y) < 1e-6 &&
           std::fabs(a.size.width - b.size.width) < 1e-6 && std::fabs(a.size.height - b.size.height) < 1e-6;
}

// Before iOS 8 the windows stay upright and the interface is turned within
// them: alert views and action sheets stand as it does, whether shown after
// the turn or turned under. The alert is upright and centred in the
// landscape screen, the sheet rises from its bottom edge, and each button
// answers a tap where it is drawn.
TEST_F(UIAlertTest, OlderAlertsAndSheetsStandAsTheTurnedInterfaceDoes) {
    auto turning = std::make_shared<TurningController>();
    window->setRootViewController(turning);
    advance(0);
    auto& app = UIApplication::sharedApplication();
    for (const OlderSystem& system : kOlderSystems)
        for (UIInterfaceOrientation orientation : {UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationLandscapeRight})
            for (bool turnedUnder : {false, true})
                for (bool sheet : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << system.name << ", orientation " << orientation
                                                      << (turnedUnder ? ", turned under" : ", shown after the turn")
                                                      << (sheet ? ", sheet" : ", alert"));
                    SWSetFoundationVersionNumberForTesting(system.foundation);
                    std::shared_ptr<SWOlderAlert> shown;
                    if (!turnedUnder) app.rotateToInterfaceOrientation(orientation);
                    advance(1);
                    if (sheet) {
                        auto actionSheet = std::make_shared<UIActionSheet>("Clean now?", &delegate, "Cancel", "Clean",
                                                                           std::vector<std::string>{"Analyze"});
                        actionSheet->showInView(turning->view().get());
                        shown = actionSheet;
                    } else {
                        auto alert = std::make_shared<UIAlertView>("Sweepora", "Clean now?", &delegate, "Cancel",
                                                                   std::vector<std::string>{"OK"});
                        alert->show();
                        shown = alert;
                    }
                    advance(1);
                    if (turnedUnder) app.rotateToInterfaceOrientation(orientation);
                    advance(1);
                    ASSERT_EQ(app.statusBarOrientation(), orientation);
                    auto alerts = SWAlertOverlayView::visibleAlerts();
                    ASSERT_EQ(alerts.size(), 1u);
                    SWAlertOverlayView& overlay = *alerts.back();
                    // Turned as the interface's own view is, over the whole
                    // landscape screen.
                    EXPECT_EQ(overlay.transform(), turning->view()->transform());
                    EXPECT_EQ(overlay.bounds().size, CGSizeMake(667, 375));
                    EXPECT_TRUE(nearlyEqual(onScreen(overlay), CGRectMake(0, 0, 375, 667)));
                    UIView* cancel = overlay.buttonView(sheet ? 2 : 0);
                    ASSERT_TRUE(cancel);
                    if (sheet) {
                        // Across the landscape bottom, the cancel button lowest.
                        CGRect group = overlay.panel()->frame();
                        EXPECT_NEAR(CGRectGetMidX(group), 333.5, 1);
                        EXPECT_GE(group.size.width, 667 - 2 * 8);
                        CGFloat bottom = std::max(CGRectGetMaxY(group), CGRectGetMaxY(inOverlay(overlay, *cancel)));
                        EXPECT_LE(bottom, 375);
                        EXPECT_GE(bottom, 375 - 8 - 1);
                        EXPECT_GE(CGRectGetMinY(inOverlay(overlay, *cancel)), CGRectGetMaxY(inOverlay(overlay, *overlay.buttonView(1))));
                    } else {
                        CGRect card = overlay.panel()->frame();
                        EXPECT_NEAR(CGRectGetMidX(card), 333.5, 1);
                        EXPECT_NEAR(CGRectGetMidY(card), 187.5, 1);
                        EXPECT_LT(card.size.width, card.size.height * 3) << "a card, not a strip";
                    }
                    // Every button lies on the screen and a tap at its drawn
                    // centre presses it.
                    for (size_t i = 0; i < overlay.content().buttons.size(); ++i)
                        EXPECT_TRUE(CGRectContainsRect(CGRectMake(0, 0, 375, 667), onScreen(*overlay.buttonView(i)))) << i;
                    delegate.take();
                    EXPECT_TRUE(SWUITestDriver::pressAlertButton(sheet ? "Analyze" : "OK"));
                    advance(1);
                    EXPECT_EQ(delegate.take(), (Log{"clicked 1", "willDismiss 1", "didDismiss 1"}));
                    EXPECT_FALSE(shown->isVisible());
                    app.rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
                    advance(1);
                }
    window->setRootViewController(root);
    advance(0);
}

// The file-types alert in landscape before iOS 8: its field and buttons
// stand above the landscape keyboard, centred across the screen, and clear
// of the status bar; at least the first line of its long message shows,
// whole lines only, and the rest scrolls (from iOS 7 with the title, below in a box under it). On a
// short screen (320 points high in landscape) the card is squeezed to fit.
TEST_F(UIAlertTest, AnOlderAlertWithAFieldKeepsItsButtonsAboveTheLandscapeKeyboard) {
    struct Phone {
        const char* machine;
        double width, height;
    };
    for (const Phone& phone : {Phone{"iPhone7,2", 375, 667}, Phone{"iPhone5,2", 320, 568}}) {
        SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{phone.machine, phone.width, phone.height, 2});
        auto turning = std::make_shared<TurningController>();
        auto shownIn = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        shownIn->setRootViewController(turning);
        shownIn->makeKeyAndVisible();
        advance(0);
        auto& app = UIApplication::sharedApplication();
        for (const OlderSystem& system : kOlderSystems)
            for (UIInterfaceOrientation orientation : {UIInterfaceOrientationLandscapeLeft, UIInterfaceOrientationLandscapeRight}) {
                SCOPED_TRACE(::testing::Message() << phone.machine << ", " << system.name << ", orientation " << orientation);
                SWSetFoundationVersionNumberForTesting(system.foundation);
                app.rotateToInterfaceOrientation(orientation);
                advance(1);
                auto alert = std::make_shared<UIAlertView>(
                    "Sweepora", "File extensions to delete, separated by spaces (for example: tmp log bak).", &delegate,
                    "Cancel", std::vector<std::string>{"Apply"});
                alert->setAlertViewStyle(UIAlertViewStylePlainTextInput);
                alert->show();
                advance(1);
                ASSERT_TRUE(SWKeyboardHost::isVisible());
                CGRect keyboard = SWKeyboardHost::keyboardFrame();
                SWAlertOverlayView& overlay = *SWAlertOverlayView::visibleAlerts().back();
                EXPECT_EQ(overlay.transform(), turning->view()->transform());
                ASSERT_EQ(overlay.bounds().size, CGSizeMake(phone.height, phone.width));
                // Below the status bar and above the keyboard, in the
                // overlay's (the interface's) coordinates, and centred across.
                ASSERT_TRUE(SWStatusBar::isShown());
                const CGRect card = overlay.panel()->frame();
                EXPECT_GE(CGRectGetMinY(card), SWStatusBar::height());
                EXPECT_LE(CGRectGetMaxY(card), phone.width - 162);
                EXPECT_NEAR(CGRectGetMidX(card), phone.height / 2, 1);
                // The message's first line shows inside the scrolling area,
                // which reaches the message's end.
                UILabel* message = nullptr;
                UIScrollView* scroll = nullptr;
                for (UIView* v = overlay.panel(); v;) {
                    UIView* next = nullptr;
                    for (auto& sub : v->subviews()) {
                        if (auto* l = dynamic_cast<UILabel*>(sub.get()); l && l->text().starts_with("File extensions")) message = l;
                        if (auto* s = dynamic_cast<UIScrollView*>(sub.get())) next = scroll = s;
                    }
                    v = next;
                }
                ASSERT_TRUE(message && scroll);
                const CGRect shown = CGRectIntersection(inOverlay(overlay, *message), inOverlay(overlay, *scroll));
                EXPECT_GE(shown.size.height, message->font().lineHeight() - 0.5) << "a line of the message shows";
                // Whole lines: what shows of a message that scrolls with
                // the title (iOS 7) ends where a line ends, none cut through
                // (the older box keeps its padding under the text).
                if (system.foundation >= kSWFoundationVersion_iOS_7_0 && shown.size.height < message->frame().size.height - 0.5) {
                    const double lines = shown.size.height / message->font().lineHeight();
                    EXPECT_NEAR(lines, std::round(lines), 0.05) << "a line cut: " << lines << " lines show";
                }
                EXPECT_GE(scroll->contentSize().height, CGRectGetMaxY(message->frame()));
                for (UIView* part : {static_cast<UIView*>(alert->textFieldAtIndex(0)), overlay.buttonView(0), overlay.buttonView(1)}) {
                    ASSERT_TRUE(part);
                    CGRect rect = onScreen(*part);
                    EXPECT_FALSE(CGRectIntersectsRect(rect, keyboard)) << CGRectGetMinX(rect) << "," << CGRectGetMinY(rect);
                    EXPECT_TRUE(CGRectContainsRect(CGRectMake(0, 0, phone.width, phone.height), rect));
                    EXPECT_TRUE(CGRectContainsRect(CGRectInset(card, -0.01, -0.01), inOverlay(overlay, *part)));
                    EXPECT_GE(CGRectGetMinY(inOverlay(overlay, *part)), CGRectGetMaxY(shown));
                }
                delegate.take();
                EXPECT_TRUE(SWUITestDriver::pressAlertButton("Apply"));
                advance(1);
                EXPECT_EQ(delegate.take(), (Log{"clicked 1", "willDismiss 1", "didDismiss 1"}));
                app.rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
                advance(1);
            }
        shownIn->setRootViewController(nullptr);
    }
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, 2});
    window->makeKeyAndVisible();
    advance(0);
}

// A tablet's action sheet is a popover beside what it came from, its arrow
// pointing there, without its cancel button and over an undimmed screen; a
// tap outside it cancels (iOS 13 and iOS 6 alike).
TEST_F(UIAlertTest, TabletSheetsArePopoversThatATapOutsideCancels) {
    for (double version : {kSWFoundationVersion_iOS_13_0, kSWFoundationVersion_iOS_6_0}) {
        SCOPED_TRACE(::testing::Message() << "version " << version);
        SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPad6,7", 1024, 1366, 2});
        SWSetFoundationVersionNumberForTesting(version);
        auto pad = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        auto screen = std::make_shared<UIViewController>();
        screen->view()->setBackgroundColor(UIColor::whiteColor());
        auto row = std::make_shared<UIView>(CGRectMake(0, 300, 1024, 44));
        screen->view()->addSubview(row);
        pad->setRootViewController(screen);
        pad->makeKeyAndVisible();
        advance(0);
        Log log;
        std::shared_ptr<UIActionSheet> older;
        if (version >= kSWFoundationVersion_iOS_8_0) {
            auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, std::nullopt, UIAlertControllerStyleActionSheet);
            ASSERT_TRUE(sheet->popoverPresentationController());
            sheet->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, [&](auto&) { log.push_back("cancel"); }));
            sheet->addAction(UIAlertAction::actionWithTitle("Analyze", UIAlertActionStyleDefault, [&](auto&) { log.push_back("analyze"); }));
            sheet->addAction(UIAlertAction::actionWithTitle("Clean", UIAlertActionStyleDestructive, [&](auto&) { log.push_back("clean"); }));
            sheet->popoverPresentationController()->setSourceView(row.get());
            sheet->popoverPresentationController()->setSourceRect(row->bounds());
            screen->presentViewController(sheet, true);
        } else {
            older = std::make_shared<UIActionSheet>("", &delegate, "Cancel", "Clean", std::vector<std::string>{"Analyze"});
            older->showFromRect(row->bounds(), row.get(), true);
        }
        advance(0.5);
        auto alerts = SWAlertOverlayView::visibleAlerts();
        ASSERT_FALSE(alerts.empty());
        SWAlertOverlayView* overlay = alerts.back();
        EXPECT_TRUE(overlay->isPopover());
        // Narrow, just below the row (room for the arrow), centred under it.
        const CGRect panel = overlay->panel()->convertRectToView(overlay->panel()->bounds(), nullptr);
        const CGRect rowOnScreen = row->convertRectToView(row->bounds(), nullptr);
        EXPECT_LT(panel.size.width, 320);
        EXPECT_NEAR(CGRectGetMidX(panel), 512, 1);
        EXPECT_GE(panel.origin.y, CGRectGetMaxY(rowOnScreen) + 8);
        EXPECT_LE(panel.origin.y, CGRectGetMaxY(rowOnScreen) + 20);
        // Its buttons show, but not the cancel button.
        for (size_t i = 0; i < overlay->content().buttons.size(); ++i) {
            SCOPED_TRACE(overlay->content().buttons[i].title);
            UIView* button = overlay->buttonView(i);
            ASSERT_TRUE(button);
            const bool cancel = overlay->content().buttons[i].kind == SWAlertButton::Cancel;
            EXPECT_EQ(button->isHidden(), cancel);
            if (!cancel) {
                EXPECT_TRUE(CGRectContainsRect(panel, button->convertRectToView(button->bounds(), nullptr)));
            }
        }
        // Nothing is dimmed; a tap outside cancels.
        EXPECT_GT(screenPixel(100, 1000).r, 240);
        SWScreenInput::touch(0, UITouchPhaseBegan, {100, 1000});
        SWScreenInput::touch(0, UITouchPhaseEnded, {100, 1000});
        advance(0.5);
        EXPECT_TRUE(SWAlertOverlayView::visibleAlerts().empty());
        if (older) {
            EXPECT_EQ(delegate.take(), (Log{"willPresent", "didPresent", "clicked 2", "willDismiss 2", "didDismiss 2"}));
        } else {
            EXPECT_EQ(log, (Log{"cancel"}));
        }
        pad->setRootViewController(nullptr);
    }
}

}  // namespace
