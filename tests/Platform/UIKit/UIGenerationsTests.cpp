// Which look the controls take on each system and interface style (the older
// look below iOS 7, the flat one from iOS 7, its dark form from iOS 13 in the
// dark style), the older grouped sections' inset and the rows they hit, and
// the older switch's size and states.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Device/DeviceHardware.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIToolbar.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITraitCollection.h"
#include "UIKitTestSupport.h"

using SWTest::RGBA;

namespace {

class UIGenerationsTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    UIGenerationsTest() {
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
    }
    ~UIGenerationsTest() override {
        UITraitCollection::setSystemUserInterfaceStyle(UIUserInterfaceStyleLight);
        for (auto& view : window->subviews()) view->removeFromSuperview();
        advance(1);
    }
    // Runs the system of the generation: iOS 6, iOS 8, or iOS 13 light or
    // dark.
    void run(double foundation, UIUserInterfaceStyle style) {
        SWSetFoundationVersionNumberForTesting(foundation);
        UITraitCollection::setSystemUserInterfaceStyle(style);
    }
    RGBA pixel(CGPoint p) { return SWTest::windowPixel(*window, p.x, p.y); }
    // A grouped table of the rows over the phone's width, laid out in the
    // window.
    std::shared_ptr<UITableView> showGroupedTable(UITableViewDataSource& rows) {
        auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 375, 600), UITableViewStyleGrouped);
        table->setDataSource(&rows);
        window->addSubview(table);
        table->layoutIfNeeded();
        return table;
    }
    void tapAt(CGPoint p) {
        window->injectTouch(0, UITouchPhaseBegan, p);
        window->injectTouch(0, UITouchPhaseEnded, p);
        advance(0.5);
    }
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
};

struct Generation {
    const char* name;
    double foundation;
    UIUserInterfaceStyle style;
    SWLook look;
};

const Generation kGenerations[] = {
    {"iOS 6", kSWFoundationVersion_iOS_6_0, UIUserInterfaceStyleLight, SWLook::Older},
    {"iOS 6 with a dark setting", kSWFoundationVersion_iOS_6_0, UIUserInterfaceStyleDark, SWLook::Older},
    {"iOS 8", kSWFoundationVersion_iOS_8_0, UIUserInterfaceStyleLight, SWLook::Light},
    // Below iOS 13 there is no interface style: a dark setting draws light.
    {"iOS 8 with a dark setting", kSWFoundationVersion_iOS_8_0, UIUserInterfaceStyleDark, SWLook::Light},
    {"iOS 13 light", kSWFoundationVersion_iOS_13_0, UIUserInterfaceStyleLight, SWLook::Light},
    {"iOS 13 dark", kSWFoundationVersion_iOS_13_0, UIUserInterfaceStyleDark, SWLook::Dark},
};

// A control placed at (20, 100), and a point of it (in the window) whose
// colour tells its look: one expected colour for each look.
struct LookCase {
    const char* control;
    std::function<std::shared_ptr<UIView>()> make;
    CGPoint probe;
    RGBA older, light, dark;
    std::optional<RGBA> light13 = std::nullopt;  // the light look from iOS 13, where it differs
};

