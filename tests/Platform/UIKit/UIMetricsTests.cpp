// The system's metrics on each kind of device and orientation: the status
// bar, navigation bars, toolbars and tab bars, the safe area and the input
// views' heights; the status bar's content; a sheet on a turned phone; and
// the drawn keyboard's caps, shift states and callout.
#include <gtest/gtest.h>

#include <optional>

#include "CoreTelephony/CTTelephonyNetworkInfo.h"
#include "Device/DeviceHardware.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKitTestSupport.h"
#include "UIKit/SWKeyboardHost.h"
#include "SystemConfiguration/SCNetworkReachability.h"
#include "UIKit/SWStatusBar.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITextField.h"

using SWTest::RGBA;

namespace {

class UIMetricsTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    UIMetricsTest() { SWStatusBar::setFixedTimeText("9:41 AM"); }
    ~UIMetricsTest() override {
        if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
        UIViewController::finishRunningPresentation();
        advance(1);
        if (window) window->setRootViewController(nullptr);
        window.reset();
        advance(0);
        UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationPortrait);
        SWStatusBar::setFixedTimeText(std::nullopt);
        SWStatusBar::resetCarrierName();
        CTTelephonyNetworkInfo::setProviderForTesting(std::nullopt);
    }
    // Runs as the device, turned; a fresh window over the whole screen.
    void become(const char* machine, double width, double height, double version, UIInterfaceOrientation orientation) {
        if (window) window->setRootViewController(nullptr);
        SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{machine, width, height, 2});
        SWSetFoundationVersionNumberForTesting(version);
        UIApplication::sharedApplication().setStatusBarOrientation(orientation);
        window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        window->setBackgroundColor(UIColor::whiteColor());
    }
    void show(std::shared_ptr<UIViewController> root) {
        window->setRootViewController(std::move(root));
        window->makeKeyAndVisible();
        advance(0.5);
    }
    std::shared_ptr<UIImage> screen() {
        return UIImage::imageWithCGImage(SWCGImageCreateWithSurface(SWScreenRenderer::renderScreen()), 2, UIImageOrientationUp);
    }
    // Whether any pixel of the area (points) is darker than mid grey.
    bool inked(const UIImage& image, CGRect area) {
        for (int y = static_cast<int>(area.origin.y * 2); y < static_cast<int>(CGRectGetMaxY(area) * 2); ++y)
            for (int x = static_cast<int>(area.origin.x * 2); x < static_cast<int>(CGRectGetMaxX(area) * 2); ++x)
                if (SWTest::pixelAt(image, x, y).r < 128) return true;
        return false;
    }
    SWKeyboardKey key(const std::string& title) {
        for (const auto& k : SWKeyboardHost::visibleKeys())
            if (k.title == title) return k;
        ADD_FAILURE() << "no key " << title;
        return {};
    }
    std::shared_ptr<UIWindow> window;
};

struct MetricsCase {
    const char* device;
    double width, height;
    double version;
    UIInterfaceOrientation orientation;
    CGFloat statusBar;   // the status bar's frame height
    CGFloat navigationBar;
    CGFloat toolbar;     // including the bottom safe area under it
    CGFloat tabBar;      // likewise
    UIEdgeInsets safeArea;  // the window's
    CGFloat input;       // a picker in the keyboard's place, and the drawn keys
    CGFloat keyboard;    // the keyboard's frame, with the strip below the keys
};

