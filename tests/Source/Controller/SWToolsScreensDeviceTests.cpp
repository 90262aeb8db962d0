// The tools menu and the language tools in navigation stacks, in a window on
// the manual clock inside a device (the languages settings are the device's
// standard defaults; the texts and the removable languages come from the
// bundle): which sections and rows the menu shows for what it was given,
// NO and a missing fonts folder changing nothing, a failed fonts move
// ending in its error; the grey and inert removal rows while no language is
// chosen, the sheet and its test-mode warning, the checklist and its
// choose-all button.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Controller/ViewController/SWLanguageSelectionViewController.h"
#include "Controller/ViewController/SWLanguageToolsViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWToolsViewController.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWAptSourcesClearer.h"
#include "Model/SWFontsFolderMover.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "View/Presenters/SWActivityHUD.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

// Looks the key up in the shared localization manager, so each expected text follows whichever
// language table the bundle supplies instead of a literal string.
std::string localized(const std::string& key) {
    return SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(key);
}

// A mover whose first change fails as a full disk would.
class FailingMover : public SWFontsFolderMover {
protected:
    // The Change argument is ignored, and every call gets ENOSPC.
    int injectedFailure(Change) override { return ENOSPC; }
};

// Fixture for both screen suites. Each test gets its own window the size of the main screen.
// TearDown advances the manual clock two seconds before detaching the root view controller, so
// work still scheduled from one test runs out before the next test begins.
class ScreenTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // These tests touch device paths such as /System/Library/Fonts and the package list folders,
    // so outside the device each test stops here.
    void SetUp() override { ASSERT_TRUE(SWTest::insideDevice()); }
    void TearDown() override {
        advance(2);
        window->setRootViewController(nullptr);
    }
    // Each call wraps root in a new navigation controller and replaces the window's root with it.
    // The half second on the clock lets the work queued by showing the screen run before the test
    // looks at it.
    void show(std::shared_ptr<UIViewController> root) {
        navigation = std::make_shared<SWNavigationController>(std::move(root));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        advance(0.5);
    }
    // Waits for work on the other queues to reach the main one.
    bool advanceUntil(const std::function<bool()>& done) {
        // Polls at most 300 rounds. Each round moves the clock 0.1 s and sleeps 5 ms of real time,
        // so background threads get to post to the main queue. That gives at most 30 s of clock.
        for (int i = 0; i < 300; ++i) {
            if (done()) return true;
            advance(0.1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Checks once more after the last round, so a condition met by the final advance still
        // counts.
        return done();
    }

    std::shared_ptr<SWNavigationController> navigation;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
};

// ---- the tools menu

class ToolsScreen : public ScreenTest {
protected:
    // With advanced set, placeholder daemons, dylibs and preference-bundle screens are installed.
    // The preference-files screen and the package-sources clearer are always set. With mover set,
    // a real fonts mover is added, and that decides whether the moveFonts row and the folder-size
    // label exist.
    std::shared_ptr<SWToolsViewController> make(bool advanced, bool mover) {
        auto screen = std::make_shared<SWToolsViewController>();
        if (advanced) {
            screen->setDaemonsViewController(std::make_shared<UIViewController>());
            screen->setDylibsViewController(std::make_shared<UIViewController>());
            screen->setPreferenceBundlesViewController(std::make_shared<UIViewController>());
        }
        screen->setPreferenceFilesViewController(std::make_shared<UIViewController>());
        screen->setAptSourcesClearer(std::make_shared<SWAptSourcesClearer>());
        if (mover) screen->setFontsFolderMover(std::make_shared<SWFontsFolderMover>());
        return screen;
    }
    // Taps the row whose text is the localized key, then advances half a second so any push or
    // alert the tap starts is in place. Returns whether the driver found the row.
    bool tapRow(const std::string& key) {
        bool tapped = SWUITestDriver::tapRow(localized(key));
        advance(0.5);
        return tapped;
    }
};

TEST_F(ToolsScreen, SectionsAndRowsFollowWhatTheScreenWasGiven) {
    struct Case {
        const char* name;
        bool advanced, mover;
        std::vector<std::string> sections;
        std::vector<std::string> misc;
    };
    // The advanced section appears only when the advanced screens are given, and the moveFonts row
    // only when there is a mover.
    const Case cases[] = {
        {"everything", true, true, {"advanced", "misc", "languages", "images"}, {"preferenceFiles", "aptSources", "moveFonts"}},
        {"no mover", true, false, {"advanced", "misc", "languages", "images"}, {"preferenceFiles", "aptSources"}},
        {"no advanced screens", false, false, {"misc", "languages", "images"}, {"preferenceFiles", "aptSources"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = make(c.advanced, c.mover);
        show(screen);
        std::vector<std::string> sections;
        for (const auto& section : screen->dataSource().allSections()) sections.push_back(section->name());
        EXPECT_EQ(sections, c.sections);
        EXPECT_EQ(screen->dataSource().sectionWithName("misc")->allRowNames(), c.misc);
        // The first section, whichever it is, carries the tab's title.
        EXPECT_EQ(screen->dataSource().sectionAtIndex(0)->headerTitle, localized("ADVANCEDLBL"));
        if (c.advanced) {
            EXPECT_EQ(screen->dataSource().sectionWithName("misc")->headerTitle, "");
        }
        EXPECT_EQ(screen->dataSource().sectionWithName("languages")->allRowNames(),
                  (std::vector<std::string>{"dictionaries", "languages"}));
        EXPECT_EQ(screen->dataSource().sectionWithName("images")->headerTitle, localized("IMAGES"));
        // The folder-size label exists exactly when a mover was set.
        EXPECT_EQ(static_cast<bool>(screen->folderSizeLabel()), c.mover);
    }
}

TEST_F(ToolsScreen, RowsPushTheirScreens) {
    // Built with advanced screens, so the daemons row exists to tap after the languages row.
    auto screen = make(true, false);
    auto languages = std::make_shared<UIViewController>();
    screen->setLanguageToolsViewController(languages);
    show(screen);
    ASSERT_TRUE(tapRow("LANGUAGES"));
    EXPECT_EQ(navigation->topViewController(), languages.get());
    // The pop is not animated, so the next tap finds the menu's rows straight away.
    navigation->popToRootViewControllerAnimated(false);
    advance(0.5);
    ASSERT_TRUE(tapRow("LDAEMONSLBL"));
    EXPECT_EQ(navigation->topViewController(), screen->daemonsViewController().get());
    // A change of language brings the menu back to the front.
    screen->localize();
    advance(0.5);
    EXPECT_EQ(navigation->topViewController(), screen.get());
}

TEST_F(ToolsScreen, NoToThePackageSourcesKeepsTheirLists) {
    // The planted file sits in the first of the clearer's list folders. If it is still there after
    // NO, the answer deleted nothing.
    const std::string list = std::string(SWAptSourcesClearer::listsDirs()[0]) + "/planted_Packages";
    std::filesystem::create_directories(SWAptSourcesClearer::listsDirs()[0]);
    SWTest::writeFile(list, "Package: a\n");
    show(make(false, false));
    ASSERT_TRUE(tapRow("APTSOURCES"));
    auto alert = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(alert);
    // The alert text is two localized strings joined by a single space.
    EXPECT_EQ(alert->message, localized("APTSOURCESMSG") + " " + localized("CONTINUE"));
    ASSERT_TRUE(SWUITestDriver::pressAlertButton(localized("NO")));
    advance(2);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    EXPECT_TRUE(std::filesystem::exists(list));
}

TEST_F(ToolsScreen, TheHUDEndsWithTheClearersAnswer) {
    const std::string apt = SWAptSourcesClearer::listsDirs()[0], cydia = SWAptSourcesClearer::listsDirs()[1];
    std::filesystem::create_directories(apt);
    SWTest::writeFile(apt + "/planted_Packages", "Package: a\n");
    show(make(false, false));
    // Runs the clearer through the screen and answers how its HUD ended.
    auto clearThroughTheScreen = [&]() -> std::optional<bool> {
        EXPECT_TRUE(tapRow("APTSOURCES"));
        EXPECT_TRUE(SWUITestDriver::pressAlertButton(localized("YES")));
        std::shared_ptr<SWActivityHUD> hud;
        advanceUntil([&] {
            for (const auto& presenter : SWFullScreenPresenter::presenters())
                if (auto found = std::dynamic_pointer_cast<SWActivityHUD>(presenter)) hud = found;
            return hud != nullptr;
        });
        if (!hud) return std::nullopt;
        // Gone from the shown presenters once its dismissal has begun.
        advanceUntil([&] { return SWFullScreenPresenter::presenters().count(hud) == 0; });
        // Lets the dismissal finish before success is read and before the next call taps the row
        // again.
        advance(2);
        return hud->success();
    };
    EXPECT_EQ(clearThroughTheScreen(), std::optional<bool>(true));
    EXPECT_FALSE(std::filesystem::exists(apt + "/planted_Packages"));

    // The mobile user's link in place of Cydia's lists is not followed:
    // its lists stay, and the HUD says the clearing did not all work.
    const std::string elsewhere = "/var/mobile/elsewhere";
    std::filesystem::create_directories(elsewhere);
    SWTest::writeFile(elsewhere + "/kept_Packages", "Package: b\n");
    std::filesystem::remove_all(cydia);
    // The parent is created again so the symlink can be made at the exact path of the second list
    // folder.
    std::filesystem::create_directories(std::filesystem::path(cydia).parent_path());
    std::filesystem::create_directory_symlink(elsewhere, cydia);
    // lchown changes the owner of the link itself, not of its target, which gives the link the
    // owner the comment above describes.
    ASSERT_EQ(lchown(cydia.c_str(), 501, 501), 0);
    EXPECT_EQ(clearThroughTheScreen(), std::optional<bool>(false));
    EXPECT_TRUE(std::filesystem::exists(elsewhere + "/kept_Packages"));
    // Removes only the link; the target folder and its file stay.
    std::filesystem::remove(cydia);
}

TEST_F(ToolsScreen, WithoutAFontsFolderTheFontsRowDoesNothing) {
    std::error_code error;
    // The error is kept instead of thrown, so a missing fonts folder still lets the test run. The
    // rename back at the end happens only if this one worked.
    std::filesystem::rename("/System/Library/Fonts", "/System/Library/Fonts.away", error);
    show(make(false, true));
    ASSERT_TRUE(tapRow("FONTSBTN"));
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    if (!error) std::filesystem::rename("/System/Library/Fonts.away", "/System/Library/Fonts");
}

TEST_F(ToolsScreen, AFailedFontsMoveShowsItsError) {
    // Makes sure a fonts folder exists, so the screen asks its question and the mover really
    // attempts the move.
    std::filesystem::create_directories("/System/Library/Fonts/Cache");
    auto screen = make(false, false);
    // The failing mover is set after make(false, false), so it is the only mover the screen has.
    screen->setFontsFolderMover(std::make_shared<FailingMover>());
    show(screen);
    ASSERT_TRUE(tapRow("FONTSBTN"));
    auto question = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message, localized("FSYSMSG"));
    ASSERT_TRUE(SWUITestDriver::pressAlertButton(localized("YES")));
    // The question fades out; the error shows once the HUD has gone.
    ASSERT_TRUE(advanceUntil([] {
        auto shown = SWUITestDriver::visibleAlert();
        return shown && shown->message != localized("FSYSMSG");
    }));
    auto error = SWUITestDriver::visibleAlert();
    // rfind with position 0 can only match at the start, so this checks that the message begins
    // with "ERROR: ".
    EXPECT_EQ(error->message.rfind("ERROR: ", 0), 0u) << error->message;
    EXPECT_NE(error->message.find("\n\n"), std::string::npos);
    // Nothing moved.
    struct stat st {};
    // lstat does not follow links, so a link left in the folder's place would fail the S_ISDIR
    // check.
    ASSERT_EQ(lstat("/System/Library/Fonts", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The error's button is the literal "Ok", not a localized key.
    EXPECT_TRUE(SWUITestDriver::pressAlertButton("Ok"));
}

// ---- the language tools

class LanguageScreens : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The settings are the shared standard ones and outlive a test, so the list of languages
        // to remove and the test mode are reset before the screens are built.
        settings.removeAllLanguagesToRemove();
        settings.setTestMode(false);
        // Both controllers hold the same settings, so a choice made on the selection screen is
        // what the tools screen reads when it comes back.
        tools = std::make_shared<SWLanguageToolsViewController>(&settings);
        selection = std::make_shared<SWLanguageSelectionViewController>(&settings);
        tools->setLanguageSelectionViewController(selection);
        show(tools);
    }
    SWTableViewCell* toolsCell(const std::string& row) {
        auto path = tools->dataSource().indexPathOfRowWithName(row, "tools");
        // Returns nullptr when the "tools" section has no row of that name, or when the cell is
        // not an SWTableViewCell.
        return path ? dynamic_cast<SWTableViewCell*>(tools->tableView()->cellForRowAtIndexPath(*path)) : nullptr;
    }

    SWPreferences::Settings& settings = SWPreferences::standardSettings();
    std::shared_ptr<SWLanguageToolsViewController> tools;
    std::shared_ptr<SWLanguageSelectionViewController> selection;
};

TEST_F(LanguageScreens, RemovalRowsAreGreyAndInertUntilALanguageIsChosen) {
    for (const char* row : {"languages", "keyboards", "voiceControlLanguages"}) {
        SCOPED_TRACE(row);
        auto* cell = toolsCell(row);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(cell->selectable());
        EXPECT_EQ(cell->textLabel()->textColor(), UIColorSWColorScheme::generalInactiveColor());
    }
    // Tapping an inert row must not start the sheet.
    ASSERT_TRUE(SWUITestDriver::tapRow(localized("KEYBOARDS")));
    advance(0.5);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());

    // Chosen on the selection screen; coming back shows the rows at once.
    ASSERT_TRUE(SWUITestDriver::tapRow(localized("LANGTOREMLBL")));
    advance(0.5);
    ASSERT_EQ(navigation->topViewController(), selection.get());
    ASSERT_FALSE(selection->languages().empty());
    ASSERT_TRUE(SWUITestDriver::tapRow(selection->languages()[0]));
    advance(0.5);
    navigation->popViewControllerAnimated(false);
    advance(0.5);
    auto* cell = toolsCell("keyboards");
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->selectable());
    EXPECT_EQ(cell->textLabel()->textColor(), UIColorSWColorScheme::generalTextColor());
}