std::vector<LookCase> lookCases() {
    auto place = [](std::shared_ptr<UIView> view, CGSize size = CGSizeZero) {
        CGRect f = view->frame();
        f.origin = {20, 100};
        if (size.width > 0) f.size = size;
        view->setFrame(f);
        return view;
    };
    return {
        // On: the older blue half, the flat green track (dark too).
        {"switch that is on",
         [=] {
             auto s = std::make_shared<UISwitch>();
             s->setOn(true);
             return place(s);
         },
         {27, 113}, {0, 127, 234, 255}, {76, 217, 100, 255}, {76, 217, 100, 255}},
        // Off: the older white half beyond "OFF", the light white track, the
        // dark grey one.
        {"switch that is off",
         [=] { return place(std::make_shared<UISwitch>()); },
         {20 + 44, 125}, {255, 255, 255, 255}, {255, 255, 255, 255}, {56, 56, 59, 255}},
        // Above the selected title: the older blue gradient's top, the tint,
        // the dark plate.
        {"segmented control",
         [=] {
             auto c = std::make_shared<UISegmentedControl>(std::vector<std::string>{"One", "Two"});
             c->setSelectedSegmentIndex(0);
             return place(c, {200, SWDrawsOlderLook() ? 44.0 : 29.0});
         },
         {70, 104}, {10, 141, 244, 255}, {0, 122, 255, 255}, {99, 99, 102, 255}, RGBA{255, 255, 255, 255}},
        // The bar's ground by its top edge.
        {"search bar",
         [=] { return place(std::make_shared<UISearchBar>(CGRectMake(0, 0, 320, 44))); },
         {24, 103}, {188, 196, 205, 255}, {201, 201, 206, 255}, {0, 0, 0, 255}},
        // Inside a rounded field: white, white, dark grey.
        {"text field",
         [=] {
             auto f = std::make_shared<UITextField>(CGRectMake(0, 0, 200, 31));
             f->setBorderStyle(UITextBorderStyleRoundedRect);
             return place(f);
         },
         {30, 104}, {255, 255, 255, 255}, {255, 255, 255, 255}, {28, 28, 31, 255}},
        // The picker's middle band away from its title: the older glossy
        // blue-grey band; the flat looks, the dark one too, keep the ground.
        {"picker",
         [=] { return place(std::make_shared<UIPickerView>(CGRectMake(0, 0, 320, 216))); },
         {40, 208}, {230, 232, 242, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        // The toolbar's middle: the older blue-grey gradient, the flat
        // translucent white, which follows the dark style as the black bar.
        {"toolbar",
         [=] { return place(std::make_shared<UIToolbar>(CGRectMake(0, 0, 320, 44))); },
         {40, 122}, {143, 162, 185, 255}, {247, 247, 247, 255}, {58, 58, 58, 255}},
        {"navigation bar",
         [=] { return place(std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 44))); },
         {40, 122}, {143, 162, 185, 255}, {247, 247, 247, 255}, {58, 58, 58, 255}},
        // The picker's frame at its side: dark in the older look.
        {"picker frame",
         [=] { return place(std::make_shared<UIPickerView>(CGRectMake(0, 0, 320, 216))); },
         {24, 150}, {62, 66, 76, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        // The info light button's "i": white in the older look.
        {"info light button",
         [=] { return place(UIButton::buttonWithType(UIButtonTypeInfoLight)); },
         {31, 113}, {255, 255, 255, 255}, {0, 122, 255, 255}, {0, 122, 255, 255}},
        // Inside the contact-add circle beside its plus: the older blue disc.
        {"contact add button",
         [=] { return place(UIButton::buttonWithType(UIButtonTypeContactAdd)); },
         {26, 116}, {28, 110, 235, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
        // A stop item on a black navigation bar, where the older bordered
        // item's white glyph crosses; the flat glyph stands further left,
        // and the newer bar's lighter wash over its blurred white ground
        // shows there.
        {"stop item",
         [=] {
             auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 320, 44));
             bar->setBarStyle(UIBarStyleBlack);
             auto item = std::make_shared<UINavigationItem>("Log");
             item->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemStop));
             bar->pushNavigationItem(item, false);
             return place(bar);
         },
         {47, 122}, {255, 255, 255, 255}, {57, 57, 57, 255}, {57, 57, 57, 255}},
        // The tab bar's lower half: black on the older systems.
        {"tab bar",
         [=] { return place(std::make_shared<UITabBar>(CGRectMake(0, 0, 320, 49))); },
         {40, 140}, {5, 5, 5, 255}, {247, 247, 247, 255}, {58, 58, 58, 255}},
        // Inside the detail-disclosure circle below its chevron: the older
        // blue disc; the flat look has an "i" in a ring.
        {"detail disclosure button",
         [=] { return place(UIButton::buttonWithType(UIButtonTypeDetailDisclosure)); },
         {26, 116}, {28, 110, 235, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}},
    };
}

TEST_F(UIGenerationsTest, EachControlTakesTheLookOfItsSystemAndInterfaceStyle) {
    for (const auto& generation : kGenerations) {
        run(generation.foundation, generation.style);
        for (const auto& c : lookCases()) {
            auto view = c.make();
            window->addSubview(view);
            RGBA expected = generation.look == SWLook::Older ? c.older : generation.look == SWLook::Light ? c.light : c.dark;
            if (generation.look == SWLook::Light && generation.foundation >= kSWFoundationVersion_iOS_13_0 && c.light13)
                expected = *c.light13;
            RGBA got = pixel(c.probe);
            EXPECT_TRUE(SWTest::near(got, expected, 24)) << c.control << " on " << generation.name << ": " << got
                                                         << " is not " << expected;
            EXPECT_EQ(SWLookOfView(*view), generation.look) << c.control << " on " << generation.name;
            view->removeFromSuperview();
        }
    }
}

// iOS 13's dark style draws a row's chevron in the dim tertiary grey, not
// the light style's, and marks a picker's selection with the light style's
// two hairlines, no rounded band.
TEST_F(UIGenerationsTest, TheDarkStyleDimsChevronsAndMarksThePickerWithHairlines) {
    for (UIUserInterfaceStyle style : {UIUserInterfaceStyleLight, UIUserInterfaceStyleDark}) {
        const bool dark = style == UIUserInterfaceStyleDark;
        SCOPED_TRACE(dark ? "dark" : "light");
        run(kSWFoundationVersion_iOS_13_0, style);
        window->setBackgroundColor(dark ? UIColor::blackColor() : UIColor::whiteColor());
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "row");
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        cell->setBackgroundColor(dark ? UIColor(0.11, 0.11, 0.12, 1) : UIColor::whiteColor());
        cell->setFrame(CGRectMake(0, 100, 375, 44));
        window->addSubview(cell);
        cell->layoutIfNeeded();
        // The brightest (dark) or darkest (light) pixel of the chevron.
        auto image = window->snapshotImage();
        int extreme = dark ? 0 : 255;
        for (int y = 200; y < 288; ++y)
            for (int x = 650; x < 750; ++x) {
                const int level = SWTest::pixelAt(*image, x, y).g;
                extreme = dark ? std::max(extreme, level) : std::min(extreme, level);
            }
        if (dark) EXPECT_LT(extreme, 110);
        else EXPECT_LT(extreme, 215);
        EXPECT_GT(extreme, dark ? 45 : 150) << "a chevron is drawn";
        cell->removeFromSuperview();

        auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 300, 375, 216));
        picker->setShowsSelectionIndicator(true);
        window->addSubview(picker);
        image = window->snapshotImage();
        const RGBA ground = SWTest::pixelAt(*image, 20, 2 * 310);
        // The column of a point at the left, away from any title: the band's
        // inside is the ground, its two edges a line.
        int lines = 0;
        for (int y = 2 * 380; y < 2 * 436; ++y) {
            const RGBA p = SWTest::pixelAt(*image, 20, y);
            if (!SWTest::near(p, ground, 12)) ++lines;
        }
        EXPECT_GE(lines, 2);
        EXPECT_LE(lines, 4);
        EXPECT_TRUE(SWTest::near(SWTest::pixelAt(*image, 20, 2 * 408), ground, 3)) << SWTest::pixelAt(*image, 20, 2 * 408);
        picker->removeFromSuperview();
    }
}