TEST_F(UIMetricsTest, BarsSafeAreaAndInputViewsFollowTheDeviceAndItsOrientation) {
    const UIInterfaceOrientation portrait = UIInterfaceOrientationPortrait, right = UIInterfaceOrientationLandscapeRight,
                                 left = UIInterfaceOrientationLandscapeLeft;
    const MetricsCase cases[] = {
        {"iPhone7,2", 375, 667, kSWFoundationVersion_iOS_8_0, portrait, 20, 44, 44, 49, {20, 0, 0, 0}, 216, 216},
        // From iOS 8 a turned phone drops the status bar; bars are lower.
        {"iPhone7,2", 375, 667, kSWFoundationVersion_iOS_8_0, right, 0, 32, 32, 49, {0, 0, 0, 0}, 162, 162},
        // iOS 7 keeps the status bar.
        {"iPhone5,2", 320, 568, kSWFoundationVersion_iOS_7_0, left, 20, 32, 32, 49, {20, 0, 0, 0}, 162, 162},
        // So do the older systems, whose bars are as low.
        {"iPhone5,2", 320, 568, kSWFoundationVersion_iOS_6_0, right, 20, 32, 32, 49, {20, 0, 0, 0}, 162, 162},
        {"iPhone4,1", 320, 480, kSWFoundationVersion_iOS_5_0, left, 20, 32, 32, 49, {20, 0, 0, 0}, 162, 162},
        {"iPad3,1", 768, 1024, kSWFoundationVersion_iOS_6_0, left, 20, 44, 44, 49, {20, 0, 0, 0}, 216, 352},
        // A tablet keeps its metrics; its keyboard is taller.
        {"iPad3,1", 768, 1024, kSWFoundationVersion_iOS_8_0, right, 20, 44, 44, 49, {20, 0, 0, 0}, 216, 352},
        // From iOS 11 the turned phone's tab bar is compact.
        {"iPhone10,1", 375, 667, kSWFoundationVersion_iOS_11_0, right, 0, 32, 32, 32, {0, 0, 0, 0}, 162, 162},
        // The sensor housing: a taller status bar, the home indicator's area
        // (the keyboard's strip of globe and dictation under the keys in
        // portrait).
        {"iPhone10,3", 375, 812, kSWFoundationVersion_iOS_11_0, portrait, 44, 44, 44 + 34, 49 + 34, {44, 0, 34, 0}, 216, 216 + 75},
        {"iPhone10,3", 375, 812, kSWFoundationVersion_iOS_13_0, left, 0, 32, 32 + 21, 32 + 21, {0, 44, 21, 44}, 162, 162 + 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.device << " " << c.version << " orientation " << c.orientation);
        become(c.device, c.width, c.height, c.version, c.orientation);
        EXPECT_EQ(UIApplication::sharedApplication().statusBarFrame().size.height, c.statusBar);

        auto content = std::make_shared<UIViewController>();
        auto navigation = std::make_shared<UINavigationController>(content);
        navigation->setToolbarHidden(false);
        show(navigation);
        EXPECT_EQ(navigation->navigationBar()->frame().size.height, c.navigationBar);
        EXPECT_EQ(navigation->toolbar()->frame().size.height, c.toolbar);
        const UIEdgeInsets safe = window->safeAreaInsets();
        EXPECT_EQ(safe, c.safeArea) << safe.top << " " << safe.left << " " << safe.bottom << " " << safe.right;
        if (c.version >= kSWFoundationVersion_iOS_8_0) {
            // The bar stands right under the status bar, the content between
            // the bars.
            EXPECT_EQ(navigation->navigationBar()->frame().origin.y, c.statusBar);
            const UIEdgeInsets inside = content->view()->safeAreaInsets();
            EXPECT_EQ(inside.top, c.statusBar + c.navigationBar);
            EXPECT_EQ(inside.bottom, c.toolbar);
        }

        // The drawn keyboard, and a picker taking its place.
        auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
        content->view()->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        advance(0.5);
        const CGRect keyboard = SWKeyboardHost::keyboardFrame();
        EXPECT_EQ(std::min(keyboard.size.width, keyboard.size.height), c.keyboard);
        auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 0, 320, 216));
        auto pickerField = std::make_shared<UITextField>(CGRectMake(10, 140, 200, 30));
        pickerField->setInputView(picker);
        content->view()->addSubview(pickerField);
        ASSERT_TRUE(pickerField->becomeFirstResponder());
        advance(0.5);
        EXPECT_EQ(picker->frame().size.height, c.input);
        pickerField->resignFirstResponder();
        advance(0.5);

        auto tabs = std::make_shared<UITabBarController>();
        tabs->setViewControllers({std::make_shared<UIViewController>()});
        show(tabs);
        EXPECT_EQ(tabs->tabBar()->frame().size.height, c.tabBar);
        EXPECT_EQ(CGRectGetMaxY(tabs->tabBar()->frame()), tabs->view()->bounds().size.height);
    }
}

// The older systems' navigation bar on a phone in landscape is as low as
// iOS 7's, 32 points, with lower bezels (24 points) and a smaller title; a
// tablet's keeps 44 points and the full buttons. The bar is drawn as it
// stands: the rows where the back button's column differs from the bar's
// ground are its bezel.
TEST_F(UIMetricsTest, OlderSystemsLowerTheTurnedPhonesBarItsButtonsAndTitle) {
    struct BarCase {
        const char* device;
        double width, height, version;
        UIInterfaceOrientation orientation;
        CGFloat bar, button, titleSize;
    };
    const UIInterfaceOrientation portrait = UIInterfaceOrientationPortrait;
    const BarCase cases[] = {
        {"iPhone5,2", 320, 568, kSWFoundationVersion_iOS_6_0, UIInterfaceOrientationLandscapeRight, 32, 24, 16},
        {"iPhone4,1", 320, 480, kSWFoundationVersion_iOS_5_0, UIInterfaceOrientationLandscapeLeft, 32, 24, 16},
        {"iPhone5,2", 320, 568, kSWFoundationVersion_iOS_6_0, portrait, 44, 30, 17},
        {"iPad3,1", 768, 1024, kSWFoundationVersion_iOS_6_0, UIInterfaceOrientationLandscapeLeft, 44, 30, 17},
        // iOS 7 lowers the bar alone: its buttons are plain titles.
        {"iPhone5,2", 320, 568, kSWFoundationVersion_iOS_7_0, UIInterfaceOrientationLandscapeLeft, 32, 30, 17},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.device << " " << c.version << " orientation " << c.orientation);
        become(c.device, c.width, c.height, c.version, c.orientation);
        auto first = std::make_shared<UIViewController>();
        first->setTitle("Settings");
        auto navigation = std::make_shared<UINavigationController>(first);
        show(navigation);
        auto second = std::make_shared<UIViewController>();
        second->setTitle("Log");
        second->navigationItem().setRightBarButtonItem(
            std::make_shared<UIBarButtonItem>("Edit", UIBarButtonItemStyleBordered, nullptr));
        navigation->pushViewController(second, false);
        advance(1);
        UINavigationBar& bar = *navigation->navigationBar();
        ASSERT_EQ(bar.frame().size.height, c.bar);
        UIView* back = bar.backButton();
        ASSERT_TRUE(back);
        UIView* edit = second->navigationItem().rightBarButtonItems().at(0)->view().get();
        for (UIView* button : {back, edit}) {
            EXPECT_EQ(button->frame().size.height, c.button);
            EXPECT_EQ(CGRectGetMidY(button->frame()), c.bar / 2);
        }
        const UILabel* title = nullptr;
        for (const auto& view : bar.subviews())
            if (auto* label = dynamic_cast<const UILabel*>(view.get()); label && label->text() == "Log") title = label;
        ASSERT_TRUE(title);
        EXPECT_EQ(title->font().pointSize(), c.titleSize);
        EXPECT_LE(CGRectGetMaxY(title->frame()), c.bar);
        if (c.version >= kSWFoundationVersion_iOS_7_0) continue;

        UIGraphicsBeginImageContextWithOptions(bar.bounds().size, false, 2);
        bar.layer()->renderInContext(UIGraphicsGetCurrentContext());
        auto picture = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(picture);
        // A column through the back button's body (right of its point and
        // its title), beside one through the bare bar between the buttons.
        const int column = static_cast<int>((CGRectGetMaxX(back->frame()) - 3) * 2);
        const int bare = static_cast<int>((CGRectGetMaxX(back->frame()) + 4) * 2);
        int top = -1, bottom = -1;
        for (int y = 0; y < static_cast<int>(c.bar * 2); ++y)
            if (!SWTest::near(SWTest::pixelAt(*picture, column, y), SWTest::pixelAt(*picture, bare, y), 6)) {
                if (top < 0) top = y;
                bottom = y;
            }
        ASSERT_GE(top, 0) << "no bezel drawn";
        const double drawn = (bottom - top + 1) / 2.0;
        EXPECT_NEAR(drawn, c.button, 1.5);
        EXPECT_NEAR((top + bottom + 1) / 4.0, c.bar / 2, 1.5);
    }
}

