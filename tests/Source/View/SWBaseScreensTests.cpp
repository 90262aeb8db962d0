// The base screens in a window on the manual clock: the insets they keep
// clear of bars, banner and keyboard, the table's default footers and its
// section index, the one-shot appearance callbacks, and the modal helpers
// closing a chain of presented screens.
#include <gtest/gtest.h>

#include <chrono>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Categories/UIViewController+SWModal.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDateFormatter.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "View/SWTableViewController.h"
#include "View/SWViewController.h"
#include "View/Table/SWTableViewCell.h"

using namespace UIViewControllerSWModal;

namespace {

// A banner state that the test sets by hand: 50 points tall, and hidden until it is made visible.
class FakeBanner : public SWAdBannerState {
public:
    double bannerHeight() const override { return height; }
    bool bannerIsVisible() const override { return visible; }
    double height = 50;
    bool visible = false;
};

class FakeKeyboard : public SWKeyboardState {
public:
    CGRect keyboardFrame() const override { return frame; }
    bool keyboardVisible() const override { return visible; }
    // A 216-point keyboard at the bottom of the 667-point screen, so its top is at 451.
    CGRect frame = CGRectMake(0, 667 - 216, 375, 216);
    bool visible = false;
};

// A list screen with one section of rows named by their texts, optionally
// indexed.
class ListScreen : public SWTableViewController {
public:
    // An indexed section of -1 means no section is indexed.
    explicit ListScreen(std::vector<std::string> texts = {}, long indexed = -1)
        : texts_(std::move(texts)), indexed_(indexed) {}
    void populateDataSource() override {
        SWTableViewController::populateDataSource();
        // With no texts the data source gets no section at all, which the footer test relies on.
        if (texts_.empty()) return;
        auto section = std::make_shared<SWTableViewSection>("rows");
        for (size_t i = 0; i < texts_.size(); ++i) {
            auto row = std::make_shared<SWTableViewRow>("row" + std::to_string(i));
            row->text = texts_[i];
            section->addRow(row);
        }
        dataSource().addSection(section);
    }
    long indexedTableSection() override { return indexed_; }

private:
    std::vector<std::string> texts_;
    long indexed_;
};

class BaseScreensTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // Clearing the root and letting a second pass ends each screen's disappearance before the
    // window goes.
    ~BaseScreensTest() override {
        window->setRootViewController(nullptr);
        advance(1);
    }
    // The screen at the root of a navigation stack in the only tab of a
    // tab bar controller, the window's root.
    template <class Screen>
    void show(const std::shared_ptr<Screen>& screen) {
        // The tab bar and the navigation bar are what give the 49-point bottom and the 64-point
        // top the insets are checked against.
        tabs = std::make_shared<UITabBarController>();
        tabs->setViewControllers({std::make_shared<UINavigationController>(screen)});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        // One second lets the screen's appearance and its inset update finish.
        advance(1);
    }
    static UIEdgeInsets insetsOf(SWViewController& screen) {
        // The cast is valid only for screens whose root view is a scroll view, such as the table
        // screens here.
        return static_cast<UIScrollView*>(screen.viewIfLoaded())->contentInset();
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UITabBarController> tabs;
};

// ---- insets

TEST_F(BaseScreensTest, InsetsFollowBarsBannerAndKeyboard) {
    // iOS 8 on a 375 x 667 phone: the navigation bar ends at 64, the tab
    // bar is 49 tall.
    struct Case {
        const char* name;
        bool banner, bannerVisible, keyboard, keyboardVisible;
        UIEdgeInsets expected;
    };
    // The bottom inset takes the tab bar and banner together (49 + 50 = 99), but a visible
    // keyboard alone (216); hidden states add nothing.
    const Case cases[] = {
        {"no states", false, false, false, false, UIEdgeInsetsMake(64, 0, 49, 0)},
        {"hidden banner", true, false, false, false, UIEdgeInsetsMake(64, 0, 49, 0)},
        {"visible banner adds its height", true, true, false, false, UIEdgeInsetsMake(64, 0, 99, 0)},
        {"hidden keyboard", false, false, true, false, UIEdgeInsetsMake(64, 0, 49, 0)},
        {"keyboard alone counts", true, true, true, true, UIEdgeInsetsMake(64, 0, 216, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<ListScreen>();
        auto banner = std::make_shared<FakeBanner>();
        auto keyboard = std::make_shared<FakeKeyboard>();
        banner->visible = c.bannerVisible;
        keyboard->visible = c.keyboardVisible;
        // A listener is set only where the case asks for one.
        if (c.banner) screen->setAdBannerListener(banner);
        if (c.keyboard) screen->setKeyboardListener(keyboard);
        show(screen);
        EXPECT_EQ(insetsOf(*screen), c.expected);
        EXPECT_EQ(screen->tableView()->scrollIndicatorInsets(), c.expected);
        // The screen keeps its content at the top under the bar.
        EXPECT_EQ(screen->tableView()->contentOffset().y, -64);
    }
}

TEST_F(BaseScreensTest, BeforeIOS7NothingReachesUnderTheBars) {
    // On iOS 6 the top stays 0 and the tab bar is not counted, so only the visible banner's 50
    // points remain at the bottom.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_6_0);
    auto screen = std::make_shared<ListScreen>();
    auto banner = std::make_shared<FakeBanner>();
    banner->visible = true;
    screen->setAdBannerListener(banner);
    show(screen);
    EXPECT_EQ(insetsOf(*screen), UIEdgeInsetsMake(0, 0, 50, 0));
}

TEST_F(BaseScreensTest, StateNotificationsReachOnlyAVisibleScreenThatHasTheState) {
    auto withStates = std::make_shared<ListScreen>();
    auto banner = std::make_shared<FakeBanner>();
    auto keyboard = std::make_shared<FakeKeyboard>();
    withStates->setAdBannerListener(banner);
    withStates->setKeyboardListener(keyboard);
    show(withStates);
    auto& centre = NSNotificationCenter::defaultCenter();

    banner->visible = true;
    // The posted object is the state itself. The 0.3 seconds let the inset change finish its
    // animation.
    centre.postNotificationName(kSWAdBannerStateNotification, static_cast<SWAdBannerState*>(banner.get()));
    advance(0.3);
    EXPECT_EQ(insetsOf(*withStates).bottom, 99);
    keyboard->visible = true;
    centre.postNotificationName(SWKeyboardStateNotification, static_cast<SWKeyboardState*>(keyboard.get()));
    advance(0.3);
    // The visible keyboard replaces the 99, not adds to it.
    EXPECT_EQ(insetsOf(*withStates).bottom, 216);

    // Once it has gone, the screen no longer listens.
    withStates->beginAppearanceTransition(false, false);
    withStates->endAppearanceTransition();
    EXPECT_FALSE(withStates->isViewVisible());
    keyboard->visible = false;
    centre.postNotificationName(SWKeyboardStateNotification, static_cast<SWKeyboardState*>(keyboard.get()));
    EXPECT_EQ(insetsOf(*withStates).bottom, 216);

    // A screen without states observes neither notification.
    auto without = std::make_shared<ListScreen>();
    show(without);
    // Insets set by hand show whether any notification handler runs: they must survive both posts.
    without->tableView()->setContentInset(UIEdgeInsetsMake(1, 2, 3, 4));
    centre.postNotificationName(kSWAdBannerStateNotification, static_cast<SWAdBannerState*>(banner.get()));
    centre.postNotificationName(SWKeyboardStateNotification, static_cast<SWKeyboardState*>(keyboard.get()));
    advance(0.3);
    EXPECT_EQ(insetsOf(*without), UIEdgeInsetsMake(1, 2, 3, 4));
}

TEST_F(BaseScreensTest, ARootThatDoesNotScrollIsLeftAlone) {
    // A plain root view with a scroll view inside (which the platform would
    // adjust by itself unless told not to): neither is touched.
    class PlainScreen : public SWViewController {
    public:
        PlainScreen() { setAutomaticallyAdjustsScrollViewInsets(false); }
        void loadView() override {
            UIViewController::loadView();
            scroll = std::make_shared<UIScrollView>(CGRectMake(0, 0, 375, 667));
            view()->addSubview(scroll);
        }
        std::shared_ptr<UIScrollView> scroll;
    };
    auto screen = std::make_shared<PlainScreen>();
    auto banner = std::make_shared<FakeBanner>();
    banner->visible = true;
    screen->setAdBannerListener(banner);
    show(screen);
    // The update still works out the bottom inset, 49 + 50 = 99, but writes it to neither the root
    // view nor the inner scroll view.
    screen->updateViewInsetsAnimated(false);
    EXPECT_EQ(screen->scroll->contentInset(), UIEdgeInsetsZero);
    EXPECT_EQ(screen->bottomInset(), 99);
}

// ---- footers

TEST_F(BaseScreensTest, FootersUnderTheLastSectionOnly) {
    // No sections: no footer at all.
    auto none = std::make_shared<ListScreen>();
    show(none);
    // With no sections, the last section is -1 and no footer view is made.
    EXPECT_EQ(none->lastSectionInTable(), -1);
    EXPECT_EQ(none->tableView()->numberOfSections(), 0);
    EXPECT_EQ(none->viewForFooterInSection(*none->tableView(), 0), nullptr);

    // Sections without rows: "nothing here" under the last one.
    class EmptySections : public SWTableViewController {
        void populateDataSource() override {
            SWTableViewController::populateDataSource();
            dataSource().addSection(std::make_shared<SWTableViewSection>("first"));
            dataSource().addSection(std::make_shared<SWTableViewSection>("second"));
        }
    };
    auto empty = std::make_shared<EmptySections>();
    show(empty);
    // Only the last section, index 1, gets the footer.
    EXPECT_EQ(empty->viewForFooterInSection(*empty->tableView(), 0), nullptr);
    auto footer = std::dynamic_pointer_cast<UILabel>(empty->viewForFooterInSection(*empty->tableView(), 1));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), "NOTHINGHERE");  // host tests have no string table
    EXPECT_EQ(footer->textAlignment(), NSTextAlignmentCenter);
    // The footer's width is the table's 375 points.
    EXPECT_EQ(footer->frame().size.width, 375);
    EXPECT_NE(empty->tableView()->footerViewForSection(1), nullptr);

    // With rows: the version footer, made once and kept.
    auto rows = std::make_shared<ListScreen>(std::vector<std::string>{"One", "Two"});
    show(rows);
    auto version = std::dynamic_pointer_cast<UILabel>(rows->viewForFooterInSection(*rows->tableView(), 0));
    ASSERT_NE(version, nullptr);
    NSDateFormatter year;
    year.setDateFormat("yyyy");
    // The version footer carries the bundle's short version and the current year.
    EXPECT_NE(version->text().find(kSWBundleShortVersion), std::string::npos) << version->text();
    EXPECT_NE(version->text().find(year.stringFromDate(std::chrono::system_clock::now())), std::string::npos);
    // A second ask returns the same label, and the footer height is that label's height.
    EXPECT_EQ(rows->viewForFooterInSection(*rows->tableView(), 0), version);
    EXPECT_EQ(rows->heightForFooterInSection(*rows->tableView(), 0), version->frame().size.height);
}

// ---- section index

// Rows enough for a section 1.2 screens tall (667 points: at least 19 of
// 44 points), or fewer.
std::vector<std::string> rowsStartingWith(const std::string& initials, size_t count) {
    std::vector<std::string> texts;
    // Initials repeat in turn: 20 rows of "abcde" give a, b, c, d, e four times over. 20 rows make
    // 880 points, at least 1.2 × 667 ≈ 800.
    for (size_t i = 0; i < count; ++i) texts.push_back(std::string(1, initials[i % initials.size()]) + "row");
    return texts;
}

TEST_F(BaseScreensTest, SectionIndexNeedsFiveInitialsAndATallSection) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        long indexed;
        std::vector<std::string> titles;
    };
    // The 15-row case is 660 points, short of 800. Index 1 names a section the screen does not
    // have, since it has only section 0.
    const Case cases[] = {
        {"five initials, tall", rowsStartingWith("abcde", 20), 0, {"A", "B", "C", "D", "E"}},
        {"four initials", rowsStartingWith("abcd", 20), 0, {}},
        {"too short", rowsStartingWith("abcde", 15), 0, {}},
        {"no indexed section", rowsStartingWith("abcde", 20), -1, {}},
        {"indexed section missing", rowsStartingWith("abcde", 20), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<ListScreen>(c.texts, c.indexed);
        show(screen);
        EXPECT_EQ(screen->tableView()->sectionIndexTitles(), c.titles);
        // The index view exists exactly when there are titles.
        EXPECT_EQ(screen->tableView()->sectionIndexView() != nullptr, !c.titles.empty());
    }
}

