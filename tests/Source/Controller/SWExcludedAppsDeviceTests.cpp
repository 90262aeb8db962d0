// The excluded-applications screen over a device with applications, in a
// window on the manual clock: which applications it lists and in what
// order, rows that do not wait for their icons, the index, a tap flipping one
// bit, select-all in both directions, and the choices reaching the stored
// settings with every other bit kept.
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "AppFixtures.h"
#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "Controller/ViewController/SWExcludedAppsViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSException.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "Services/SWImageCache.h"
#include "TestSupport.h"
#include "UIKit/UIScreen.h"

namespace {

using Ids = std::vector<std::string>;

// Enough applications, with as many initials, for the list to take an
// index; one system application with an icon and one without.
const std::vector<std::string> kNames = {"Alpha",  "Bravo",   "Charlie", "Delta",  "Echo",   "Foxtrot", "Golf",
                                         "Hotel",  "India",   "Juliett", "Kilo",   "Lima",   "Mike",    "November",
                                         "Oscar",  "Papa",    "Quebec",  "Romeo",  "Sierra", "Tango",   "Uniform"};

std::string identifierOf(const std::string& name) { return "com.example." + name; }

class ExcludedAppsTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SWTest::insideDevice());
        for (const auto& name : kNames) SWTest::install(SWTest::userApp(identifierOf(name), name));
        DeviceAppSpec calculator;
        calculator.identifier = "com.apple.calculator";
        calculator.name = "Calculator";
        calculator.kind = DeviceAppKind::System;
        SWTest::install(calculator);
        DeviceAppSpec hidden;
        hidden.identifier = "com.example.hidden";
        hidden.name = "zHidden";
        hidden.kind = DeviceAppKind::System;
        hidden.withIcon = false;
        SWTest::install(hidden);
    }

    ExcludedAppsTest() {
        NSUserDefaults::standardUserDefaults().removeObjectForKey(kSWExcludedAppsDefaultsKey);
        NSUserDefaults_SWUserDefaultsSync::registerObject(NSUserDefaults::standardUserDefaults(), appList);
        window->makeKeyAndVisible();
    }
    ~ExcludedAppsTest() override {
        window->setRootViewController(nullptr);
        advance(2);
        appList->removeAllExcludedApps();
    }

    // The screen for the bit, shown as the root of a navigation stack.
    std::shared_ptr<SWExcludedAppsViewController> show(uint64_t mask) {
        auto screen = std::make_shared<SWExcludedAppsViewController>(appList, mask);
        screen->setImageCache(imageCache);
        window->setRootViewController(std::make_shared<SWNavigationController>(screen));
        advance(1);
        return screen;
    }
    // The checkmarks of the rows on screen, by their text.
    std::map<std::string, bool> checkmarks(SWExcludedAppsViewController& screen) {
        std::map<std::string, bool> marks;
        for (UITableViewCell* cell : screen.tableView()->visibleCells()) {
            marks[cell->textLabel()->text()] = cell->accessoryType() == UITableViewCellAccessoryCheckmark;
        }
        return marks;
    }
    std::optional<PlistValue> stored() {
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults().synchronize());
        auto file = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
        const PlistValue* value = file ? file->objectForKey(kSWExcludedAppsDefaultsKey) : nullptr;
        return value ? std::optional<PlistValue>(*value) : std::nullopt;
    }

    std::shared_ptr<SWAppList> appList = std::make_shared<SWAppList>();
    std::shared_ptr<SWImageCache> imageCache = std::make_shared<SWImageCache>(appList);
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
};

TEST_F(ExcludedAppsTest, ListsUserAppsAndSystemAppsWithIconsByName) {
    auto screen = show(SWAppExclusionMaskImageTools);
    Ids names;
    for (const auto& app : screen->applications()) names.push_back(app->displayName());
    Ids expected = kNames;
    expected.insert(expected.begin() + 2, "Calculator");
    EXPECT_EQ(names, expected);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<long>(expected.size()));
    // Kept for the screen's life: the same objects on every request.
    EXPECT_EQ(&screen->applications(), &screen->applications());

    // The index: an initial per letter, each jumping to the first row of
    // it ("Calculator" before "Charlie").
    auto titles = screen->sectionIndexTitles();
    ASSERT_EQ(titles.size(), kNames.size());
    EXPECT_EQ(titles[2], "C");
    EXPECT_EQ(titles[3], "D");
    EXPECT_EQ(screen->indexedRowIndexes()[2], 2u);
    EXPECT_EQ(screen->indexedRowIndexes()[3], 4u);
}