// What the left of the status bar reads, and the signal's shape by system.
TEST_F(UIMetricsTest, TheStatusBarNamesTheCardAndDrawsTheSignalOfItsSystem) {
    struct Card {
        std::optional<CTCarrier> card;
        std::optional<std::string> shown;
    };
    const Card cards[] = {
        {CTCarrier{"Telekom", "262", "01", "de"}, "Telekom"},
        {CTCarrier{std::nullopt, "262", "01", "de"}, "Carrier"},
        {std::nullopt, std::nullopt},  // no card: "No SIM", no signal
    };
    for (const auto& c : cards) {
        CTTelephonyNetworkInfo::setProviderForTesting(c.card);
        SWStatusBar::resetCarrierName();
        EXPECT_EQ(SWStatusBar::carrierName(), c.shown);
    }

    // Across the signal's row (a carrier of no name, so nothing follows
    // it): five dots from iOS 7, none reaching down to the bars' feet; four
    // bars from iOS 11.
    struct Signal {
        double version;
        CGFloat row;
        int runs;
    };
    const Signal signals[] = {
        {kSWFoundationVersion_iOS_8_0, 10, 5},
        {kSWFoundationVersion_iOS_8_0, 14, 0},
        {kSWFoundationVersion_iOS_11_0, 14, 4},
    };
    for (const auto& s : signals) {
        SCOPED_TRACE(::testing::Message() << s.version << " row " << s.row);
        become("iPhone7,2", 375, 667, s.version, UIInterfaceOrientationPortrait);
        SWStatusBar::setCarrierName("");
        show(std::make_shared<UIViewController>());
        auto image = screen();
        int runs = 0;
        bool inRun = false;
        for (int x = 8; x < 72; ++x) {  // points 4 to 36
            const bool ink = SWTest::pixelAt(*image, x, static_cast<int>(s.row * 2)).r < 128;
            if (ink && !inRun) ++runs;
            inRun = ink;
        }
        EXPECT_EQ(runs, s.runs);
    }
}