TEST_F(BaseScreensTest, SectionIndexFoldsCaseSkipsBlankRowsAndJumps) {
    // The blank rows "  " and "" get no initial. "apple" and "Avocado" share A. The é row gets its
    // own É, in row order after B. Padding with "zz" to 24 rows makes the section tall enough.
    std::vector<std::string> texts = {"  ", "apple", "Avocado", "", "banana", "\u00e9clair", "cherry", "date", "fig"};
    while (texts.size() < 24) texts.push_back("zz");
    auto screen = std::make_shared<ListScreen>(texts, 0);
    show(screen);
    EXPECT_EQ(screen->tableView()->sectionIndexTitles(),
              (std::vector<std::string>{"A", "B", "\u00c9", "C", "D", "F", "Z"}));
    // The first row of each initial: apple 1, banana 4, éclair 5, cherry 6, date 7, fig 8, and the
    // first zz 9.
    EXPECT_EQ(screen->indexedRowIndexes(), (std::vector<NSUInteger>{1, 4, 5, 6, 7, 8, 9}));

    // Title "D" puts row 7 at the top, without the table's own jump.
    UITableView& table = *screen->tableView();
    // The -1 keeps the table from jumping itself. The screen scrolls so row 7 sits just under the
    // top inset.
    EXPECT_EQ(screen->sectionForSectionIndexTitle(table, "D", 4), -1);
    EXPECT_EQ(table.contentOffset().y, table.rectForRowAtIndexPath({0, 7}).origin.y - table.contentInset().top);
    // An index past the list moves nothing.
    CGPoint before = table.contentOffset();
    // There are seven titles, indexed 0 to 6, so index 7 is past the end.
    EXPECT_EQ(screen->sectionForSectionIndexTitle(table, "?", 7), -1);
    EXPECT_EQ(table.contentOffset(), before);
    // A touch on the drawn index does the same.
    table.selectSectionIndexTitle(0);
    EXPECT_EQ(table.contentOffset().y, table.rectForRowAtIndexPath({0, 1}).origin.y - table.contentInset().top);
}

