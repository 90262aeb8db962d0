// The headless application's script: what a line may say (a table of lines
// read and refused), and the steps run against a window of controls in real
// time: taps of the frontmost tappable match, expectations, screenshots and
// the failures' report.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "DisplayHost/SWHeadlessApplicationHost.h"
#include "DisplayHost/SWUIScript.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSFoundationVersion.h"
#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITabBarItem.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIWindow.h"

namespace {

using Kind = SWUIScriptStep::Kind;

std::optional<std::string> localizer(const std::string& key) {
    if (key == "CLEANLBL") return std::string("Clean");
    return std::nullopt;
}

SWUIScriptParseResult parse(const std::string& text) { return SWUIScriptParse(text, localizer); }

TEST(UIScript, ReadsEveryStepWithItsArguments) {
    auto result = parse(
        "# a comment line\n"
        "\n"
        "screenshot launch   # after the step\n"
        "tap-tab 2\n"
        "tap @CLEANLBL\n"
        "tap-row ~Caches\n"
        "alert \"OK\"\n"
        "type \"two words\\n\"\n"
        "swipe-delete Sepia\n"
        "rotate\r\n"
        "wait 0.5\n"
        "wait-for Step 3 12\n"
        "wait-for \"Step 3\"\n"
        "expect ~@CLEANLBL\n"
        "expect-not Tools\n"
        "open-url sweepora://clean com.apple.mobilesafari\n"
        "shortcut com.fernhollow.sweepora.clean\n"
        "home\n"
        "# nothing but comments after home\n");
    ASSERT_FALSE(result.error) << result.error->reason;
    ASSERT_EQ(result.steps.size(), 16u);
    const auto& s = result.steps;
    EXPECT_EQ(s[0].kind, Kind::Screenshot);
    EXPECT_EQ(s[0].name, "launch");
    EXPECT_EQ(s[0].line, 3u);
    EXPECT_EQ(s[1].index, 2u);
    EXPECT_EQ(s[2].text.text, "Clean");
    EXPECT_FALSE(s[2].text.contains);
    EXPECT_EQ(s[3].kind, Kind::TapRow);
    EXPECT_EQ(s[3].text.text, "Caches");
    EXPECT_TRUE(s[3].text.contains);
    EXPECT_EQ(s[4].text.text, "OK");
    EXPECT_EQ(s[5].text.text, "two words\n");
    EXPECT_EQ(s[7].kind, Kind::Rotate);
    EXPECT_DOUBLE_EQ(s[8].seconds, 0.5);
    EXPECT_EQ(s[9].text.text, "Step 3");
    EXPECT_DOUBLE_EQ(s[9].seconds, 12);
    EXPECT_EQ(s[10].text.text, "Step 3");
    EXPECT_DOUBLE_EQ(s[10].seconds, kSWUIScriptDefaultWaitFor);
    EXPECT_TRUE(s[11].text.contains);
    EXPECT_EQ(s[11].text.text, "Clean");
    EXPECT_EQ(s[13].name, "sweepora://clean");
    EXPECT_EQ(s[13].sourceApplication, "com.apple.mobilesafari");
    EXPECT_EQ(s[14].name, "com.fernhollow.sweepora.clean");
    EXPECT_EQ(s[15].kind, Kind::Home);
}

TEST(UIScript, ReadsTheRowSteps) {
    auto result = parse(
        "move-row \"/var/a b\" \"/var/c d\"\n"
        "move-row ~@CLEANLBL Two words\n"
        "move-row \"q\\\"uote\" x\n"
        "tap-last-row @CLEANLBL\n"
        "tap-accessory Documents\n"
        "scroll -120.5\n");
    ASSERT_FALSE(result.error) << result.error->reason;
    ASSERT_EQ(result.steps.size(), 6u);
    const auto& s = result.steps;
    EXPECT_EQ(s[0].kind, Kind::MoveRow);
    EXPECT_EQ(s[0].text.text, "/var/a b");
    EXPECT_EQ(s[0].target.text, "/var/c d");
    EXPECT_TRUE(s[1].text.contains);
    EXPECT_EQ(s[1].text.text, "Clean");
    EXPECT_EQ(s[1].target.text, "Two words");
    EXPECT_EQ(s[2].text.text, "q\"uote");
    EXPECT_EQ(s[3].kind, Kind::TapLastRow);
    EXPECT_EQ(s[3].text.text, "Clean");
    EXPECT_EQ(s[4].kind, Kind::TapAccessory);
    EXPECT_EQ(s[5].kind, Kind::Scroll);
    EXPECT_DOUBLE_EQ(s[5].distance, -120.5);
    for (const char* bad : {"move-row\n", "move-row one\n", "move-row \"unclosed two\n", "move-row @NOSUCHKEY two\n",
                            "scroll\n", "scroll down\n", "scroll 1e9\n", "tap-accessory\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(parse(bad).error);
    }
}

// A picker's row and a row with a switch are named by their text, in any of
// the text's forms.
TEST(UIScript, ReadsThePickAndSwitchSteps) {
    auto result = parse("pick ~@CLEANLBL\npick \"Dark theme\"\ntap-switch @CLEANLBL\n");
    ASSERT_FALSE(result.error) << result.error->reason;
    ASSERT_EQ(result.steps.size(), 3u);
    EXPECT_EQ(result.steps[0].kind, Kind::Pick);
    EXPECT_EQ(result.steps[0].text.text, "Clean");
    EXPECT_TRUE(result.steps[0].text.contains);
    EXPECT_EQ(result.steps[1].text.text, "Dark theme");
    EXPECT_EQ(result.steps[2].kind, Kind::TapAccessory);  // the same step as tap-accessory
    EXPECT_TRUE(parse("pick\n").error);
    EXPECT_TRUE(parse("tap-switch\n").error);
}

TEST(UIScript, RefusesLinesThatCannotBeRead) {
    struct Case {
        const char* script;
        size_t line;
    };
    const Case cases[] = {
        {"jump\n", 1},
        {"screenshot ../escape\n", 1},
        {"screenshot a/b\n", 1},
        {"screenshot ..\n", 1},
        {"screenshot\n", 1},
        {"screenshot one two\n", 1},
        {"tap-tab -1\n", 1},
        {"tap-tab one\n", 1},
        {"wait -1\n", 1},
        {"wait 99999\n", 1},
        {"wait nan\n", 1},
        {"wait-for Clean 99999\n", 1},
        {"tap\n", 1},
        {"tap \"unclosed\n", 1},
        {"tap @NOSUCHKEY\n", 1},
        {"rotate now\n", 1},
        {"expect ok\nexpect \x01 control\n", 2},
        {"home\nexpect Clean\n", 2},
        {"open-url\n", 1},
        {"shortcut a b\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto result = parse(c.script);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->line, c.line);
        EXPECT_TRUE(result.steps.empty());
    }
    auto longLine = parse("expect " + std::string(kSWUIScriptMaximumLineBytes, 'x') + "\n");
    ASSERT_TRUE(longLine.error);
    EXPECT_LE(longLine.error->source.size(), kSWUIScriptMaximumLineBytes);
}

TEST(UIScript, ReadsOnlyARegularFileWithinTheLimit) {
    SWTest::TemporaryDirectory temp;
    const std::string& dir = temp.path();
    std::string reason;
    std::string small = dir + "/small";
    std::ofstream(small) << "expect Clean\n";
    EXPECT_EQ(SWUIScriptRead(small, reason), "expect Clean\n");
    std::string large = dir + "/large";
    std::ofstream(large) << std::string(kSWUIScriptMaximumBytes + 1, '#');
    EXPECT_FALSE(SWUIScriptRead(large, reason));
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(SWUIScriptRead(fifo, reason));  // returns at once: never opened for a writer
    EXPECT_FALSE(SWUIScriptRead(dir, reason));
    EXPECT_FALSE(SWUIScriptRead(dir + "/missing", reason));
}

class UIScriptRunTest : public ::testing::Test {
protected:
    UIScriptRunTest() : hardware_("iPhone7,2", 375, 667, 2) {
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
        window_ = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
        window_->setBackgroundColor(UIColor(1, 1));
        // A label reading "Go" in front of nothing, and a button reading "Go"
        // below it: the button is the tappable match.
        button_ = UIButton::buttonWithType(UIButtonTypeSystem);
        button_->setFrame({20, 100, 200, 44});
        button_->setTitle("Go", UIControlStateNormal);
        token_ = button_->addTarget(UIControlEventTouchUpInside, [this](UIControl&, UIEvent*) { ++taps_; });
        window_->addSubview(button_);
        auto label = std::make_shared<UILabel>(CGRectMake(20, 300, 200, 30));
        label->setText("Go");
        window_->addSubview(label);
        auto status = std::make_shared<UILabel>(CGRectMake(20, 400, 300, 30));
        status->setText("Analysis finished");
        window_->addSubview(status);
        segments_ = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Analyze", "Clean"});
        segments_->setFrame({20, 500, 300, 30});
        segments_->setSelectedSegmentIndex(0);
        window_->addSubview(segments_);
        window_->makeKeyAndVisible();
        SWUITestDriver::pump();
    }
    ~UIScriptRunTest() override {
        window_->setHidden(true);
        SWSetFoundationVersionNumberForTesting(-1);
    }

    int run(const std::string& script, const std::string& folder = "/nonexistent") {
        auto parsed = parse(script);
        EXPECT_FALSE(parsed.error);
        return SWHeadlessApplicationHost::runSteps(parsed.steps, folder);
    }

    SWTest::FakeHardware hardware_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIButton> button_;
    std::shared_ptr<UISegmentedControl> segments_;
    UIActionToken token_;
    int taps_ = 0;
};

TEST_F(UIScriptRunTest, TapsTheFrontmostTappableMatchAndChecksWhatShows) {
    EXPECT_EQ(run("tap Go\nexpect ~finished\nexpect-not Tools\nwait-for ~Analysis 1\n"), 0);
    EXPECT_EQ(taps_, 1);
}

TEST_F(UIScriptRunTest, ATabTitleMovedOutOfSightIsNotSeen) {
    // A bar in front showing icons alone: its items' titles sit below it,
    // so "Go" is still the button and "Tools" is nowhere.
    auto bar = std::make_shared<UITabBar>(CGRectMake(0, 618, 375, 49));
    auto go = std::make_shared<UITabBarItem>("Go", nullptr, 0);
    auto tools = std::make_shared<UITabBarItem>("Tools", nullptr, 1);
    for (const auto& item : {go, tools}) item->setTitlePositionAdjustment(UIOffsetMake(0, 100));
    bar->setItems({go, tools});
    window_->addSubview(bar);
    SWUITestDriver::pump();
    EXPECT_EQ(run("tap Go\nexpect-not Tools\n"), 0);
    EXPECT_EQ(taps_, 1);
    // Back in the bar, the title is seen.
    tools->setTitlePositionAdjustment(UIOffsetMake(0, 0));
    EXPECT_EQ(run("expect Tools\n"), 0);
}

TEST_F(UIScriptRunTest, TapsASegmentByItsTitle) {
    EXPECT_EQ(run("expect Clean\ntap Clean\n"), 0);
    EXPECT_EQ(segments_->selectedSegmentIndex(), 1);
}

TEST_F(UIScriptRunTest, AFailedStepStopsWithStatus3AndReportsTheScreen) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("expect Go\nexpect Tools\ntap Go\n"), 3);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Script line 2: expect Tools"), std::string::npos) << err;
    EXPECT_NE(err.find("\"Analysis finished\""), std::string::npos) << err;
    EXPECT_EQ(taps_, 0);  // the steps after the failure did not run

    testing::internal::CaptureStderr();
    EXPECT_EQ(run("wait-for Tools 0.2\n"), 3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not show within 0.2 s"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("tap Nowhere\n"), 3);
    testing::internal::GetCapturedStderr();
}

TEST_F(UIScriptRunTest, ScreenshotsGoIntoTheFolderAndNeverThroughALink) {
    SWTest::TemporaryDirectory temp;
    const std::string& dir = temp.path();
    EXPECT_EQ(run("screenshot first\n", dir + "/screens"), 0);
    auto image = UIImage::imageWithContentsOfFile(dir + "/screens/first.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(750, 1334));  // the screen's pixels

    // A link in place of the picture is replaced, not written through.
    std::string elsewhere = dir + "/elsewhere";
    std::ofstream(elsewhere) << "keep";
    ASSERT_EQ(symlink(elsewhere.c_str(), (dir + "/screens/second.png").c_str()), 0);
    EXPECT_EQ(run("screenshot second\n", dir + "/screens"), 0);
    EXPECT_EQ(SWTest::readFile(elsewhere), "keep");
    struct stat st {};
    ASSERT_EQ(lstat((dir + "/screens/second.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_FALSE(SWHeadlessApplicationHost::writeScreenshot(dir + "/screens", "../out"));
}

TEST_F(UIScriptRunTest, SwipeBackGoesBackAScreenFromTheLeftEdge) {
    auto root = std::make_shared<UIViewController>();
    root->setTitle("Settings");
    auto pushed = std::make_shared<UIViewController>();
    pushed->setTitle("Paths");
    auto nav = std::make_shared<UINavigationController>(root);
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->pushViewController(pushed, false);
    SWUITestDriver::pump();
    EXPECT_EQ(run("swipe-back\nexpect-not Paths\n"), 0);
    EXPECT_EQ(SWUITestDriver::navigationStack(), std::vector<std::string>{"Settings"});
    EXPECT_EQ(pushed->parentViewController(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("swipe-back\n"), 3) << "nothing is left to go back from";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no screen to go back"), std::string::npos);
    EXPECT_TRUE(parse("swipe-back now\n").error);
    window->setRootViewController(nullptr);
    window->setHidden(true);
}

// A list screen that turns with the device: "Sepia", "Harbour" and
// "Sepia" again, each row deletable.
class TurningList : public UIViewController, public UITableViewDataSource {
public:
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) const override { return true; }
    void loadView() override {
        table = std::make_shared<UITableView>(CGRectMake(0, 0, 375, 667), UITableViewStylePlain);
        table->setDataSource(this);
        table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        setView(table);
    }
    long numberOfSectionsInTableView(UITableView&) override { return 1; }
    long numberOfRowsInSection(UITableView&, long) override { return 3; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "row");
        cell->textLabel()->setText(path.row == 1 ? "Harbour" : "Sepia");
        return cell;
    }
    void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath&) override {}
    std::shared_ptr<UITableView> table;
};

// Rows are swiped and told apart as the interface stands: before iOS 8 the
// screen stays upright and the interface is turned on it, so a swipe to
// the row's left and the lower of two rows are measured in the turned
// interface, not along the screen's edges.
TEST_F(UIScriptRunTest, RowsAreSwipedAndToldApartAsTheTurnedInterfaceStands) {
    struct Case {
        const char* name;
        double foundation;
        UIInterfaceOrientation orientation;
    };
    const Case cases[] = {
        {"iOS 6.1 landscape right", kSWFoundationVersion_iOS_6_0 + 1, UIInterfaceOrientationLandscapeRight},
        {"iOS 5.1 landscape left", kSWFoundationVersion_iOS_5_0 + 1, UIInterfaceOrientationLandscapeLeft},
        {"iOS 7.1 landscape left", kSWFoundationVersion_iOS_7_1, UIInterfaceOrientationLandscapeLeft},
        {"iOS 6.1 portrait", kSWFoundationVersion_iOS_6_0 + 1, UIInterfaceOrientationPortrait},
        {"iOS 8 landscape right", kSWFoundationVersion_iOS_8_0, UIInterfaceOrientationLandscapeRight},
    };
    auto& app = UIApplication::sharedApplication();
    // Turned at once: the steps' settling runs on the real clock.
    auto turn = [&](UIInterfaceOrientation orientation) {
        UIView::performWithoutAnimation([&] { app.rotateToInterfaceOrientation(orientation); });
        SWUITestDriver::pump();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        auto list = std::make_shared<TurningList>();
        auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        window->setRootViewController(list);
        window->makeKeyAndVisible();
        SWUITestDriver::pump();
        turn(c.orientation);
        ASSERT_EQ(app.statusBarOrientation(), c.orientation);

        EXPECT_EQ(run("tap-last-row Sepia\n"), 0);
        EXPECT_EQ(list->table->indexPathForSelectedRow(), std::optional<NSIndexPath>(NSIndexPath{0, 2}));

        EXPECT_EQ(run("swipe-delete Harbour\n"), 0);
        auto* harbour = list->table->cellForRowAtIndexPath({0, 1});
        ASSERT_TRUE(harbour);
        EXPECT_TRUE(harbour->showingDeleteConfirmation());

        turn(UIInterfaceOrientationPortrait);
        window->setRootViewController(nullptr);
        window->setHidden(true);
    }
}

TEST(UIScript, AMemoryWarningTakesNoArgument) {
    auto result = parse("memory-warning\nmemory-warning   # again\n");
    ASSERT_FALSE(result.error) << result.error->reason;
    ASSERT_EQ(result.steps.size(), 2u);
    EXPECT_EQ(result.steps[0].kind, Kind::MemoryWarning);
    auto refused = parse("memory-warning now\n");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->line, 1u);
}

}  // namespace