// Below iOS 7 a bar-style segmented control standing on a bar is made of
// the bar's colour (dark on a black bar), whatever tint it has; off a bar
// it keeps its tint.
TEST_F(UIGenerationsTest, AnOlderBarStyleSegmentedControlTakesItsBarsColour) {
    run(kSWFoundationVersion_iOS_6_0, UIUserInterfaceStyleLight);
    auto make = [] {
        auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"std", "pro"});
        control->setSegmentedControlStyle(UISegmentedControlStyleBar);
        control->setTintColor(UIColor(0, 0.48, 1, 1));
        control->setSelectedSegmentIndex(0);
        control->setFrame(CGRectMake(0, 0, 120, 30));
        return control;
    };
    auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 100, 375, 44));
    bar->setBarStyle(UIBarStyleBlack);
    auto item = std::make_shared<UINavigationItem>("");
    item->setTitleView(make());
    bar->pushNavigationItem(item, false);
    window->addSubview(bar);
    auto loose = make();
    loose->setFrame(CGRectMake(20, 300, 120, 30));
    window->addSubview(loose);
    bar->layoutIfNeeded();
    // In the unselected segment, below its title.
    const RGBA onBar = pixel({187.5 + 45, 100 + 22 + 12});
    EXPECT_LT(onBar.b, 90) << onBar;
    EXPECT_LT(std::abs(onBar.b - onBar.r), 30) << onBar;
    const RGBA off = pixel({20 + 105, 300 + 27});
    EXPECT_GT(off.b, off.r + 80) << off;
    bar->removeFromSuperview();
    loose->removeFromSuperview();
}

// A view's own dark override counts from iOS 13, as do a dark window's
// alerts: the alert's window takes the style of the window it covers.
TEST_F(UIGenerationsTest, ADarkWindowGetsDarkControlsAndDarkAlerts) {
    run(kSWFoundationVersion_iOS_13_0, UIUserInterfaceStyleLight);
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
    auto toggle = std::make_shared<UISwitch>(CGRectMake(20, 100, 0, 0));
    window->addSubview(toggle);
    EXPECT_TRUE(SWTest::near(pixel({20 + 44, 115}), {56, 56, 59, 255}, 24)) << pixel({20 + 44, 115});

    auto alert = std::make_shared<UIAlertView>("Respring", "", nullptr, "Later", std::vector<std::string>{"Now"});
    alert->show();
    advance(1);
    // The card's middle, between its title and its buttons.
    RGBA card = SWTest::screenPixel(375 / 2.0 - 100, 667 / 2.0);
    EXPECT_LT(card.r, 80) << card;
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("Later"));
    advance(1);

    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleLight);
    auto light = std::make_shared<UIAlertView>("Respring", "", nullptr, "Later", std::vector<std::string>{"Now"});
    light->show();
    advance(1);
    card = SWTest::screenPixel(375 / 2.0 - 100, 667 / 2.0);
    EXPECT_GT(card.r, 180) << card;
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("Later"));
    advance(1);
}

// A bar of the default style follows the style of where it is shown: a
// navigation bar whose title was set in a light window shows it in white
// (on the black bar) once its window turns dark. A style or tint of its own
// stays.
TEST_F(UIGenerationsTest, ABarFollowsTheDarkStyleUnlessItsStyleOrTintIsSet) {
    run(kSWFoundationVersion_iOS_13_0, UIUserInterfaceStyleLight);
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleLight);
    auto bar = std::make_shared<UINavigationBar>(CGRectMake(20, 100, 320, 44));
    bar->pushNavigationItem(std::make_shared<UINavigationItem>("MMMM"), false);
    window->addSubview(bar);
    advance(0.1);
    auto brightestInTitle = [&] {
        auto image = window->snapshotImage();
        int brightest = 0;
        for (int x = 2 * 160; x < 2 * 200; ++x) brightest = std::max<int>(brightest, SWTest::pixelAt(*image, x, 2 * 122).r);
        return brightest;
    };
    EXPECT_LT(brightestInTitle(), 250);
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
    bar->setNeedsLayout();
    advance(0.1);
    EXPECT_LT(pixel({30, 110}).r, 80) << pixel({30, 110});
    EXPECT_GT(brightestInTitle(), 240);

    struct Case {
        const char* name;
        std::function<void(UINavigationBar&)> set;
        RGBA ground;
    };
    const Case cases[] = {
        {"the default style", [](UINavigationBar&) {}, {58, 58, 58, 255}},
        {"a bar tint", [](UINavigationBar& b) { b.setBarTintColor(UIColor(1, 0, 0, 1)); }, {255, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        auto own = std::make_shared<UINavigationBar>(CGRectMake(20, 200, 320, 44));
        c.set(*own);
        window->addSubview(own);
        advance(0.1);
        EXPECT_TRUE(SWTest::near(pixel({30, 210}), c.ground, 24)) << c.name << ": " << pixel({30, 210});
        own->removeFromSuperview();
    }
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleUnspecified);
}