TEST_F(BaseScreensTest, SectionIndexTakesWholeCharactersOfAnyText) {
    // Names others chose: a character outside the basic plane stays whole,
    // a byte that is no UTF-8 stands as the replacement character, and
    // upper-casing may give more than one letter, as the platform's does.
    std::vector<std::string> texts = {"\U0001F600 smile", "\xff\xfe bytes", "\u00dfe", "\u00dfa", "dog", "eel"};
    while (texts.size() < 24) texts.push_back("eel");
    auto screen = std::make_shared<ListScreen>(texts, 0);
    show(screen);
    // "ßa" and "ße" both upper-case to "SS" and share one title, first at row 2. dog is row 4 and
    // eel row 5; the padding adds no new initial.
    EXPECT_EQ(screen->tableView()->sectionIndexTitles(),
              (std::vector<std::string>{"\U0001F600", "\ufffd", "SS", "D", "E"}));
    EXPECT_EQ(screen->indexedRowIndexes(), (std::vector<NSUInteger>{0, 1, 2, 4, 5}));
}

// ---- one-shot callbacks

TEST_F(BaseScreensTest, OneShotCallbacksRunOnceAndTakeTheirReplacementAlong) {
    auto screen = std::make_shared<ListScreen>();
    std::vector<std::string> runs;
    // Each callback runs once and is then cleared.
    screen->setWillAppearCallback([&] {
        runs.push_back("will appear");
        // Set during its own run: cleared with the old one.
        screen->setWillAppearCallback([&] { runs.push_back("replacement"); });
    });
    screen->setDidAppearCallback([&] { runs.push_back("did appear"); });
    screen->setWillDisappearCallback([&] { runs.push_back("will disappear"); });
    screen->setDidDisappearCallback([&] { runs.push_back("did disappear"); });
    show(screen);
    EXPECT_FALSE(screen->willAppearCallback());
    EXPECT_FALSE(screen->didAppearCallback());
    // Two rounds of disappearing and appearing again: only the first round's disappear callbacks
    // run, and neither appear callback runs again.
    for (int round = 0; round < 2; ++round) {
        screen->beginAppearanceTransition(false, false);
        screen->endAppearanceTransition();
        screen->beginAppearanceTransition(true, false);
        screen->endAppearanceTransition();
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"will appear", "did appear", "will disappear", "did disappear"}));
}