TEST_F(LanguageScreens, TheSheetWarnsOutsideTestModeOnly) {
    settings.addLanguageToRemove("French");
    // Reloads so the removal rows pick up the French choice before one is tapped.
    tools->reloadTableAnimated(false);
    advance(0.5);
    for (bool testMode : {false, true}) {
        SCOPED_TRACE(testMode);
        settings.setTestMode(testMode);
        ASSERT_TRUE(SWUITestDriver::tapRow(localized("VOICECONTROLLANGUAGES")));
        advance(0.5);
        auto sheet = SWUITestDriver::visibleAlert();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->sheet);
        // The warning is the sheet's title: the title is there outside test mode and empty inside
        // it.
        EXPECT_EQ(sheet->title.empty(), testMode);
        EXPECT_TRUE(SWUITestDriver::pressAlertButton(localized("CANCEL")));
        advance(0.5);
    }
}

TEST_F(LanguageScreens, TheChecklistSwitchesOneOrAll) {
    // Pushed directly, without going through the tools screen's row.
    navigation->pushViewController(selection, false);
    advance(0.5);
    const auto languages = selection->languages();
    ASSERT_GE(languages.size(), 2u);
    for (const auto& language : languages) {
        EXPECT_NE(language, "English");
        EXPECT_EQ(selection->accessoryTypeForLanguage(language), UITableViewCellAccessoryNone);
    }
    ASSERT_TRUE(SWUITestDriver::tapRow(languages[1]));
    advance(0.5);
    EXPECT_EQ(selection->accessoryTypeForLanguage(languages[1]), UITableViewCellAccessoryCheckmark);
    // Row 1 of section 0 is expected to be languages[1], so the table lists the languages in the
    // order languages() returns them.
    auto path = NSIndexPath::indexPathForRow(1, 0);
    ASSERT_TRUE(selection->tableView()->cellForRowAtIndexPath(path));
    EXPECT_EQ(selection->tableView()->cellForRowAtIndexPath(path)->accessoryType(), UITableViewCellAccessoryCheckmark);

    // Some chosen: all; all chosen: none; none chosen: all.
    const std::set<std::string> all(languages.begin(), languages.end());
    selection->toggleAll();
    // value_or treats settings with no list as an empty choice.
    EXPECT_EQ(settings.languagesToRemove().value_or(std::set<std::string>{}), all);
    selection->toggleAll();
    EXPECT_TRUE(settings.languagesToRemove().value_or(std::set<std::string>{}).empty());
    selection->toggleAll();
    EXPECT_EQ(settings.languagesToRemove().value_or(std::set<std::string>{}), all);
    advance(0.5);
    // Tapped again, a chosen language leaves the choice.
    ASSERT_TRUE(SWUITestDriver::tapRow(languages[0]));
    advance(0.5);
    EXPECT_EQ(selection->accessoryTypeForLanguage(languages[0]), UITableViewCellAccessoryNone);
    // Dereferences the optional directly, so a list must still exist after the last language
    // leaves it.
    EXPECT_EQ(settings.languagesToRemove()->count(languages[0]), 0u);
}

}  // namespace