// The Wi-Fi fan shows only while the device reaches the network over
// Wi-Fi: not without a network, nor over the cellular one; beside the
// housing too.
TEST_F(UIMetricsTest, TheWiFiFanShowsOnlyOnWiFi) {
    struct Case {
        const char* name;
        SCNetworkReachabilityFlags flags;
        bool fan;
    } cases[] = {
        {"no network", 0, false},
        {"Wi-Fi", kSCNetworkReachabilityFlagsReachable, true},
        {"cellular", kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsWWAN, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWSetNetworkReachabilityForTesting(std::optional<SCNetworkReachabilityFlags>(c.flags));
        SWStatusBar::setShowsWiFi(std::nullopt);
        EXPECT_EQ(SWStatusBar::showsWiFi(), c.fan);
        become("iPhone7,2", 375, 667, kSWFoundationVersion_iOS_8_0, UIInterfaceOrientationPortrait);
        SWStatusBar::setCarrierName("");
        show(std::make_shared<UIViewController>());
        // Right of the signal's dots, left of the time.
        EXPECT_EQ(inked(*screen(), CGRectMake(38, 0, 80, 20)), c.fan);
        become("iPhone10,3", 375, 812, kSWFoundationVersion_iOS_11_0, UIInterfaceOrientationPortrait);
        SWStatusBar::setCarrierName(std::nullopt);
        show(std::make_shared<UIViewController>());
        // The right ear holds the battery alone without the fan and a card.
        int inkedColumns = 0;
        auto image = screen();
        for (CGFloat x = 292; x < 375; x += 1)
            if (inked(*image, CGRectMake(x, 0, 1, 44))) ++inkedColumns;
        EXPECT_EQ(inkedColumns > 32, c.fan) << inkedColumns;
    }
    SWSetNetworkReachabilityForTesting(std::nullopt);
    SWStatusBar::setShowsWiFi(std::nullopt);
    SWStatusBar::setCarrierName("Carrier");
}

// Where the time and the date stand: the bar is drawn with one time (or
// date) and again with another, and the columns that changed are where that
// text is. From iOS 12 a tablet shows the time and then the date at the
// left, nothing in the middle, and the carrier with the signal and the fan
// beside the battery at the right; earlier tablets and every phone keep the
// time in the middle, the carrier at the left, and no date.
TEST_F(UIMetricsTest, FromIOS12ATabletsStatusBarShowsTheTimeAndTheDateAtTheLeft) {
    const UIInterfaceOrientation portrait = UIInterfaceOrientationPortrait;
    struct Case {
        const char* device;
        double width, height, version;
        UIInterfaceOrientation orientation;
        bool tabletBar;
    } cases[] = {
        {"iPad6,7", 1024, 1366, kSWFoundationVersion_iOS_13_0, portrait, true},
        {"iPad6,7", 1024, 1366, kSWFoundationVersion_iOS_13_0, UIInterfaceOrientationLandscapeLeft, true},
        {"iPad6,7", 1024, 1366, kSWFoundationVersion_iOS_12_0, portrait, true},
        {"iPad3,1", 768, 1024, kSWFoundationVersion_iOS_11_0, portrait, false},
        {"iPhone7,2", 375, 667, kSWFoundationVersion_iOS_13_0, portrait, false},
    };
    SWStatusBar::setShowsWiFi(true);
    // The first and last inked column (points) that differ between the bar
    // drawn now and the picture, -1 when none does.
    auto changed = [&](const UIImage& before, const UIImage& after) {
        int first = -1, last = -1;
        for (int x = 0; x < static_cast<int>(before.size().width * 2); ++x)
            for (int y = 0; y < 40; ++y)
                if (!SWTest::near(SWTest::pixelAt(before, x, y), SWTest::pixelAt(after, x, y), 8)) {
                    if (first < 0) first = x / 2;
                    last = x / 2;
                    break;
                }
        return std::pair{first, last};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.device << " " << c.version << " orientation " << c.orientation);
        become(c.device, c.width, c.height, c.version, c.orientation);
        SWStatusBar::setCarrierName("Carrier");
        SWStatusBar::setFixedDateText("");
        show(std::make_shared<UIViewController>());
        const double width = UIScreen::mainScreen().bounds().size.width;
        auto first = screen();
        SWStatusBar::setFixedTimeText("12:58 PM");
        auto otherTime = screen();
        SWStatusBar::setFixedDateText("Tue Dec 15");
        auto withDate = screen();
        SWStatusBar::setFixedTimeText("9:41 AM");

        auto [timeFrom, timeTo] = changed(*first, *otherTime);
        auto [dateFrom, dateTo] = changed(*otherTime, *withDate);
        ASSERT_GE(timeFrom, 0);
        if (c.tabletBar) {
            EXPECT_LT(timeFrom, 12);
            EXPECT_LT(timeTo, 70);
            EXPECT_GT(dateFrom, timeTo) << "the date follows the time";
            EXPECT_LT(dateTo, 150);
            EXPECT_FALSE(inked(*withDate, CGRectMake(width / 2 - 60, 0, 120, 20))) << "nothing in the middle";
            // The carrier, the signal and the fan left of the battery.
            EXPECT_TRUE(inked(*withDate, CGRectMake(width - 110, 0, 80, 20)));
        } else {
            EXPECT_NEAR((timeFrom + timeTo) / 2.0, width / 2, 4) << "the time in the middle";
            EXPECT_EQ(dateFrom, -1) << "no date";
            EXPECT_FALSE(inked(*withDate, CGRectMake(width - 110, 0, 80, 20)));
        }
    }
    SWStatusBar::setFixedDateText(std::nullopt);
    SWStatusBar::setShowsWiFi(std::nullopt);
}

// With the sensor housing the time stands in the left ear, nothing in the
// middle over the housing, the indicators in the right ear.
TEST_F(UIMetricsTest, TheHousingsStatusBarKeepsItsContentInTheEars) {
    become("iPhone10,3", 375, 812, kSWFoundationVersion_iOS_11_0, UIInterfaceOrientationPortrait);
    SWStatusBar::setCarrierName("Carrier");
    show(std::make_shared<UIViewController>());
    auto image = screen();
    EXPECT_TRUE(inked(*image, CGRectMake(0, 0, 83, 44)));
    EXPECT_FALSE(inked(*image, CGRectMake(90, 0, 195, 44)));
    EXPECT_TRUE(inked(*image, CGRectMake(292, 0, 83, 44)));
}