// ---- hooks, editing and the table's defaults

// Records the hooks in the order they run.
class HookedScreen : public ListScreen {
public:
    using ListScreen::ListScreen;
    void localize() override {
        // Each hook calls the base first, then records its event.
        ListScreen::localize();
        events.push_back("localize");
    }
    void handleRotation() override {
        ListScreen::handleRotation();
        events.push_back("rotation");
    }
    void handleAnimatedRotationWithDuration(double duration) override {
        ListScreen::handleAnimatedRotationWithDuration(duration);
        events.push_back("animated rotation " + std::to_string(duration));
    }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        // Records the row's name and does not call the base, so only the event shows in the log.
        events.push_back("select " + dataSource().rowAtIndexPath(indexPath)->name());
    }
    std::vector<std::string> events;
};

TEST_F(BaseScreensTest, LocalizesOnLoadAndOnEveryLanguageChangeForItsWholeLife) {
    auto screen = std::make_shared<HookedScreen>();
    // These are set before the view loads. The strings are keys because the host has no string
    // table.
    EXPECT_EQ(screen->navigationItem().backBarButtonItem()->title(), "BACK");
    EXPECT_EQ(screen->navigationItem().title(), kSWBundleDisplayName);
    EXPECT_EQ(screen->modalPresentationStyle(), UIModalPresentationFullScreen);
    // Observed from the start, before the view is loaded.
    NSNotificationCenter::defaultCenter().postNotificationName(SWLocalizationNotification);
    EXPECT_EQ(screen->events, std::vector<std::string>{"localize"});
    show(screen);
    // Loading the view localizes once more.
    EXPECT_EQ(screen->events, (std::vector<std::string>{"localize", "localize"}));
    NSNotificationCenter::defaultCenter().postNotificationName(SWLocalizationNotification);
    EXPECT_EQ(screen->events.size(), 3u);
    // Gone: no call reaches it.
    std::weak_ptr<HookedScreen> weak = screen;
    window->setRootViewController(nullptr);
    tabs.reset();
    screen.reset();
    advance(1);
    EXPECT_TRUE(weak.expired());
    // After the screen is gone, the post must reach nothing; the test passes as long as this runs
    // through.
    NSNotificationCenter::defaultCenter().postNotificationName(SWLocalizationNotification);
}