// From iOS 13 the selected segment's title is set heavier (semibold) than
// the others: the same word covers more of its segment under the thumb.
TEST_F(UIGenerationsTest, TheSelectedSegmentsTitleIsHeavier) {
    for (auto style : {UIUserInterfaceStyleLight, UIUserInterfaceStyleDark}) {
        run(kSWFoundationVersion_iOS_13_0, style);
        auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Size", "Size"});
        control->setFrame(CGRectMake(20, 100, 200, 29));
        control->setSelectedSegmentIndex(0);
        window->addSubview(control);
        advance(0.1);
        auto image = window->snapshotImage();
        const int ink = style == UIUserInterfaceStyleDark ? 255 : 0;
        // How much of the segment's middle the title covers: each pixel
        // counts by how far it stands from the segment's ground towards the
        // title's colour.
        auto coverage = [&](CGFloat left) {
            const int ground = SWTest::pixelAt(*image, static_cast<int>(2 * (left + 8)), 2 * 114).r;
            double covered = 0;
            for (int x = static_cast<int>(2 * (left + 12)); x < static_cast<int>(2 * (left + 88)); ++x)
                for (int y = 2 * 104; y < 2 * 125; ++y)
                    covered += std::clamp((SWTest::pixelAt(*image, x, y).r - ground) / double(ink - ground), 0.0, 1.0);
            return covered;
        };
        const double selected = coverage(20), other = coverage(120);
        EXPECT_GT(other, 0) << style;
        EXPECT_GT(selected, other * 1.12) << style << ": " << selected << " against " << other;
        control->removeFromSuperview();
    }
}

// Before iOS 7 a row's detail disclosure is one glossy blue round button
// with a white chevron; from iOS 7 it is the "i" in a ring and a chevron.
TEST_F(UIGenerationsTest, TheOlderDetailDisclosureIsABlueButtonWithAChevron) {
    struct Case {
        const char* name;
        double foundation;
        CGSize size;
        bool blue;
    };
    const Case cases[] = {
        {"iOS 6", kSWFoundationVersion_iOS_6_0, {29, 29}, true},
        {"iOS 8", kSWFoundationVersion_iOS_8_0, {45, 22}, false},
    };
    for (const auto& c : cases) {
        run(c.foundation, UIUserInterfaceStyleLight);
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "row");
        cell->setAccessoryType(UITableViewCellAccessoryDetailDisclosureButton);
        cell->setFrame(CGRectMake(0, 100, 320, 44));
        window->addSubview(cell);
        cell->layoutIfNeeded();
        advance(0.1);
        UIControl* button = nullptr;
        std::function<void(UIView&)> find = [&](UIView& view) {
            for (auto& sub : view.subviews()) {
                if (auto* control = dynamic_cast<UIControl*>(sub.get())) button = control;
                else find(*sub);
            }
        };
        find(*cell);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->frame().size, c.size) << c.name;
        CGRect f = button->convertRectToView(button->bounds(), window.get());
        // Left of and below the middle, clear of the chevron.
        RGBA below = pixel({CGRectGetMidX(f) - 5, CGRectGetMidY(f) + 5});
        EXPECT_EQ(below.b > 200 && below.r < 80, c.blue) << c.name << ": " << below;
        // The chevron's white point is just right of the older button's middle.
        if (c.blue) {
            EXPECT_GT(pixel({CGRectGetMidX(f) + 2.5, CGRectGetMidY(f)}).r, 200) << c.name;
        }
        cell->removeFromSuperview();
    }
}

class GroupedRows : public UITableViewDataSource {
public:
    long numberOfSectionsInTableView(UITableView&) override { return 2; }
    long numberOfRowsInSection(UITableView&, long) override { return 3; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "row");
        cell->textLabel()->setText("Row " + std::to_string(path.section) + "." + std::to_string(path.row));
        return cell;
    }
};

// Rows with a long title, a size at the right and a chevron, which a swipe
// can delete.
class DeletableRows : public UITableViewDataSource {
public:
    long numberOfSectionsInTableView(UITableView&) override { return 1; }
    long numberOfRowsInSection(UITableView&, long) override { return 3; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "row");
        cell->textLabel()->setText(path.row == 0 ? "New Oxford American Dictionary" : "Slang");
        cell->detailTextLabel()->setText("4.35 KiB");
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        return cell;
    }
    void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath& path) override {
        committed.push_back(path);
    }
    std::vector<NSIndexPath> committed;
};