// From iOS 8 a sheet on a turned phone is as wide as in portrait, centred;
// the dimmed screen shows either side of it.
TEST_F(UIMetricsTest, ASheetOnATurnedPhoneKeepsItsPortraitWidth) {
    become("iPhone7,2", 375, 667, kSWFoundationVersion_iOS_8_0, UIInterfaceOrientationLandscapeRight);
    auto root = std::make_shared<UIViewController>();
    root->view()->setBackgroundColor(UIColor::whiteColor());
    show(root);
    auto sheet = UIAlertController::alertControllerWithTitle(std::nullopt, "Clear the caches?", UIAlertControllerStyleActionSheet);
    sheet->addAction(UIAlertAction::actionWithTitle("Clear", UIAlertActionStyleDestructive, nullptr));
    sheet->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, nullptr));
    root->presentViewController(sheet, false);
    advance(0.5);
    const CGFloat bottomRow = 375 - 30;
    EXPECT_GT(SWTest::screenPixel(333, bottomRow).r, 240);  // the cancel button
    for (CGFloat x : {30.0, 637.0}) EXPECT_LT(SWTest::screenPixel(x, bottomRow).r, 200) << x;
    EXPECT_GT(SWTest::screenPixel(333 - 170, bottomRow).r, 240);
    EXPECT_LT(SWTest::screenPixel(333 - 190, bottomRow).r, 200);
}

// Letter caps in capitals below iOS 9, following shift from then on; the
// older plane key reads ".?123"; the globe key in the bottom row.
TEST_F(UIMetricsTest, KeyCapsAndTheBottomRowFollowTheSystem) {
    struct Caps {
        double version;
        const char* plain;
        const char* shifted;
        const char* planeKey;
    };
    const Caps cases[] = {
        {kSWFoundationVersion_iOS_6_0, "Q", "Q", ".?123"},
        {kSWFoundationVersion_iOS_8_0, "Q", "Q", "123"},
        {kSWFoundationVersion_iOS_9_0, "q", "Q", "123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        become("iPhone7,2", 375, 667, c.version, UIInterfaceOrientationPortrait);
        auto root = std::make_shared<UIViewController>();
        show(root);
        auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
        root->view()->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        advance(0.5);
        EXPECT_EQ(key("q").cap, c.plain);
        EXPECT_EQ(key(c.planeKey).kind, SWKeyboardKeyPlane);
        const SWKeyboardKey globe = key("globe");
        EXPECT_EQ(globe.kind, SWKeyboardKeyGlobe);
        EXPECT_LT(CGRectGetMaxX(key(c.planeKey).frame), globe.frame.origin.x);
        EXPECT_LT(CGRectGetMaxX(globe.frame), key("space").frame.origin.x);
        ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("shift"));
        EXPECT_EQ(key("Q").cap, c.shifted);
        ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("globe"));  // no other keyboard: nothing changes
        EXPECT_EQ(field->text(), "");
        field->resignFirstResponder();
        advance(0.5);
    }
}

// Shift on fills its arrow; a second tap soon after locks capitals (the
// arrow underlined), a later one lets go; a character key held down shows
// its callout above the keyboard.
TEST_F(UIMetricsTest, ShiftShowsItsStatesAndAHeldKeyItsCallout) {
    for (double version : {kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_8_0}) {
        SCOPED_TRACE(version);
        become("iPhone7,2", 375, 667, version, UIInterfaceOrientationPortrait);
        window->setBackgroundColor(UIColor::blackColor());
        auto root = std::make_shared<UIViewController>();
        root->view()->setBackgroundColor(UIColor::blackColor());
        show(root);
        auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
        root->view()->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        advance(0.5);

        // Shift's look in its three states: the middle of the key, the
        // arrow's inside, and just below the arrow, where the lock's bar is.
        const CGRect shiftKey = key("shift").frame;
        auto shiftPixels = [&] {
            auto image = screen();
            CGPoint mid{CGRectGetMidX(shiftKey), CGRectGetMidY(shiftKey)};
            return std::pair{SWTest::pixelAt(*image, static_cast<int>(mid.x * 2), static_cast<int>(mid.y * 2)),
                             SWTest::pixelAt(*image, static_cast<int>(mid.x * 2), static_cast<int>((mid.y + 8.75) * 2))};
        };
        const auto off = shiftPixels();
        EXPECT_GT(off.first.r, 120) << "an outline only";
        ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("shift"));
        const auto on = shiftPixels();
        EXPECT_TRUE(SWKeyboardHost::isShifted());
        EXPECT_FALSE(SWKeyboardHost::isCapsLocked());
        EXPECT_LT(on.first.r, 80) << "the arrow filled";
        advance(0.1);
        ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("shift"));
        EXPECT_TRUE(SWKeyboardHost::isCapsLocked());
        // Locked looks unlike shifted once: underlined (or, in the older
        // look, blue).
        const auto locked = shiftPixels();
        EXPECT_TRUE(!SWTest::near(locked.first, on.first, 40) || !SWTest::near(locked.second, on.second, 40))
            << locked.first << " " << locked.second << " " << on.first << " " << on.second;
        for (const char* letter : {"A", "B"}) ASSERT_TRUE(SWUITestDriver::tapKeyboardKey(letter));
        EXPECT_EQ(field->text(), "AB");
        EXPECT_TRUE(SWKeyboardHost::isShifted());
        ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("shift"));
        EXPECT_FALSE(SWKeyboardHost::isShifted());
        EXPECT_FALSE(SWKeyboardHost::isCapsLocked());

        // Held: the callout rises above the keyboard's top edge (the black
        // screen behind; beside the enlarged letter); lifted, it goes and
        // the key types.
        const SWKeyboardKey t = key("t");
        const CGPoint above{CGRectGetMidX(t.frame) - 18, SWKeyboardHost::keyboardFrame().origin.y - 10};
        EXPECT_LT(SWTest::screenPixel(above.x, above.y).r, 60);
        const CGPoint finger{CGRectGetMidX(t.frame), CGRectGetMidY(t.frame)};
        SWScreenInput::touch(0, UITouchPhaseBegan, finger);
        advance(0);
        EXPECT_EQ(SWKeyboardHost::pressedKey().title, "t");
        EXPECT_GT(SWTest::screenPixel(above.x, above.y).r, 200);
        SWScreenInput::touch(0, UITouchPhaseEnded, finger);
        advance(0);
        EXPECT_EQ(SWKeyboardHost::pressedKey().title, "");
        EXPECT_LT(SWTest::screenPixel(above.x, above.y).r, 60);
        EXPECT_EQ(field->text(), "ABt");
        field->resignFirstResponder();
        advance(0.5);
    }
}