TEST_F(BaseScreensTest, RotationRunsTheAnimatedHookThenTheFinalOneAndPinsTheTable) {
    auto screen = std::make_shared<HookedScreen>(rowsStartingWith("ab", 30));
    show(screen);
    screen->events.clear();
    UITableView& table = *screen->tableView();
    table.setContentOffset(CGPointMake(0, 20));  // near the top: pinned again
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    ASSERT_EQ(screen->events.size(), 1u);
    // The animated hook runs at once. rfind at position 0 checks the event starts with a duration
    // of 0.4.
    EXPECT_EQ(screen->events[0].rfind("animated rotation 0.4", 0), 0u) << screen->events[0];
    // The final hook follows within a second.
    advance(1);
    EXPECT_EQ(screen->events.size(), 2u);
    EXPECT_EQ(screen->events.back(), "rotation");
    advance(1);
    // An offset of 20 counts as near the top, so the table is pinned back under its inset.
    EXPECT_EQ(table.contentOffset().y, -table.contentInset().top);
    // Turning back to portrait leaves the next test upright.
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
    advance(1);
}

TEST_F(BaseScreensTest, EditingRetitlesTheEditButtonAndEndsWhenTheScreenGoes) {
    auto screen = std::make_shared<ListScreen>(std::vector<std::string>{"One"});
    show(screen);
    auto edit = screen->editButtonItem();
    EXPECT_EQ(edit->title(), "EDIT");
    // Both titles are possible titles, so the bar item can size for either.
    EXPECT_EQ(edit->possibleTitles(), (std::vector<std::string>{"EDIT", "DONE"}));
    screen->toggleEditing();
    EXPECT_TRUE(screen->isEditing());
    EXPECT_TRUE(screen->tableView()->isEditing());
    EXPECT_EQ(edit->title(), "DONE");
    screen->beginAppearanceTransition(false, false);
    screen->endAppearanceTransition();
    // Disappearing ends editing and sets the title back.
    EXPECT_FALSE(screen->isEditing());
    EXPECT_FALSE(screen->tableView()->isEditing());
    EXPECT_EQ(edit->title(), "EDIT");
}