// A swipe shows the delete button of the row's system. Below iOS 7 it is a
// glossy red rounded button inside the row at its right: the row keeps its
// rounded corner and draws nothing outside itself, its content stays where
// it is and ends before the button, and the chevron goes. From iOS 7 a red
// block fills the row's right end and pushes the content aside.
TEST_F(UIGenerationsTest, ASwipeShowsTheDeleteButtonOfItsSystem) {
    struct Case {
        const char* name;
        double foundation;
        UITableViewStyle style;
        bool older;
    };
    const Case cases[] = {
        {"iOS 6 grouped", kSWFoundationVersion_iOS_6_0, UITableViewStyleGrouped, true},
        {"iOS 5.1 grouped", kSWFoundationVersion_iOS_5_0 + 1, UITableViewStyleGrouped, true},
        {"iOS 6 plain", kSWFoundationVersion_iOS_6_0, UITableViewStylePlain, true},
        {"iOS 8 grouped", kSWFoundationVersion_iOS_8_0, UITableViewStyleGrouped, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.foundation, UIUserInterfaceStyleLight);
        DeletableRows rows;
        auto table = std::make_shared<UITableView>(CGRectMake(0, 0, 375, 600), c.style);
        table->setDataSource(&rows);
        window->addSubview(table);
        table->layoutIfNeeded();
        advance(0.1);
        auto* cell = table->cellForRowAtIndexPath({0, 0});
        ASSERT_NE(cell, nullptr);
        const CGRect row = cell->frame();
        const CGRect contentBefore = cell->contentView()->frame();
        // The ground beside the row (a plain row reaches the edge).
        const CGPoint beside{std::max(0.0, row.origin.x - 3), CGRectGetMidY(row)};
        const RGBA besideBefore = pixel(beside);
        const RGBA cornerBefore = pixel({CGRectGetMaxX(row) - 1, row.origin.y + 1});

        ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath({0, 0}));
        table->layoutIfNeeded();
        advance(0.1);
        UIView* button = cell->deleteButton();
        ASSERT_NE(button, nullptr);
        const CGRect drawn = button->frame();
        const CGFloat w = row.size.width, h = row.size.height;
        const CGRect text = cell->convertRectFromView(cell->textLabel()->bounds(), cell->textLabel());
        if (c.older) {
            // Inside the row, clear of its edges, and glossy red.
            EXPECT_GE(CGRectGetMinX(drawn), w - 100);
            EXPECT_LE(CGRectGetMaxX(drawn), w - 8);
            EXPECT_GT(drawn.origin.y, 4);
            EXPECT_LT(CGRectGetMaxY(drawn), h - 4);
            const RGBA face = pixel({row.origin.x + CGRectGetMidX(drawn), row.origin.y + drawn.origin.y + drawn.size.height * 0.75});
            EXPECT_TRUE(face.r > 150 && face.g < 60 && face.b < 60) << face;
            const RGBA gloss = pixel({row.origin.x + drawn.origin.x + 4, row.origin.y + drawn.origin.y + 5});
            EXPECT_GT(gloss.g, face.g + 20) << "a lighter upper half " << gloss;
            // The row's own ground right of the button; the corner and the
            // ground beside the row as they were.
            EXPECT_TRUE(SWTest::near(pixel({CGRectGetMaxX(row) - 4, CGRectGetMidY(row)}), {255, 255, 255, 255}, 6));
            EXPECT_EQ(pixel({CGRectGetMaxX(row) - 1, row.origin.y + 1}), cornerBefore);
            EXPECT_EQ(pixel(beside), besideBefore);
            // The content stays; its text ends before the button.
            EXPECT_EQ(cell->contentView()->frame().origin.x, contentBefore.origin.x);
            EXPECT_GE(text.origin.x, 0);
            EXPECT_LE(CGRectGetMaxX(text), drawn.origin.x);
            EXPECT_LE(CGRectGetMaxX(cell->convertRectFromView(cell->detailTextLabel()->bounds(), cell->detailTextLabel())),
                      drawn.origin.x);
            EXPECT_TRUE(cell->accessoryView() == nullptr);
            for (auto& sub : cell->subviews()) {
                if (dynamic_cast<UIControl*>(sub.get()) && sub.get() != button) {
                    EXPECT_TRUE(sub->isHidden()) << "the chevron goes";
                }
            }
        } else {
            EXPECT_EQ(CGRectGetMaxX(drawn), w);
            EXPECT_EQ(drawn.size.height, h);
            EXPECT_EQ(cell->contentView()->frame().origin.x, contentBefore.origin.x - drawn.size.width);
            const RGBA face = pixel({row.origin.x + CGRectGetMidX(drawn), row.origin.y + 4});
            EXPECT_TRUE(SWTest::near(face, {255, 59, 48, 255}, 6)) << face;
        }
        // The button deletes the row.
        EXPECT_TRUE(SWUITestDriver::tap(button));
        advance(0.1);
        EXPECT_EQ(rows.committed, (std::vector<NSIndexPath>{{0, 0}}));
        table->setDataSource(nullptr);
        table->removeFromSuperview();
    }
}