// One row with an icon, a text and a chevron.
class IconRow : public UITableViewDataSource {
public:
    long numberOfSectionsInTableView(UITableView&) override { return 1; }
    long numberOfRowsInSection(UITableView&, long) override { return 1; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "row");
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(29, 29), true, 2);
        auto icon = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        cell->imageView()->setImage(icon);
        cell->textLabel()->setText("Log files");
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell_ = cell;
        return cell;
    }
    std::weak_ptr<UITableViewCell> cell_;
};

class TableScreen : public UIViewController {
public:
    explicit TableScreen(UITableViewDataSource* rows) : rows_(rows) {}
    void loadView() override {
        auto table = std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), UITableViewStyleGrouped);
        table->setDataSource(rows_);
        setView(table);
    }

private:
    UITableViewDataSource* rows_;
};

// The phone with the sensor housing keeps bar items, rows, the keyboard's
// keys and input views out of its safe area, turned or not: 44 points at
// each side in landscape, the bottom's 34 (21 turned) under the keys, the
// picker and the tab bar's items; its home indicator is drawn over
// everything, dark over light and light over dark.
TEST_F(UIMetricsTest, TheHousingsPhoneKeepsPartsOutOfItsSafeArea) {
    for (auto orientation : {UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft,
                             UIInterfaceOrientationLandscapeRight}) {
        SCOPED_TRACE(::testing::Message() << "orientation " << orientation);
        become("iPhone10,3", 375, 812, kSWFoundationVersion_iOS_13_0, orientation);
        const CGRect screenBounds = UIScreen::mainScreen().bounds();
        const CGFloat width = screenBounds.size.width, height = screenBounds.size.height;
        const UIEdgeInsets safe = window->safeAreaInsets();
        const bool landscape = orientation != UIInterfaceOrientationPortrait;
        EXPECT_EQ(safe.left, landscape ? 44 : 0);
        auto inWindow = [](UIView& view) { return view.convertRectToView(view.bounds(), nullptr); };

        IconRow rows;
        auto screen = std::make_shared<TableScreen>(&rows);
        screen->navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>("Analyze", UIBarButtonItemStylePlain));
        screen->navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>("Clean", UIBarButtonItemStylePlain));
        auto navigation = std::make_shared<UINavigationController>(screen);
        auto tabs = std::make_shared<UITabBarController>();
        tabs->setViewControllers({navigation, std::make_shared<UIViewController>()});
        show(tabs);

        // Bar items: 8 points inside the safe area at either side.
        auto left = screen->navigationItem().leftBarButtonItem()->view();
        auto right = screen->navigationItem().rightBarButtonItem()->view();
        ASSERT_TRUE(left && right);
        EXPECT_EQ(CGRectGetMinX(inWindow(*left)), safe.left + 8);
        EXPECT_EQ(CGRectGetMaxX(inWindow(*right)), width - safe.right - 8);

        // The row's icon and text start 15 points inside, its chevron ends
        // 15 points inside; the separator starts where the text would.
        auto cell = rows.cell_.lock();
        ASSERT_TRUE(cell);
        EXPECT_EQ(CGRectGetMinX(inWindow(*cell->imageView())), safe.left + 15);
        EXPECT_GT(CGRectGetMinX(inWindow(*cell->textLabel())), safe.left + 15 + 29);
        ASSERT_TRUE(cell->accessoryView() || !cell->subviews().empty());
        CGFloat rightmost = 0;
        for (const auto& sub : cell->subviews())
            if (sub.get() != cell->contentView() && !sub->isHidden() && sub->frame().size.width < 100)
                rightmost = std::max(rightmost, CGRectGetMaxX(inWindow(*sub)));
        EXPECT_LE(rightmost, width - safe.right - 15);
        EXPECT_GT(rightmost, width - safe.right - 40);

        // The tab bar reaches the bottom; its items stand above the home
        // indicator's area and inside the sides.
        auto bar = tabs->tabBar();
        EXPECT_EQ(CGRectGetMaxY(bar->frame()), height);
        CGFloat first = width, last = 0, lowest = 0;
        for (const auto& item : bar->subviews()) {
            if (item->isHidden() || item->frame().size.width >= width - 1 || item->frame().size.width == 0) continue;
            first = std::min(first, CGRectGetMinX(inWindow(*item)));
            last = std::max(last, CGRectGetMaxX(inWindow(*item)));
            lowest = std::max(lowest, CGRectGetMaxY(inWindow(*item)));
        }
        EXPECT_GE(first, safe.left);
        EXPECT_LE(last, width - safe.right + 1);  // widths rounded to points
        EXPECT_LE(lowest, height - safe.bottom);

        // The keyboard: every key inside the safe area; in portrait the
        // globe and dictation below the raised last row.
        auto field = std::make_shared<UITextField>(CGRectMake(safe.left + 10, 100, 200, 30));
        screen->view()->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        advance(0.5);
        EXPECT_EQ(CGRectGetMaxY(SWKeyboardHost::keyboardFrame()), height);
        const auto keys = SWKeyboardHost::visibleKeys();
        ASSERT_FALSE(keys.empty());
        for (const auto& k : keys) {
            SCOPED_TRACE(k.title);
            EXPECT_GE(CGRectGetMinX(k.frame), safe.left);
            EXPECT_LE(CGRectGetMaxX(k.frame), width - safe.right);
            EXPECT_LE(CGRectGetMaxY(k.frame), height - safe.bottom);
        }
        const SWKeyboardKey space = key("space"), globe = key("globe");
        if (landscape) {
            EXPECT_EQ(CGRectGetMidY(globe.frame), CGRectGetMidY(space.frame));
        } else {
            EXPECT_GE(CGRectGetMinY(globe.frame), CGRectGetMaxY(space.frame));
            EXPECT_GE(CGRectGetMinY(key("dictation").frame), CGRectGetMaxY(space.frame));
            EXPECT_LE(CGRectGetMaxY(space.frame), height - kSWKeyboardStripHeight);
        }

        // A picker in the keyboard's place stands above the bottom safe area.
        auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 0, 320, 216));
        auto pickerField = std::make_shared<UITextField>(CGRectMake(safe.left + 10, 140, 200, 30));
        pickerField->setInputView(picker);
        screen->view()->addSubview(pickerField);
        ASSERT_TRUE(pickerField->becomeFirstResponder());
        advance(0.5);
        EXPECT_EQ(CGRectGetMaxY(inWindow(*picker)), height - safe.bottom);
        EXPECT_EQ(CGRectGetMaxY(SWKeyboardHost::keyboardFrame()), height);
        pickerField->resignFirstResponder();
        advance(0.5);

        // The home indicator: dark on the light tab bar, light on black.
        const CGPoint mark{width / 2, height - 10.5};
        EXPECT_LT(SWTest::screenPixel(mark.x, mark.y).r, 60);
        tabs->tabBar()->setBarStyle(UIBarStyleBlack);
        tabs->tabBar()->setBarTintColor(UIColor::blackColor());
        advance(0.1);
        EXPECT_GT(SWTest::screenPixel(mark.x, mark.y).r, 200);
        // Half-way between the indicator's end and the screen's edge, the
        // bar's own colour.
        EXPECT_LT(SWTest::screenPixel(width / 2 - (landscape ? 110 : 67) - 10, mark.y).r, 60);
    }
    // None without the housing.
    become("iPhone10,1", 375, 667, kSWFoundationVersion_iOS_13_0, UIInterfaceOrientationPortrait);
    show(std::make_shared<UIViewController>());
    EXPECT_GT(SWTest::screenPixel(375 / 2.0, 667 - 10.5).r, 200);
}