TEST_F(BaseScreensTest, CellsHeadersAndHeightsFromTheDataSource) {
    class Sections : public SWTableViewController {
    public:
        void populateDataSource() override {
            SWTableViewController::populateDataSource();
            auto titled = std::make_shared<SWTableViewSection>("titled");
            titled->headerTitle = "Header";
            auto plain = std::make_shared<SWTableViewRow>("plain");
            plain->text = "Plain";
            plain->detailText = "not shown";
            plain->accessoryType = UITableViewCellAccessoryDisclosureIndicator;
            titled->addRow(plain);
            fixedRow = std::make_shared<SWTableViewRow>("fixed");
            fixedRow->cell = std::make_shared<UITableViewCell>(UITableViewCellStyleValue1, "own");
            titled->addRow(fixedRow);
            dataSource().addSection(titled);
            auto untitled = std::make_shared<SWTableViewSection>("untitled");
            untitled->addRow(std::make_shared<SWTableViewRow>("row"));
            dataSource().addSection(untitled);
            dataSource().addSection(std::make_shared<SWTableViewSection>("empty"));
        }
        std::shared_ptr<SWTableViewRow> fixedRow;
    };
    auto screen = std::make_shared<Sections>();
    show(screen);
    UITableView& table = *screen->tableView();
    // The row count is summed over every section: 2 + 1 + 0 = 3. The empty third section still
    // counts as the last one.
    EXPECT_EQ(screen->numberOfRowsInTable(), 3);
    EXPECT_EQ(screen->lastSectionInTable(), 2);

    auto* cell = table.cellForRowAtIndexPath({0, 0});
    ASSERT_NE(dynamic_cast<SWTableViewCell*>(cell), nullptr);
    // Rows without their own cell get an SWTableViewCell with the shared reuse identifier "cell".
    EXPECT_EQ(cell->reuseIdentifier(), "cell");
    EXPECT_EQ(cell->textLabel()->text(), "Plain");
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
    // A row's own cell is returned as it is.
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 1}), screen->fixedRow->cell.get());

    // A titled section gets a header label, kept in the section.
    auto header = std::dynamic_pointer_cast<SWTableViewHeaderFooterLabel>(screen->viewForHeaderInSection(table, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), "Header");
    EXPECT_EQ(header, screen->dataSource().sectionAtIndex(0)->headerView);
    EXPECT_EQ(header->frame().size.width, 375);
    EXPECT_EQ(screen->heightForHeaderInSection(table, 0), header->frame().size.height);
    EXPECT_EQ(screen->viewForHeaderInSection(table, 1), nullptr);
    // The untitled section with rows gets 20. The empty section and the footer get 0.001.
    EXPECT_EQ(screen->heightForHeaderInSection(table, 1), 20);
    EXPECT_EQ(screen->heightForHeaderInSection(table, 2), 0.001);
    EXPECT_EQ(screen->heightForFooterInSection(table, 0), 0.001);
    EXPECT_EQ(screen->heightForRowAtIndexPath(table, {0, 0}), 44);
    EXPECT_FALSE(screen->shouldIndentWhileEditingRowAtIndexPath(table, {0, 0}));
    EXPECT_EQ(screen->titleForDeleteConfirmationButtonForRowAtIndexPath(table, {0, 0}), "DELETE");

    // A table header view: the first section's header shrinks to 10, and
    // the header is measured again once, just after the first appearance.
    auto tableHeader = std::make_shared<UIView>(CGRectMake(0, 0, 375, 30));
    auto second = std::make_shared<Sections>();
    // Loading the view first makes the table exist before its header is set.
    second->view();
    second->tableView()->setTableHeaderView(tableHeader);
    second->dataSource().sectionAtIndex(0)->headerTitle.clear();
    second->dataSource().sectionAtIndex(0)->headerView = nullptr;
    // With a table header view and no title, the first section's header is 10 points.
    EXPECT_EQ(second->heightForHeaderInSection(*second->tableView(), 0), 10);
    show(second);
    EXPECT_TRUE(second->didUpdateOnFirstAppear());
}

