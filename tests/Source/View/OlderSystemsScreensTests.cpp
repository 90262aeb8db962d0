// The base screens on the systems of the two older builds, in a window on
// the manual clock: the rotation hooks through the older callbacks (iOS 6
// and 7), the per-orientation question, views let go on a memory warning
// and made again whole, and modal presentation without completion calls
// (iOS 4).
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Categories/UIViewController+SWAutorotation.h"
#include "Categories/UIViewController+SWModal.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Controller/ViewController/SWTextViewController.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "View/SWTableViewController.h"
#include "View/SWViewController.h"

using namespace UIViewControllerSWModal;

namespace {

// Passed as the foundation version number to select the older systems the tests name.
constexpr double kIOS4_2 = 751.32;
constexpr double kIOS5_1 = 890.1;

// A list screen of one section of rows, counting its hooks.
class Screen : public SWTableViewController {
public:
    // Three rows by default; the rotation test passes 40 so the table can scroll.
    explicit Screen(std::vector<std::string> texts = {"One", "Two", "Three"}) : texts_(std::move(texts)) {}
    void populateDataSource() override {
        // Calls the base first and then adds one section. populated counts these calls, so a
        // reload after an unload shows as 2.
        SWTableViewController::populateDataSource();
        ++populated;
        auto section = std::make_shared<SWTableViewSection>("rows");
        section->headerTitle = "Rows";
        for (const auto& text : texts_) {
            auto row = std::make_shared<SWTableViewRow>(text);
            row->text = text;
            section->addRow(row);
        }
        dataSource().addSection(section);
    }
    void handleRotation() override {
        SWTableViewController::handleRotation();
        events.push_back("rotation");
    }
    void handleAnimatedRotationWithDuration(double duration) override {
        SWTableViewController::handleAnimatedRotationWithDuration(duration);
        // substr(0, 3) keeps "0.4" out of std::to_string's "0.400000".
        events.push_back("animated " + std::to_string(duration).substr(0, 3));
    }
    std::vector<std::string> events;
    int populated = 0;

private:
    std::vector<std::string> texts_;
};

class OlderSystemsTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // Turns autorotation back on and dismisses any presented screen. It then detaches the root and
    // advances the clock one second, so pending animations end before the window goes.
    ~OlderSystemsTest() override {
        UIViewControllerSWAutorotation::setAutorotationEnabled(true);
        if (tabs) tabs->dismissViewControllerAnimated(false);
        window->setRootViewController(nullptr);
        advance(1);
    }
    // Each screen at the root of a navigation stack in its own tab; the
    // first tab selected.
    void show(std::vector<std::shared_ptr<UIViewController>> screens) {
        // A fresh tab controller each call, which replaces any earlier root.
        tabs = std::make_shared<SWTabBarController>();
        std::vector<std::shared_ptr<UIViewController>> stacks;
        for (auto& screen : screens) stacks.push_back(std::make_shared<SWNavigationController>(screen));
        tabs->setViewControllers(stacks);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // One second on the manual clock lets the window's first layout and appearance finish.
        advance(1);
    }
    static std::vector<std::string> visibleTexts(Screen& screen) {
        std::vector<std::string> texts;
        // Only the cells the table has laid out as visible.
        for (UITableViewCell* cell : screen.tableView()->visibleCells()) texts.push_back(cell->textLabel()->text());
        return texts;
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<SWTabBarController> tabs;
};

TEST_F(OlderSystemsTest, RotationBelowIOS8RunsEachHookOnceInOrderAndPinsTheTable) {
    // Runs once on the iOS 7.0 number and once on the 5.1 number.
    for (double version : {kSWFoundationVersion_iOS_7_0, kIOS5_1}) {
        SCOPED_TRACE(version);
        SWSetFoundationVersionNumberForTesting(version);
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i) texts.push_back("Row " + std::to_string(i));
        auto screen = std::make_shared<Screen>(texts);
        show({screen});
        UITableView& table = *screen->tableView();
        // Scrolled 30 points down, still near the top. After rotating, the offset must be back at
        // minus the top inset.
        table.setContentOffset(CGPointMake(0, table.contentOffset().y + 30));  // near the top: pinned again
        screen->events.clear();
        UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
        advance(2);
        // The animated hook fires with 0.4 seconds, then the plain hook, each exactly once.
        EXPECT_EQ(screen->events, (std::vector<std::string>{"animated 0.4", "rotation"}));
        EXPECT_EQ(table.contentOffset().y, -table.contentInset().top);
        UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
        advance(2);
        // Detached so the next version's show starts with a fresh hierarchy.
        window->setRootViewController(nullptr);
        advance(1);
    }
}