// A tablet has its own keyboard: taller keys, delete and return at the ends
// of the first two rows, shift at both ends of the third, ".?123" on both
// sides of the space bar and a key that hides the keyboard (iOS 13 and iOS 6
// on a 9.7-inch tablet, and iOS 6 on a 12.9-inch one, whose own keyboard
// came with iOS 9).
TEST_F(UIMetricsTest, TabletsHaveTheirOwnKeyboard) {
    struct Tablet {
        const char* device;
        double width, height, version;
    };
    for (const Tablet& t : {Tablet{"iPad6,3", 768, 1024, kSWFoundationVersion_iOS_13_0},
                            Tablet{"iPad3,1", 768, 1024, kSWFoundationVersion_iOS_6_0},
                            Tablet{"iPad6,7", 1024, 1366, kSWFoundationVersion_iOS_6_0}}) {
        SCOPED_TRACE(t.device);
        become(t.device, t.width, t.height, t.version, UIInterfaceOrientationPortrait);
        auto content = std::make_shared<UIViewController>();
        show(content);
        auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
        content->view()->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        advance(0.5);
        EXPECT_EQ(SWKeyboardHost::keyboardFrame().size.height, 264);
        const SWKeyboardKey q = key("q"), a = key("a"), z = key("z");
        EXPECT_GT(q.frame.size.height, 50);
        const SWKeyboardKey erase = key("delete"), enter = key("return");
        EXPECT_EQ(CGRectGetMidY(erase.frame), CGRectGetMidY(q.frame));
        EXPECT_EQ(CGRectGetMidY(enter.frame), CGRectGetMidY(a.frame));
        EXPECT_GT(CGRectGetMinX(erase.frame), CGRectGetMaxX(key("p").frame));
        EXPECT_GT(CGRectGetMinX(enter.frame), CGRectGetMaxX(key("l").frame));
        std::vector<CGRect> shifts, planes;
        for (const auto& k : SWKeyboardHost::visibleKeys()) {
            if (k.kind == SWKeyboardKeyShift) shifts.push_back(k.frame);
            if (k.kind == SWKeyboardKeyPlane) planes.push_back(k.frame);
        }
        ASSERT_EQ(shifts.size(), 2u);
        EXPECT_LT(CGRectGetMaxX(shifts[0]), CGRectGetMinX(z.frame));
        EXPECT_GT(CGRectGetMinX(shifts[1]), CGRectGetMaxX(key("m").frame));
        EXPECT_EQ(CGRectGetMidY(shifts[1]), CGRectGetMidY(z.frame));
        ASSERT_EQ(planes.size(), 2u);
        const SWKeyboardKey space = key("space");
        EXPECT_LT(CGRectGetMaxX(planes[0]), CGRectGetMinX(space.frame));
        EXPECT_GT(CGRectGetMinX(planes[1]), CGRectGetMaxX(space.frame));
        EXPECT_EQ(key(".?123").cap, ".?123");
        // The hide key takes the keyboard down.
        ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("hide"));
        advance(0.5);
        EXPECT_FALSE(SWKeyboardHost::isVisible());
        EXPECT_FALSE(field->isFirstResponder());
    }
}