TEST_F(BaseScreensTest, AccessoryButtonActsAsATapOnItsRow) {
    auto screen = std::make_shared<HookedScreen>(std::vector<std::string>{"One", "Two"});
    show(screen);
    screen->events.clear();
    // A tap on the accessory button runs the row's select hook and selects the row.
    screen->accessoryButtonTappedForRowWithIndexPath(*screen->tableView(), {0, 1});
    EXPECT_EQ(screen->events, std::vector<std::string>{"select row1"});
    EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), (NSIndexPath{0, 1}));
}

TEST_F(BaseScreensTest, ReloadAnimatesForATenthOfASecondAndPinsNearTheTop) {
    auto screen = std::make_shared<ListScreen>(rowsStartingWith("abc", 40));
    show(screen);
    // The animated flag stays up for a tenth of a second: still up at 0.05 s, and down by 0.11 s.
    screen->reloadTableAnimated(true);
    EXPECT_TRUE(screen->animateTableReload());
    advance(0.05);
    EXPECT_TRUE(screen->animateTableReload());
    advance(0.06);
    EXPECT_FALSE(screen->animateTableReload());
    // An unanimated reload never raises the flag.
    screen->reloadTableAnimated(false);
    EXPECT_FALSE(screen->animateTableReload());

    UITableView& table = *screen->tableView();
    CGFloat top = -table.contentInset().top;
    struct Case {
        CGFloat offset;
        CGFloat pinned;
    };
    // Within 100 points of the top the table is pinned back to the top; 101 points below the top
    // it stays put.
    for (Case c : {Case{top + 100, top}, Case{top + 101, top + 101}}) {
        table.setContentOffset(CGPointMake(0, c.offset));
        screen->pinTableToTopAnimated(false);
        EXPECT_EQ(table.contentOffset().y, c.pinned) << c.offset;
    }
}

// ---- modal helpers

class ModalScreen : public SWViewController {};

TEST_F(BaseScreensTest, HierarchyOfAnUnpresentedControllerIsItself) {
    auto root = std::make_shared<ListScreen>();
    show(root);
    // A controller that is not presented is its own whole chain and its own root presenter.
    auto chain = presentationHierarchy(*tabs);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0], tabs);
    EXPECT_EQ(SWRootPresentingViewController(*tabs), tabs);

    // It then dismisses what it presents.
    auto presented = std::make_shared<ModalScreen>();
    SWPresentViewController(*tabs, presented, false);
    advance(1);
    EXPECT_EQ(SWPresentedViewController(*tabs), presented.get());
    EXPECT_EQ(SWPresentingViewController(*presented), tabs.get());
    bool done = false;
    // Dismissing from the root takes down what it presented and then runs the completion.
    SWDismissViewControllerHierarchy(*tabs, [&] { done = true; });
    advance(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(SWPresentedViewController(*tabs), nullptr);
}

