// The two older builds end to end, each on a populated device of a system it
// accepts (iOS6_Sweepora on iOS 6.1, iOS4_Sweepora on iOS 5.1): launched
// headless and scripted, the Clean tab analyses (nothing goes) and cleans
// (the planted files go); on iOS 5.1 a memory warning lets the tabs off
// screen go of their views, which come back whole, in the executable and,
// looked at closely, in this process with the composition root's screens.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "App/SWBuilder.h"
#include "Categories/UIViewController+SWModal.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupDetailViewController.h"
#include "Controller/ViewController/CustomCleanup/SWTreeNavigationController.h"
#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Controller/ViewController/SWToolsViewController.h"
#include "Foundation/NSFoundationVersion.h"
#include "TestSupport.h"
#include "View/Progress/SWDiskUsageView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

namespace {

bool olderThanIOS6() { return NSFoundationVersionNumber() < kSWFoundationVersion_iOS_6_0; }

std::string executable() {
    return std::string("/Applications/Sweepora.app/") + (olderThanIOS6() ? "iOS4_Sweepora" : "iOS6_Sweepora");
}

SWTest::ProcessResult runScript(const std::string& text) {
    SWTest::TemporaryDirectory dir;
    std::string script = dir / "script.txt";
    SWTest::writeFile(script, text);
    return SWTest::runProcess({"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + script, executable()}, "", 300);
}

// The regular files of the mobile user's caches, where the populated device
// keeps most of what a cleaning takes.
size_t cacheFiles() {
    size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator("/private/var/mobile/Library/Caches", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        count += it->is_regular_file(error);
    return count;
}

TEST(OlderBuildsRun, TheCleanTabAnalysesThenCleans) {
    size_t before = cacheFiles();
    ASSERT_GT(before, 10u);
    auto analysed = runScript(
        "expect @CLEANBTN\n"
        "tap @ANALYZEBTN\n"
        "wait-for ~@PROCESSEDFILES 120\n"
        "tap Stop\n"
        "wait 1\n"
        "expect @CLEANBTN\n");
    ASSERT_FALSE(analysed.timedOut);
    EXPECT_EQ(analysed.status, 0) << analysed.err;
    EXPECT_EQ(cacheFiles(), before) << "an analysis deletes nothing";

    auto cleaned = runScript(
        "tap @CLEANBTN\n"
        "wait-for ~@DELETEDFILES 120\n"
        "alert @NO\n"
        "wait 1\n"
        "expect @CLEANBTN\n");
    ASSERT_FALSE(cleaned.timedOut);
    EXPECT_EQ(cleaned.status, 0) << cleaned.err;
    EXPECT_LT(cacheFiles(), before);
}

TEST(OlderBuildsRun, AfterAMemoryWarningEveryTabComesBackWhole) {
    if (!olderThanIOS6()) GTEST_SKIP() << "views stay from iOS 6 on";
    // The Clean tab's rows and the Tools tab's, after each of them was off
    // screen through a warning.
    auto result = runScript(
        "tap-tab 0\n"
        "memory-warning\n"
        "tap-tab 1\n"
        "expect @CLEANBTN\n"
        "expect @ANALYZEBTN\n"
        "expect ~@CACHEFILES\n"
        "tap-tab 2\n"
        "memory-warning\n"
        "tap-tab 0\n"
        "expect @ADVANCEDLBL\n"
        "expect @LDAEMONSLBL\n"
        "tap-tab 1\n"
        "tap @ANALYZEBTN\n"
        "wait-for ~@PROCESSEDFILES 120\n");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
}

class OlderBuildsScreens : public ::testing::Test, public SWTest::UIKitTest {
protected:
    void SetUp() override {
        // The device's own system.
        SWSetFoundationVersionNumberForTesting(-1);
        if (!olderThanIOS6()) GTEST_SKIP() << "views stay from iOS 6 on";
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        advance(1);
    }
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
};

// What a table screen shows: its sections' names and rows.
std::vector<std::string> tableOf(SWTableViewController& screen) {
    std::vector<std::string> names;
    for (const auto& section : screen.dataSource().allSections()) {
        names.push_back("[" + section->name() + "] " + section->headerTitle);
        for (const auto& row : section->allRows()) names.push_back(row->name());
    }
    return names;
}

TEST_F(OlderBuildsScreens, TheRootsTabsLetGoOfTheirViewsAndComeBackWhole) {
    auto tabs = SWBuilder::shared().rootViewController();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    advance(1);
    auto stackAt = [&](size_t index) {
        return std::static_pointer_cast<UINavigationController>(tabs->viewControllers().at(index));
    };
    auto clean = std::dynamic_pointer_cast<SWCleanViewController>(stackAt(1)->viewControllers().front());
    auto tools = std::dynamic_pointer_cast<SWToolsViewController>(stackAt(0)->viewControllers().front());
    ASSERT_TRUE(clean && tools);
    tabs->setSelectedIndex(0);
    advance(1);
    const auto toolsTable = tableOf(*tools);
    tabs->setSelectedIndex(1);
    advance(1);
    const auto cleanTable = tableOf(*clean);
    ASSERT_GT(cleanTable.size(), 5u);

    for (size_t away : {0u, 2u}) {
        SCOPED_TRACE(away);
        tabs->setSelectedIndex(away);
        advance(1);
        UIApplication::sharedApplication().simulateMemoryWarning();
        EXPECT_FALSE(clean->isViewLoaded());
        EXPECT_EQ(clean->tableView(), nullptr);
        tabs->setSelectedIndex(1);
        advance(1);
        ASSERT_TRUE(clean->tableView());
        EXPECT_EQ(tableOf(*clean), cleanTable);
        EXPECT_EQ(clean->diskUsageView()->superview(), clean->tableView().get());
        EXPECT_EQ(clean->tableView()->window(), window.get());
        EXPECT_GT(clean->tableView()->visibleCells().size(), 3u);
    }
    UIApplication::sharedApplication().simulateMemoryWarning();
    EXPECT_FALSE(tools->isViewLoaded());
    tabs->setSelectedIndex(0);
    advance(1);
    EXPECT_EQ(tableOf(*tools), toolsTable);
}

TEST_F(OlderBuildsScreens, AnEntryEditorUnloadedUnderTheBrowserComesBackWithItsSectionsAndText) {
    auto& builder = SWBuilder::shared();
    auto list = builder.buildCleanViewController();
    auto stack = builder.buildNavController(list);
    window->setRootViewController(stack);
    window->makeKeyAndVisible();
    advance(1);
    auto editor = builder.buildCustomCleanupDetailViewController();
    editor->newCustomFile();
    stack->pushViewController(editor, false);
    advance(1);
    const auto sections = tableOf(*editor);
    ASSERT_FALSE(sections.empty());
    editor->setFilePath("/var/mobile/Documents");

    // The browser covers the editor, which lets go of its view.
    editor->openTreeView();
    advance(2);
    ASSERT_TRUE(editor->treeNavigationController()->isVisible());
    UIApplication::sharedApplication().simulateMemoryWarning();
    EXPECT_FALSE(editor->isViewLoaded());

    // Closed without a choice: the editor is back as it was.
    UIViewControllerSWModal::SWDismissViewControllerAnimated(*editor->treeNavigationController(), false);
    advance(2);
    ASSERT_TRUE(editor->tableView());
    EXPECT_EQ(tableOf(*editor), sections);
    EXPECT_EQ(editor->filePath(), "/var/mobile/Documents");
    EXPECT_GT(editor->tableView()->visibleCells().size(), 1u);
}

}  // namespace