// From iOS 13 the thumb slides to a tapped segment: half way through, it
// covers the gap between the two segments' resting places.
TEST_F(UIGenerationsTest, TheSegmentedControlsThumbSlidesToATappedSegment) {
    for (auto style : {UIUserInterfaceStyleLight, UIUserInterfaceStyleDark}) {
        run(kSWFoundationVersion_iOS_13_0, style);
        auto control = std::make_shared<UISegmentedControl>(std::vector<std::string>{"One", "Two"});
        control->setFrame(CGRectMake(20, 100, 200, 29));
        control->setSelectedSegmentIndex(0);
        window->addSubview(control);
        const RGBA resting = pixel({120, 114});
        window->injectTouch(0, UITouchPhaseBegan, {170, 114});
        window->injectTouch(0, UITouchPhaseEnded, {170, 114});
        advance(0.125);
        const RGBA sliding = pixel({120, 114});
        advance(1);
        EXPECT_EQ(control->selectedSegmentIndex(), 1);
        const RGBA arrived = pixel({120, 114});
        const RGBA plate = pixel({170, 104});
        EXPECT_TRUE(SWTest::near(sliding, plate, 6)) << style << ": " << sliding << " is not the thumb's " << plate;
        EXPECT_FALSE(SWTest::near(resting, plate, 6)) << style << ": " << resting;
        EXPECT_FALSE(SWTest::near(arrived, plate, 6)) << style << ": " << arrived;
        control->removeFromSuperview();
    }
}

// An input view comes up in the keyboard's window, which takes the style of
// the responder's window: a dark theme's picker is dark on a dark ground.
TEST_F(UIGenerationsTest, AnInputViewTakesItsRespondersDarkStyle) {
    run(kSWFoundationVersion_iOS_13_0, UIUserInterfaceStyleLight);
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleDark);
    auto field = std::make_shared<UITextField>(CGRectMake(20, 100, 200, 31));
    auto picker = std::make_shared<UIPickerView>(CGRectMake(0, 0, 320, 216));
    field->setInputView(picker);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    advance(1);
    EXPECT_EQ(SWLookOfView(*picker), SWLook::Dark);
    // Near the picker's top, away from its rows.
    RGBA ground = SWTest::screenPixel(160, UIScreen::mainScreen().bounds().size.height - 210);
    EXPECT_LT(ground.r, 60) << ground;
    field->resignFirstResponder();
    advance(1);
    window->setOverrideUserInterfaceStyle(UIUserInterfaceStyleUnspecified);
}

TEST_F(UIGenerationsTest, OlderGroupedSectionsStandInAndTheirMarginsHitNoRow) {
    GroupedRows rows;
    struct Case {
        const char* name;
        double foundation;
        UITableViewStyle style;
        const char* machine;
        CGFloat width;
        CGFloat inset;
    };
    const Case cases[] = {
        {"iOS 6 grouped on a phone", kSWFoundationVersion_iOS_6_0, UITableViewStyleGrouped, "iPhone7,2", 375, 10},
        {"iOS 6 grouped on a tablet", kSWFoundationVersion_iOS_6_0, UITableViewStyleGrouped, "iPad3,1", 768, 45},
        {"iOS 6 grouped, too narrow for the inset", kSWFoundationVersion_iOS_6_0, UITableViewStyleGrouped, "iPad3,1", 100, 28},
        {"iOS 6 plain", kSWFoundationVersion_iOS_6_0, UITableViewStylePlain, "iPhone7,2", 375, 0},
        {"iOS 8 grouped", kSWFoundationVersion_iOS_8_0, UITableViewStyleGrouped, "iPhone7,2", 375, 0},
    };
    for (const auto& c : cases) {
        SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{c.machine, c.width < 375 ? 768 : c.width, 1024, 2});
        SWSetFoundationVersionNumberForTesting(c.foundation);
        auto table = std::make_shared<UITableView>(CGRectMake(0, 0, c.width, 600), c.style);
        table->setDataSource(&rows);
        window->addSubview(table);
        table->layoutIfNeeded();
        EXPECT_EQ(table->groupedSectionInset(), c.inset) << c.name;
        CGRect row = table->rectForRowAtIndexPath({1, 1});
        EXPECT_EQ(row.origin.x, c.inset) << c.name;
        EXPECT_EQ(row.size.width, c.width - 2 * c.inset) << c.name;
        auto* cell = table->cellForRowAtIndexPath({1, 1});
        ASSERT_NE(cell, nullptr) << c.name;
        EXPECT_EQ(cell->frame(), row) << c.name;
        EXPECT_EQ(cell->drawsOlderGroupedShape(), c.inset > 0) << c.name;
        CGFloat y = CGRectGetMidY(row);
        // Just inside either edge of the row hits it; the margins beside it
        // hit nothing.
        EXPECT_EQ(table->indexPathForRowAtPoint({c.inset + 1, y}), (NSIndexPath{1, 1})) << c.name;
        EXPECT_EQ(table->indexPathForRowAtPoint({c.width - c.inset - 1, y}), (NSIndexPath{1, 1})) << c.name;
        if (c.inset > 0) {
            EXPECT_FALSE(table->indexPathForRowAtPoint({c.inset - 1, y})) << c.name;
            EXPECT_FALSE(table->indexPathForRowAtPoint({c.width - c.inset + 1, y})) << c.name;
        }
        table->setDataSource(nullptr);
        table->removeFromSuperview();
    }
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, 2});
}