TEST_F(OlderSystemsTest, ThePerOrientationQuestionFollowsTheSwitch) {
    SWSetFoundationVersionNumberForTesting(kIOS5_1);
    auto screen = std::make_shared<Screen>();
    auto navigation = std::make_shared<SWNavigationController>(screen);
    auto bar = std::make_shared<SWTabBarController>();
    // The screen, a navigation controller and a tab bar controller must all give the same answer.
    const UIViewController* answering[] = {screen.get(), navigation.get(), bar.get()};
    const UIInterfaceOrientation orientations[] = {UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown,
                                                   UIInterfaceOrientationLandscapeLeft,
                                                   UIInterfaceOrientationLandscapeRight};
    // Enabled allows every orientation; disabled allows portrait only.
    for (bool enabled : {true, false}) {
        UIViewControllerSWAutorotation::setAutorotationEnabled(enabled);
        for (const UIViewController* controller : answering)
            for (UIInterfaceOrientation orientation : orientations)
                EXPECT_EQ(controller->shouldAutorotateToInterfaceOrientation(orientation),
                          enabled || orientation == UIInterfaceOrientationPortrait)
                    << "switch " << enabled << ", orientation " << orientation;
    }

    // The interface asks the root as the system does.
    show({screen});
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    advance(2);
    // The loop left the switch off, so the rotation is refused and the status bar stays portrait.
    EXPECT_EQ(UIApplication::sharedApplication().statusBarOrientation(), UIInterfaceOrientationPortrait);
    UIViewControllerSWAutorotation::setAutorotationEnabled(true);
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    advance(2);
    EXPECT_EQ(UIApplication::sharedApplication().statusBarOrientation(), UIInterfaceOrientationLandscapeLeft);
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
    advance(2);
}

TEST_F(OlderSystemsTest, AMemoryWarningUnloadsScreensOffScreenAndTheyComeBackWithOneSetOfSections) {
    SWSetFoundationVersionNumberForTesting(kIOS5_1);
    auto first = std::make_shared<Screen>();
    auto second = std::make_shared<Screen>(std::vector<std::string>{"Four"});
    show({first, second});
    ASSERT_EQ(visibleTexts(*first), (std::vector<std::string>{"One", "Two", "Three"}));
    // Selecting the second tab puts the first screen off screen before the warning.
    tabs->setSelectedIndex(1);
    advance(1);

    // On the 5.1 number the warning unloads the off-screen view and empties its data source.
    UIApplication::sharedApplication().simulateMemoryWarning();
    EXPECT_FALSE(first->isViewLoaded());
    EXPECT_EQ(first->tableView(), nullptr);
    EXPECT_EQ(first->dataSource().numberOfSections(), 0u);
    EXPECT_TRUE(second->isViewLoaded()) << "the screen on show keeps its view";

    tabs->setSelectedIndex(0);
    advance(1);
    ASSERT_TRUE(first->tableView());
    // Populated once on first load and once on reload. The single section shows the data source
    // was cleared rather than added to.
    EXPECT_EQ(first->populated, 2);
    EXPECT_EQ(first->dataSource().numberOfSections(), 1u);
    EXPECT_EQ(first->dataSource().sectionAtIndex(0)->headerTitle, "Rows");
    EXPECT_EQ(first->dataSource().numberOfRows(), 3u);
    EXPECT_EQ(visibleTexts(*first), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(first->tableView()->window(), window.get());

    // From iOS 6 views stay.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_6_0);
    tabs->setSelectedIndex(1);
    advance(1);
    UIApplication::sharedApplication().simulateMemoryWarning();
    EXPECT_TRUE(first->isViewLoaded());
    EXPECT_EQ(first->populated, 2);
}

TEST_F(OlderSystemsTest, AnUnloadedTextViewerReadsItsFileAgain) {
    SWSetFoundationVersionNumberForTesting(kIOS5_1);
    SWTest::TemporaryDirectory dir;
    std::string path = dir / "log.txt";
    SWTest::writeFile(path, "short log\n");
    auto root = std::make_shared<Screen>();
    show({root});
    auto viewer = SWTextViewController::textViewControllerWithFilePath(path, true, "Log");
    ASSERT_TRUE(viewer);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        viewer->presentOnViewController(*tabs);
        advance(1);
        // Reading is asynchronous, so the main run loop is run until the whole file has loaded,
        // with 10 as the limit.
        ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return viewer->hasLoadedWholeFile(); }, 10));
        EXPECT_EQ(viewer->textView().text(), "short log\n");
        EXPECT_TRUE(viewer->closeButton());
        viewer->dismiss();
        advance(2);
        UIApplication::sharedApplication().simulateMemoryWarning();
        // Dismissed and unloaded, the viewer loses its close button and its loaded flag, so the
        // second round must read the file again.
        EXPECT_FALSE(viewer->isViewLoaded());
        EXPECT_FALSE(viewer->closeButton());
        EXPECT_FALSE(viewer->hasLoadedWholeFile());
    }
}