TEST_F(ExcludedAppsTest, RowsShowThePlaceholderAtOnceAndTheirOwnApplicationWhenReused) {
    auto screen = show(SWAppExclusionMaskClean);
    UITableViewCell* first = screen->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    ASSERT_TRUE(first);
    // The icons are read in the background: the rows do not wait for them.
    EXPECT_TRUE(first->imageView()->image());

    // Rows reused while scrolling show their own application.
    screen->tableView()->setContentOffset(CGPointMake(0, 600));
    screen->tableView()->layoutIfNeeded();
    screen->tableView()->setContentOffset(CGPointMake(0, 0));
    screen->tableView()->layoutIfNeeded();
    advance(1);
    for (UITableViewCell* cell : screen->tableView()->visibleCells()) {
        auto path = screen->tableView()->indexPathForCell(cell);
        ASSERT_TRUE(path);
        EXPECT_EQ(cell->textLabel()->text(), screen->applications()[static_cast<size_t>(path->row)]->displayName());
        EXPECT_TRUE(cell->imageView()->image());
    }
}

TEST_F(ExcludedAppsTest, ATapFlipsThisScreensBitAndTheChoiceIsStored) {
    appList->setExclusionMask(SWAppExclusionMaskLanguageTools, identifierOf("Bravo"));
    auto screen = show(SWAppExclusionMaskImageTools);
    EXPECT_FALSE(checkmarks(*screen)["Bravo"]);

    ASSERT_TRUE(SWUITestDriver::tapRow("Bravo"));
    advance(1);
    EXPECT_TRUE(checkmarks(*screen)["Bravo"]);
    EXPECT_EQ(appList->exclusionMaskForApp(identifierOf("Bravo")), 6u);
    EXPECT_EQ(stored(), PlistValue(PlistValue::Dictionary{{identifierOf("Bravo"), 6}}));
    // The row is not left selected.
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());

    ASSERT_TRUE(SWUITestDriver::tapRow("Bravo"));
    advance(1);
    EXPECT_FALSE(checkmarks(*screen)["Bravo"]);
    EXPECT_EQ(appList->exclusionMaskForApp(identifierOf("Bravo")), 4u);
    EXPECT_EQ(stored(), PlistValue(PlistValue::Dictionary{{identifierOf("Bravo"), 4}}));

    // Another screen's bit is its own.
    window->setRootViewController(nullptr);
    advance(1);
    auto language = show(SWAppExclusionMaskLanguageTools);
    EXPECT_TRUE(checkmarks(*language)["Bravo"]);
    EXPECT_FALSE(checkmarks(*language)["Alpha"]);
}

TEST_F(ExcludedAppsTest, SelectAllSetsTheBitOnAllOrClearsItFromAll) {
    auto screen = show(SWAppExclusionMaskClean);
    appList->setExclusionMask(SWAppExclusionMaskClean, identifierOf("Alpha"));
    appList->setExclusionMask(SWAppExclusionMaskLanguageTools, identifierOf("Echo"));
    auto selectAll = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(selectAll);
    EXPECT_EQ(selectAll->title(), "All");

    // Some excluded: all of them are.
    selectAll->performAction();
    for (const auto& app : screen->applications()) {
        EXPECT_TRUE(appList->isAppExcluded(app->identifier(), SWAppExclusionMaskClean)) << app->identifier();
    }
    for (const auto& [name, mark] : checkmarks(*screen)) EXPECT_TRUE(mark) << name;
    EXPECT_EQ(appList->exclusionMaskForApp(identifierOf("Echo")), 5u);

    // All excluded: none is, and the other bits stay.
    selectAll->performAction();
    for (const auto& app : screen->applications()) {
        EXPECT_FALSE(appList->isAppExcluded(app->identifier(), SWAppExclusionMaskClean)) << app->identifier();
    }
    for (const auto& [name, mark] : checkmarks(*screen)) EXPECT_FALSE(mark) << name;
    EXPECT_EQ(appList->exclusionMaskForApp(identifierOf("Echo")), 4u);
    EXPECT_EQ(stored(), PlistValue(PlistValue::Dictionary{{identifierOf("Echo"), 4}}));

    // An application outside the list carries the bit as well: the counts
    // differ, so the bit is set on all, though each listed one has it.
    for (const auto& app : screen->applications()) appList->setExclusionMask(SWAppExclusionMaskClean, app->identifier());
    appList->setExclusionMask(SWAppExclusionMaskClean, "com.example.hidden");
    selectAll->performAction();
    for (const auto& app : screen->applications()) {
        EXPECT_TRUE(appList->isAppExcluded(app->identifier(), SWAppExclusionMaskClean)) << app->identifier();
    }
    for (const auto& [name, mark] : checkmarks(*screen)) EXPECT_TRUE(mark) << name;
}

TEST_F(ExcludedAppsTest, WithoutAnApplicationListItIsAProgrammingError) {
    EXPECT_THROW(SWExcludedAppsViewController(nullptr, SWAppExclusionMaskClean), NSException);
}

}  // namespace