// Grouped rows with a section index at the right (the excluded
// applications' list).
class IndexedGroupedRows : public GroupedRows {
public:
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView&) override { return {"A", "M", "W"}; }
};

// Below iOS 7 a grouped list with a section index narrows its sections so
// that the index has a strip of its own at the right: the rows, their
// rounded border and the points that hit them end short of it, and the
// index letters stand on the striped ground, not on a row. The left
// margin stays; without an index both margins are alike.
TEST_F(UIGenerationsTest, AnOlderGroupedListLeavesItsIndexAStripOfItsOwn) {
    for (double foundation : {kSWFoundationVersion_iOS_6_0 + 1, kSWFoundationVersion_iOS_5_0 + 1}) {
        SCOPED_TRACE(foundation);
        run(foundation, UIUserInterfaceStyleLight);
        IndexedGroupedRows rows;
        auto table = showGroupedTable(rows);
        advance(0.1);
        UIView* index = table->sectionIndexView();
        ASSERT_NE(index, nullptr);
        const CGRect strip = index->frame();
        const CGRect row = table->rectForRowAtIndexPath({1, 1});
        EXPECT_EQ(row.origin.x, 10);
        EXPECT_LE(CGRectGetMaxX(row), CGRectGetMinX(strip) - 8) << "the row reaches the index";
        auto* cell = table->cellForRowAtIndexPath({1, 1});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->frame(), row);
        const CGFloat y = CGRectGetMidY(row);
        EXPECT_EQ(table->indexPathForRowAtPoint({CGRectGetMaxX(row) - 1, y}), (NSIndexPath{1, 1}));
        EXPECT_FALSE(table->indexPathForRowAtPoint({CGRectGetMaxX(row) + 1, y}));
        // The picture: white inside the row's right end, the ground between
        // the row and the strip, and every dark pixel of the letters inside
        // the strip, right of the row's border.
        const RGBA inside = pixel({CGRectGetMaxX(row) - 4, y});
        EXPECT_TRUE(SWTest::near(inside, {255, 255, 255, 255}, 6)) << inside;
        const RGBA between = pixel({CGRectGetMinX(strip) - 3, y});
        EXPECT_FALSE(SWTest::near(between, {255, 255, 255, 255}, 20)) << "a row under the index " << between;
        auto picture = window->snapshotImage();
        int letters = 0;
        for (int x = static_cast<int>(CGRectGetMaxX(row) + 1) * 2; x < 375 * 2; ++x)
            for (int py = 0; py < 600 * 2; ++py)
                if (SWTest::pixelAt(*picture, x, py).r < 150) {
                    ++letters;
                    EXPECT_GE(x, CGRectGetMinX(strip) * 2) << "ink between the row and the index at " << x << "," << py;
                }
        EXPECT_GT(letters, 0) << "no index letters drawn";

        // Without the index the margins are alike again.
        GroupedRows plainRows;
        table->setDataSource(&plainRows);
        table->reloadData();
        table->layoutIfNeeded();
        EXPECT_EQ(CGRectGetMaxX(table->rectForRowAtIndexPath({1, 1})), 375 - 10);
        table->setDataSource(nullptr);
        table->removeFromSuperview();
    }
}

// A tap beside an older grouped section selects nothing; one on its row
// selects the row, which shows the blue gradient (grey when asked).
TEST_F(UIGenerationsTest, OlderGroupedRowsAreTappedInsideTheirSectionAndSelectInBlueOrGrey) {
    run(kSWFoundationVersion_iOS_6_0, UIUserInterfaceStyleLight);
    GroupedRows rows;
    auto table = showGroupedTable(rows);
    CGRect row = table->rectForRowAtIndexPath({0, 1});
    tapAt({5, CGRectGetMidY(row)});
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // The striped ground shows in the margin.
    RGBA margin = pixel({4, CGRectGetMidY(row)});
    EXPECT_TRUE(SWTest::near(margin, {197, 204, 211, 255}, 10) || SWTest::near(margin, {203, 210, 216, 255}, 10)) << margin;
    // A row's own colour fills its part of the rounded section and reads
    // back as set.
    auto* first = table->cellForRowAtIndexPath({0, 0});
    first->setBackgroundColor(UIColor(1, 0, 0, 1));
    EXPECT_EQ(first->backgroundColor(), UIColor(1, 0, 0, 1));
    advance(0.1);
    CGRect top = table->rectForRowAtIndexPath({0, 0});
    EXPECT_TRUE(SWTest::near(pixel({CGRectGetMaxX(top) - 30, CGRectGetMidY(top)}), {255, 0, 0, 255}, 10));
    // Its rounded corner lets the ground show.
    EXPECT_FALSE(SWTest::near(pixel({top.origin.x + 1, top.origin.y + 1}), {255, 0, 0, 255}, 60));
    tapAt({CGRectGetMidX(row), CGRectGetMidY(row)});
    ASSERT_TRUE(table->indexPathForSelectedRow());
    EXPECT_EQ(*table->indexPathForSelectedRow(), (NSIndexPath{0, 1}));
    RGBA blue = pixel({CGRectGetMaxX(row) - 40, CGRectGetMaxY(row) - 3});
    EXPECT_TRUE(blue.b > 200 && blue.r < 40) << blue;
    auto* cell = table->cellForRowAtIndexPath({0, 1});
    cell->setSelectionStyle(UITableViewCellSelectionStyleGray);
    advance(0.1);
    RGBA grey = pixel({CGRectGetMaxX(row) - 40, CGRectGetMaxY(row) - 3});
    EXPECT_TRUE(grey.r == grey.b && grey.r > 110 && grey.r < 170) << grey;
    table->setDataSource(nullptr);
}