TEST_F(BaseScreensTest, DismissingAChainOfThreeCoversTheScreensBetween) {
    auto root = std::make_shared<ListScreen>();
    show(root);
    auto first = std::make_shared<ModalScreen>();
    auto second = std::make_shared<ModalScreen>();
    auto third = std::make_shared<ModalScreen>();
    SWPresentViewController(*root, first, false);
    advance(1);
    SWPresentViewController(*first, second, false);
    advance(1);
    SWPresentViewController(*second, third, false, nullptr);
    advance(1);
    auto chain = presentationHierarchy(*third);
    // The list screen presents through its tab bar controller, so the chain starts at tabs.
    EXPECT_EQ(chain, (std::vector<std::shared_ptr<UIViewController>>{tabs, first, second, third}));

    size_t subviews = first->view()->subviews().size();
    int completions = 0;
    SWDismissViewControllerHierarchy(*third, [&] {
        ++completions;
        // The picture has gone before the caller hears of the end.
        EXPECT_EQ(first->view()->subviews().size(), subviews);
    });
    // At the start of the dismissal, a picture of the screen covering the window's bounds is added
    // to the first presented view. It is removed before the completion runs.
    ASSERT_EQ(first->view()->subviews().size(), subviews + 1);
    auto* snapshot = first->view()->subviews().back().get();
    EXPECT_EQ(snapshot->frame(), window->bounds());
    advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(SWPresentedViewController(*tabs), nullptr);
    // The innermost screen's view has left the window.
    EXPECT_EQ(third->viewIfLoaded()->window(), nullptr);

    // Before iOS 7 no picture is taken; the chain still goes.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_6_0);
    SWPresentViewController(*root, first, false);
    advance(1);
    SWPresentViewController(*first, second, false);
    advance(1);
    SWPresentViewController(*second, third, false);
    advance(1);
    // Without a picture, no view is added to the first screen's view.
    SWDismissViewControllerHierarchy(*third);
    EXPECT_EQ(first->view()->subviews().size(), subviews);
    advance(1);
    EXPECT_EQ(SWPresentedViewController(*tabs), nullptr);
}

TEST_F(BaseScreensTest, DismissingAChainBelowIOS5ForgetsItsPresenters) {
    SWSetFoundationVersionNumberForTesting(751.32);  // iOS 4.2
    auto root = std::make_shared<ListScreen>();
    show(root);
    auto first = std::make_shared<ModalScreen>();
    auto second = std::make_shared<ModalScreen>();
    SWPresentViewController(*root, first, false);
    // Both presentations are made before the clock moves.
    SWPresentViewController(*first, second, false);
    advance(1);
    ASSERT_EQ(presentationHierarchy(*second), (std::vector<std::shared_ptr<UIViewController>>{root, first, second}));

    int completions = 0;
    SWDismissViewControllerHierarchy(*second, [&] { ++completions; });
    // The completion waits for 0.4 seconds: not yet at 0.3, but done by 0.5.
    advance(0.3);
    EXPECT_EQ(completions, 0) << "the older call's animation is taken to last 0.4 s";
    advance(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(SWPresentedViewController(*tabs), nullptr);
    // The screens that went no longer name a presenter.
    EXPECT_EQ(SWPresentingViewController(*first), nullptr);
    EXPECT_EQ(SWPresentingViewController(*second), nullptr);
    EXPECT_EQ(presentationHierarchy(*second), (std::vector<std::shared_ptr<UIViewController>>{second}));
}

TEST_F(BaseScreensTest, RecordedPresenterBelowIOS5) {
    SWSetFoundationVersionNumberForTesting(751.32);  // iOS 4.2
    auto presenter = std::make_shared<ModalScreen>();
    auto presented = std::make_shared<ModalScreen>();
    EXPECT_EQ(SWPresentingViewController(*presented), nullptr);
    // The presenter is recorded by raw pointer and read back as the presented screen's presenter.
    setSWPresentingViewController(*presented, presenter.get());
    EXPECT_EQ(SWPresentingViewController(*presented), presenter.get());
    EXPECT_EQ(presentationHierarchy(*presented),
              (std::vector<std::shared_ptr<UIViewController>>{presenter, presented}));
    // Not owned: a presenter that goes is no longer answered.
    presenter.reset();
    EXPECT_EQ(SWPresentingViewController(*presented), nullptr);
}

}  // namespace