TEST_F(OlderSystemsTest, OnIOS4AnAnimatedPresentationCompletesAfterFourTenthsAndRecordsItsPresenter) {
    SWSetFoundationVersionNumberForTesting(kIOS4_2);
    auto root = std::make_shared<Screen>();
    show({root});
    auto presented = std::make_shared<Screen>();
    int completions = 0;
    UIViewController* presenterSeen = nullptr;
    SWPresentViewController(*tabs, presented, true, [&] {
        ++completions;
        presenterSeen = SWPresentingViewController(*presented);
    });
    EXPECT_EQ(completions, 0);
    // 0.39 then 0.02 brackets the 0.4-second animation: nothing has happened at 0.39, and all is
    // done at 0.41.
    advance(0.39);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(SWPresentingViewController(*presented), nullptr) << "recorded only once the animation is over";
    advance(0.02);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(presenterSeen, tabs.get());
    EXPECT_EQ(SWPresentedViewController(*tabs), presented.get());
    // The hierarchy runs from the tab controller to the presented screen.
    EXPECT_EQ(presentationHierarchy(*presented), (std::vector<std::shared_ptr<UIViewController>>{tabs, presented}));

    // Without animation the completion runs before the call returns, and
    // the record goes with the screen.
    bool dismissed = false;
    // A dismissal without animation completes before the call returns and clears both records.
    SWDismissViewControllerAnimated(*tabs, false, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(SWPresentedViewController(*tabs), nullptr);
    EXPECT_EQ(SWPresentingViewController(*presented), nullptr);

    // Presented without animation: recorded at once; an animated dismissal
    // of the presented screen itself ends 0.4 s later.
    bool shown = false;
    SWPresentViewController(*tabs, presented, false, [&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(SWPresentingViewController(*presented), tabs.get());
    advance(1);
    dismissed = false;
    // This time the presented screen dismisses itself, animated.
    SWDismissViewControllerAnimated(*presented, true, [&] { dismissed = true; });
    advance(0.39);
    EXPECT_FALSE(dismissed);
    advance(0.02);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(SWPresentingViewController(*presented), nullptr);
    advance(1);
    // The tab controller's own record is gone one second later.
    EXPECT_EQ(SWPresentedViewController(*tabs), nullptr);

    // A presenter outside any window presents nothing and records nothing.
    auto outside = std::make_shared<Screen>();
    shown = false;
    // The presenter is in no window, so neither side records a presentation.
    SWPresentViewController(*outside, presented, false, [&] { shown = true; });
    EXPECT_EQ(SWPresentedViewController(*outside), nullptr);
    EXPECT_EQ(SWPresentingViewController(*presented), nullptr);
}

TEST_F(OlderSystemsTest, FromIOS5TheCompletionCallsAreUsed) {
    SWSetFoundationVersionNumberForTesting(kIOS5_1);
    auto root = std::make_shared<Screen>();
    show({root});
    auto presented = std::make_shared<Screen>();
    bool done = false;
    SWPresentViewController(*tabs, presented, false, [&] { done = true; });
    // From 5.1 even an unanimated presentation completes later; one second on the clock runs the
    // completion.
    EXPECT_FALSE(done) << "the platform runs completions on the main queue";
    advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(SWPresentingViewController(*presented), tabs.get());
}

}  // namespace