// The 12.9-inch tablets from iOS 9 draw their own keyboard, five rows: the
// numbers (with "`", "-" and "=") and delete on top, tab before "q" and
// the brackets after "p", caps lock before "a" and return after the
// quote, shift at both ends of "z" to "/", and below the globe, the plane
// keys, dictation, space and the hide key. Shift shows the number row's
// symbols; caps lock holds capitals (lit while it does); tab types a tab. The keys stand as
// tall as the 9.7-inch keyboard's, the keyboard grown to hold the fifth
// row.
TEST_F(UIMetricsTest, TheLargeTabletsKeyboardHasANumberRowTabAndCapsLock) {
    for (UIInterfaceOrientation orientation : {UIInterfaceOrientationPortrait, UIInterfaceOrientationLandscapeLeft}) {
        for (double version : {kSWFoundationVersion_iOS_9_0, kSWFoundationVersion_iOS_13_0}) {
            SCOPED_TRACE(::testing::Message() << version << " orientation " << orientation);
            become("iPad6,7", 1024, 1366, version, orientation);
            auto content = std::make_shared<UIViewController>();
            show(content);
            auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 30));
            content->view()->addSubview(field);
            ASSERT_TRUE(field->becomeFirstResponder());
            advance(0.5);
            const bool portrait = orientation == UIInterfaceOrientationPortrait;
            EXPECT_EQ(SWKeyboardHost::keyboardFrame().size.height, portrait ? 328 : 423);
            // The rows, top to bottom, each read left to right.
            const std::vector<std::vector<std::string>> rows = {
                {"`", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "=", "delete"},
                {"tab", "q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "[", "]", "\\"},
                {"caps lock", "a", "s", "d", "f", "g", "h", "j", "k", "l", ";", "'", "return"},
                {"shift", "z", "x", "c", "v", "b", "n", "m", ",", ".", "/", "shift"},
                {"globe", ".?123", "dictation", "space", ".?123", "hide"},
            };
            std::vector<SWKeyboardKey> shown = SWKeyboardHost::visibleKeys();
            std::sort(shown.begin(), shown.end(), [](const SWKeyboardKey& a, const SWKeyboardKey& b) {
                return a.frame.origin.y != b.frame.origin.y ? a.frame.origin.y < b.frame.origin.y : a.frame.origin.x < b.frame.origin.x;
            });
            std::vector<std::vector<std::string>> read;
            CGFloat rowY = -1;
            for (const auto& k : shown) {
                if (k.frame.origin.y != rowY) read.emplace_back(), rowY = k.frame.origin.y;
                read.back().push_back(k.title);
            }
            EXPECT_EQ(read, rows);
            const SWKeyboardKey q = key("q"), one = key("1");
            EXPECT_GE(q.frame.size.height, portrait ? 50 : 70) << "keys as tall as the 9.7-inch keyboard's";
            EXPECT_EQ(one.frame.size.height, q.frame.size.height);
            // Each row spans the keyboard alike.
            for (const char* end : {"delete", "\\", "return"})
                EXPECT_NEAR(CGRectGetMaxX(key(end).frame), CGRectGetMaxX(key("delete").frame), 1) << end;

            // Shift shows the symbols over the numbers and capitals, for one
            // character.
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("shift"));
            EXPECT_EQ(key("!").cap, "!");
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("!"));
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("a"));
            // Caps lock holds capitals until tapped again, lit meanwhile.
            const CGRect caps = key("caps lock").frame;
            const CGPoint corner{caps.origin.x + 4, CGRectGetMaxY(caps) - 4};
            EXPECT_LT(SWTest::screenPixel(corner.x, corner.y).r, 230);
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("caps lock"));
            EXPECT_GT(SWTest::screenPixel(corner.x, corner.y).r, 245) << "caps lock is not lit";
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("B"));
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("C"));
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("caps lock"));
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("d"));
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("1"));
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("tab"));
            EXPECT_EQ(field->text(), "!aBCd1\t");
            // The numbers plane and back.
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey(".?123"));
            EXPECT_TRUE(SWUITestDriver::tapKeyboardKey("ABC"));
            EXPECT_TRUE(SWUITestDriver::tapKeyboardKey("caps lock"));
            ASSERT_TRUE(SWUITestDriver::tapKeyboardKey("hide"));
            advance(0.5);
            EXPECT_FALSE(SWKeyboardHost::isVisible());
        }
    }
}

}  // namespace