TEST_F(UIGenerationsTest, TheOlderSwitchIsWiderShowsOnOrOffAndSlidesWhenTapped) {
    struct Size {
        double foundation;
        CGSize size;
    };
    for (auto [foundation, size] : {Size{751.32, {94, 27}}, Size{kSWFoundationVersion_iOS_6_0, {79, 27}},
                                    Size{kSWFoundationVersion_iOS_8_0, {51, 31}}}) {
        SWSetFoundationVersionNumberForTesting(foundation);
        UISwitch toggle(CGRectMake(3, 4, 200, 100));
        EXPECT_EQ(toggle.frame(), CGRectMake(3, 4, size.width, size.height)) << foundation;
        EXPECT_EQ(toggle.sizeThatFits(CGSizeZero), size) << foundation;
    }

    run(kSWFoundationVersion_iOS_6_0, UIUserInterfaceStyleLight);
    auto toggle = std::make_shared<UISwitch>(CGRectMake(20, 100, 0, 0));
    window->addSubview(toggle);
    int changes = 0;
    auto token = toggle->addTarget(UIControlEventValueChanged, [&](UIControl&, UIEvent*) { ++changes; });
    // Off: the grey knob at the left, white beyond it with "OFF" in grey.
    RGBA knob = pixel({20 + 13, 113});
    EXPECT_TRUE(knob.r == knob.b && knob.r > 180) << knob;
    RGBA off = pixel({20 + 70, 113});
    EXPECT_GT(off.r, 240) << off;
    SWUITestDriver::tap(toggle.get());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(toggle->isOn());
    // Halfway through the slide the knob is between its ends.
    advance(0.1);
    EXPECT_GT(toggle->thumbPosition(), 0.1);
    EXPECT_LT(toggle->thumbPosition(), 0.9);
    advance(0.5);
    EXPECT_EQ(toggle->thumbPosition(), 1);
    // On: blue at the left with "ON" in white, the knob at the right.
    RGBA blue = pixel({20 + 8, 113});
    EXPECT_TRUE(blue.b > 200 && blue.r < 60) << blue;
    int white = 0;
    for (int x = 24; x < 66; ++x) {
        RGBA p = pixel({static_cast<CGFloat>(x), 113});
        if (p.r > 230 && p.g > 230 && p.b > 230) ++white;
    }
    EXPECT_GT(white, 2) << "no white letters on the blue half";
    knob = pixel({20 + 79 - 13, 113});
    EXPECT_TRUE(knob.r == knob.b && knob.r > 180) << knob;
    // Disabled, it fades but keeps its state.
    toggle->setEnabled(false);
    advance(0.1);
    RGBA faded = pixel({20 + 8, 113});
    EXPECT_GT(faded.r, 100) << faded;
    EXPECT_TRUE(toggle->isOn());
}

TEST_F(UIGenerationsTest, OlderControlsTakeTheirSystemsHeightsAndBoldType) {
    run(kSWFoundationVersion_iOS_6_0, UIUserInterfaceStyleLight);
    UISegmentedControl plain(std::vector<std::string>{"A", "B"});
    EXPECT_EQ(plain.frame().size.height, 44);
    plain.setSegmentedControlStyle(UISegmentedControlStyleBar);
    EXPECT_EQ(plain.frame().size.height, 30);
    EXPECT_EQ(plain.sizeThatFits(CGSizeZero).height, 30);
    // A height the caller chose stays.
    plain.setFrame(CGRectMake(0, 0, 100, 36));
    plain.setSegmentedControlStyle(UISegmentedControlStylePlain);
    EXPECT_EQ(plain.frame().size.height, 36);
    EXPECT_EQ(UIProgressView(CGRectMake(0, 0, 100, 2)).frame().size.height, 9);
    EXPECT_TRUE(UIFont::boldSystemFontOfSize(17).usesBoldFace());

    run(kSWFoundationVersion_iOS_8_0, UIUserInterfaceStyleLight);
    UISegmentedControl flat(std::vector<std::string>{"A", "B"});
    flat.setSegmentedControlStyle(UISegmentedControlStyleBar);
    EXPECT_EQ(flat.frame().size.height, 29);
    EXPECT_EQ(UIProgressView(CGRectMake(0, 0, 100, 9)).frame().size.height, 2);
    EXPECT_FALSE(UIFont::boldSystemFontOfSize(17).usesBoldFace());
}

}  // namespace
