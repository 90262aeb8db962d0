// The launch daemons, add-ons and preference bundles screens in a populated
// device with add-ons and launch daemons, driven as a user drives them:
// switch, Apply, and what the device's tools and files show afterwards. The
// same tests run on a system that switches daemons with launchctl and on
// one that moves their property lists.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Controller/ViewController/TogglableItems/SWCSAddonsViewController.h"
#include "Controller/ViewController/TogglableItems/SWDaemonGroupViewController.h"
#include "Controller/ViewController/TogglableItems/SWDaemonsViewController.h"
#include "Controller/ViewController/TogglableItems/SWPreferenceBundlesViewController.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "DisplayHost/SWUITestDriver.h"
#include "InstalledTheme.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/Items/Togglable/SWCSAddon.h"
#include "Model/Items/Togglable/SWCSAddonList.h"
#include "Model/Items/Togglable/SWDaemon.h"
#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/Items/Togglable/SWPreferenceBundleList.h"
#include "Model/Packages/SWPackage.h"
#include "Categories/NSURL+SWImageCache.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/SWAppId.h"
#include "Model/SWAppList.h"
#include "NamedProcess.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"

namespace {

// The device image is rooted at the filesystem root because SetUp requires the tests to run inside
// the device; the tool-call log and writeFile below go through it.
const DeviceImage kDevice("/");
// The property list of the one daemon the first test switches off; it must show up in the
// launchctl call or, on the other kind of system, leave its folder.
const std::string kSearchd = "/System/Library/LaunchDaemons/com.apple.searchd.plist";

// lstat does not follow a symbolic link, so a link whose target is gone still counts as present:
// the answer is about the name itself.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Rows, buttons and alerts are found by their text in the current language, so these tests match
// whatever language the shared manager holds.
std::string localized(const char* key) {
    return SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(key);
}

// Reads the whole log of opened URLs; SetUp unlinks it first, so the text covers only this test's
// openings, and a missing file gives an empty string.
std::string openedURLs() {
    std::ifstream in(kUIApplicationOpenedURLsLogPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The switch of the row showing the text.
UISwitch* switchOfRow(const std::string& text) {
    // Walks up from the view showing the text to the first enclosing table cell and takes its
    // accessory view. It answers null when the text is not on screen, no cell encloses it, or the
    // accessory is not a switch.
    for (UIView* view = SWUITestDriver::findView(text); view; view = view->superview()) {
        if (auto* cell = dynamic_cast<UITableViewCell*>(view)) return dynamic_cast<UISwitch*>(cell->accessoryView().get());
    }
    return nullptr;
}

class TogglableItemScreens : public ::testing::Test, public SWTest::UIKitTest {
protected:
    void SetUp() override {
        // An assertion failing in SetUp skips the test body, so none of these tests runs outside
        // the device.
        ASSERT_TRUE(SWTest::insideDevice());
        // The device's own system, not the view tests' pretend one.
        SWSetFoundationVersionNumberForTesting(-1);
        ::unlink(kUIApplicationOpenedURLsLogPath);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Presentations are ended and the clock advanced before the root is cleared, then advanced
        // once more so the removal settles before the next test builds a window.
        UIViewController::finishRunningPresentation();
        advance(2);
        window->setRootViewController(nullptr);
        advance(1);
    }
    std::shared_ptr<UINavigationController> show(const std::shared_ptr<SWTogglableItemsViewController>& screen) {
        // The cache is set before the screen enters the window so icons load through the fixture's
        // cache, and current is recorded so reveal and flip search this screen's list.
        screen->setImageCache(cache);
        current = screen.get();
        // A navigation controller wraps the screen because the professional view pushes a group
        // screen onto it.
        auto navigation = std::make_shared<UINavigationController>(screen);
        window->setRootViewController(navigation);
        advance(0.5);
        return navigation;
    }
    // Scrolls the item's row into the middle of the screen.
    void reveal(const std::string& title) {
        // With no screen or no list nothing scrolls, and a row that is off screen may then have no
        // cell for switchOfRow to find.
        if (!current || !current->togglableItemList()) return;
        // The position in the title-sorted list is used as the row number in the indexed section;
        // only the first item with a matching title is scrolled to.
        const auto& items = current->togglableItemList()->itemsSortedByTitle();
        for (size_t row = 0; row < items.size(); ++row) {
            if (items[row]->title() != title) continue;
            current->tableView()->scrollToRowAtIndexPath(
                NSIndexPath::indexPathForRow(static_cast<long>(row), current->indexedTableSection()),
                UITableViewScrollPositionMiddle, false);
            advance(0.2);
            return;
        }
    }
    // The row is revealed first so its cell exists. An assertion failing here returns from flip
    // only; the test goes on with the next line.
    void flip(const std::string& row) {
        reveal(row);
        UISwitch* toggle = switchOfRow(row);
        ASSERT_TRUE(toggle) << row;
        // The switch's state before the tap is kept to check that one tap changed it, whichever
        // way it started.
        bool was = toggle->isOn();
        ASSERT_TRUE(SWUITestDriver::tap(toggle)) << row;
        advance(0.5);
        EXPECT_NE(toggle->isOn(), was) << row;
    }
    // Taps Apply and waits for the work and the HUD to end; answers whether
    // the apply reported success.
    bool apply(SWTogglableItemsViewController& screen) {
        // The result stays empty until the completion runs; value_or(false) below turns a
        // completion that never came into a failure.
        std::optional<bool> result;
        // The completion captures this frame's result by reference, which is why it is cleared
        // again before apply returns.
        screen.setApplyCompletion([&](bool succeeded) { result = succeeded; });
        EXPECT_TRUE(screen.applyButton()->isEnabled());
        // A disabled Apply button is reported as failure without tapping anything.
        if (!screen.applyButton()->isEnabled()) return false;
        EXPECT_TRUE(SWUITestDriver::tap(localized("APPLY")));
        EXPECT_TRUE(SWTest::runMainRunLoopUntil([&] { return result.has_value(); }));
        // The HUD's check mark, its fade and the offer that follows, step
        // by step on the clock.
        for (int step = 0; step < 30; ++step) advance(0.1);
        screen.setApplyCompletion(nullptr);
        return result.value_or(false);
    }
    void screenshot(const std::string& name) {
        // The system version in the file name keeps shots taken on different systems apart; with
        // no version the name ends in "-.png".
        std::string version = SWSystemProductVersion().value_or("");
        SWUITestDriver::screenshot("/tmp/" + name + "-" + version + ".png");
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    SWTogglableItemsViewController* current = nullptr;
    std::shared_ptr<SWAppList> apps = std::make_shared<SWAppList>();
    // The image cache and the package workspace share one app list.
    std::shared_ptr<SWImageCache> cache = std::make_shared<SWImageCache>(apps);
    std::shared_ptr<SWPackageWorkspace> workspace = std::make_shared<SWPackageWorkspace>(apps);
};

TEST_F(TogglableItemScreens, DaemonsStandardThenProfessionalViewAndAGroupSwitchedOff) {
    auto list = std::make_shared<SWDaemonList>();
    auto screen = std::make_shared<SWDaemonsViewController>(list);
    show(screen);
    screenshot("daemons-std");
    EXPECT_FALSE(screen->proMode());
    // With nothing switched yet, Apply starts disabled.
    EXPECT_FALSE(screen->applyButton()->isEnabled());
    // A tap on a group tells what it does.
    reveal(localized("SPLIGHTDAEMONLBL"));
    ASSERT_TRUE(SWUITestDriver::tapRow(localized("SPLIGHTDAEMONLBL")));
    advance(0.5);
    auto told = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->message, localized("SPLIGHTDAEMONMSG"));
    ASSERT_TRUE(SWUITestDriver::pressAlertButton("Ok"));
    advance(0.5);

    // The professional view: a group opens its own screen, whose switches
    // arm the daemons screen's Apply.
    screen->modeControl()->setSelectedSegmentIndex(1);
    // The change handler is called by hand after setting the index.
    screen->segmentedControlDidChange(*screen->modeControl());
    advance(0.5);
    EXPECT_TRUE(screen->proMode());
    screenshot("daemons-pro");
    reveal(localized("SPLIGHTDAEMONLBL"));
    ASSERT_TRUE(SWUITestDriver::tapRow(localized("SPLIGHTDAEMONLBL")));
    advance(1);
    auto* navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    // Two controllers: the daemons screen and the group screen the tap pushed.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto group = std::dynamic_pointer_cast<SWDaemonGroupViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(group);
    // current moves to the group so flip reveals rows in the group's own list; it is set back
    // after the pop.
    current = group.get();
    // The group screen has no right bar button: its switches arm Apply on the daemons screen,
    // checked two lines below.
    EXPECT_FALSE(group->navigationItem().rightBarButtonItem());
    screenshot("daemon-group");
    flip("searchd");
    EXPECT_TRUE(screen->applyButton()->isEnabled());
    EXPECT_TRUE(group->confirmationControlsEnabled());
    navigation->popViewControllerAnimated(false);
    advance(0.5);
    current = screen.get();

    // Apply: the group's wish goes to disk.
    clearDeviceToolCalls(kDevice);
    EXPECT_TRUE(apply(*screen));
    EXPECT_FALSE(screen->applyButton()->isEnabled());
    if (SWDaemon::usesLaunchCtl()) {
        bool unloaded = false;
        for (const auto& call : readDeviceToolCalls(kDevice))
            unloaded |= call == DeviceToolCall{"launchctl", "unload", "-w", kSearchd};
        EXPECT_TRUE(unloaded);
        EXPECT_FALSE(SWUITestDriver::visibleAlert());
    } else {
        // Without launchctl the property list moves to LaunchDaemonsBAK, the screen asks for a
        // reboot, and the offer is declined with NO.
        EXPECT_FALSE(exists(kSearchd));
        EXPECT_TRUE(exists("/System/Library/LaunchDaemonsBAK/com.apple.searchd.plist"));
        EXPECT_EQ(screen->requiredAction(), SWDeviceActionReboot);
        auto offer = SWUITestDriver::visibleAlert();
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->message, localized("REBOOTMSG"));
        screenshot("daemons-reboot-offer");
        ASSERT_TRUE(SWUITestDriver::pressAlertButton(localized("NO")));
        advance(1);
    }
    // currentEnabledState is checked after Apply, once the change has reached the system.
    EXPECT_FALSE(list->itemWithIdentifier("com.apple.searchd")->currentEnabledState());

    // Back in the standard view, a whole group switched off at once.
    screen->modeControl()->setSelectedSegmentIndex(0);
    screen->segmentedControlDidChange(*screen->modeControl());
    advance(0.5);
    // In the standard view one group row switches every daemon of the group; gamed stands for the
    // group here.
    flip(localized("GAMEDAEMONLBL"));
    EXPECT_TRUE(apply(*screen));
    EXPECT_FALSE(list->itemWithIdentifier("com.apple.gamed")->currentEnabledState());

    // A switch that cannot be made ends the HUD with a cross, and the disk
    // keeps its state.
    if (SWDaemon::usesLaunchCtl()) {
        // The status file in the tool state folder is what makes the switch fail; it is unlinked
        // right after Apply.
        const std::string status = std::string(kDeviceToolStateDir) + "/launchctl.status";
        ASSERT_TRUE(kDevice.writeFile(status, "1\n"));
        flip(localized("GAMEDAEMONLBL"));
        EXPECT_FALSE(apply(*screen));
        ::unlink(status.c_str());
        // gamed stays off: the failed Apply was switching it back on.
        EXPECT_FALSE(list->itemWithIdentifier("com.apple.gamed")->currentEnabledState());
    }
}

// The switches' colours that warn before switching an add-on off are the
// screen's own: a theme's tint for switches does not cover them, neither
// when the screen enters the window nor when the theme is applied again.
TEST_F(TogglableItemScreens, AddonsSwitchColoursSurviveTheTheme) {
    // With the stored value removed, the screen starts from its default for managing dependencies.
    NSUserDefaults::standardUserDefaults().removeObjectForKey(SWCSAddonsViewController::kAutoManageDependenciesKey);
    for (const char* theme : SWTest::kInstalledThemes) {
        SCOPED_TRACE(theme);
        SWTest::InstalledTheme installed(window, theme);
        auto screen = std::make_shared<SWCSAddonsViewController>(workspace);
        show(screen);
        auto addons = workspace->CSAddonList();
        // Rows are found by package identifier because titles come from the packages; an empty
        // title means not found and stops the row's checks.
        auto titleOfPackage = [&](const std::string& identifier) {
            for (const auto& item : addons->itemsSortedByTitle()) {
                auto addon = std::dynamic_pointer_cast<SWCSAddon>(item);
                if (addon && addon->package() && addon->package()->identifier() == identifier)
                    return addon->title().value_or("");
            }
            return std::string();
        };
        // Three rows, three colours: the safe-mode add-on the error colour, PreferenceLoader the
        // warning colour, the clock the plain tint.
        const struct {
            const char* package;
            UIColor expected;
        } rows[] = {
            {SWCSAddonsViewController::kSafeModePackageIdentifier, UIColorSWColorScheme::generalErrorColor()},
            {"preferenceloader", UIColorSWColorScheme::generalWarningColor()},  // the clock depends on it
            {"com.example.statusbarclock", UIColorSWColorScheme::generalTintColor()},
        };
        // Pass 0 checks the colours as the screen enters the window, pass 1 after the theme has
        // been applied again.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& row : rows) {
                const std::string title = titleOfPackage(row.package);
                ASSERT_FALSE(title.empty()) << row.package;
                reveal(title);
                UISwitch* toggle = switchOfRow(title);
                ASSERT_TRUE(toggle) << title;
                EXPECT_EQ(toggle->onTintColor(), row.expected) << row.package << ", pass " << pass;
            }
            installed.applyAgain();
            advance(0.5);
        }
        // The root is cleared so the next theme's screen is built and shown afresh.
        window->setRootViewController(nullptr);
        advance(0.5);
    }
}

// A language change reaches screens nobody has opened: the add-ons screen
// then neither makes its dependency-managing row nor loads that row's icon;
// shown, it makes the row in the language chosen by then.
TEST_F(TogglableItemScreens, AddonsMakeTheirManagingRowOnlyWhenShown) {
    const auto& languages = SWLocalizationManager::sharedLocalizationManager();
    const std::string before = languages->userLanguage();
    const NSURL icon = *NSURLSWImageCache::appIconURLWithIdentifier(SWAppId::Preferences());
    auto screen = std::make_shared<SWCSAddonsViewController>(workspace);
    screen->setImageCache(cache);
    std::string other;
    // The last listed language other than the current one is chosen; a list with a single language
    // stops the test.
    for (const auto& name : languages->languageNames())
        if (name != before) other = name;
    ASSERT_FALSE(other.empty());
    languages->setUserLanguage(other);
    ASSERT_EQ(languages->userLanguage(), other);
    // The screen exists but was never shown, so the icon of its managing row must not be cached
    // yet.
    EXPECT_FALSE(cache->hasCachedImageWithURL(icon));
    show(screen);
    EXPECT_TRUE(cache->hasCachedImageWithURL(icon));
    EXPECT_TRUE(SWUITestDriver::findView(localized("AUTOMANAGEDEPENDENCIES")));
    // The user's language is set back so later tests find their texts.
    languages->setUserLanguage(before);
}

TEST_F(TogglableItemScreens, AddonsSelectAllKeepsSafeModeAndDependantsFollow) {
    NSUserDefaults::standardUserDefaults().removeObjectForKey(SWCSAddonsViewController::kAutoManageDependenciesKey);
    auto screen = std::make_shared<SWCSAddonsViewController>(workspace);
    show(screen);
    screenshot("addons");
    auto addons = workspace->CSAddonList();
    auto addonOfPackage = [&](const std::string& identifier) -> std::shared_ptr<SWCSAddon> {
        for (const auto& item : addons->itemsSortedByTitle()) {
            auto addon = std::dynamic_pointer_cast<SWCSAddon>(item);
            if (addon && addon->package() && addon->package()->identifier() == identifier) return addon;
        }
        return nullptr;
    };
    // The safe-mode add-on, PreferenceLoader and the clock must all be in the device's add-on
    // list.
    auto safeMode = addonOfPackage(SWCSAddonsViewController::kSafeModePackageIdentifier);
    auto loader = addonOfPackage("preferenceloader");
    auto clock = addonOfPackage("com.example.statusbarclock");
    ASSERT_TRUE(safeMode && loader && clock);
    EXPECT_NE(screen->safeModeAddonIndex(), NSNotFound);
    EXPECT_TRUE(screen->canOpenCydiaURL());
    // No stored value: managing dependencies is on, and now stored.
    EXPECT_TRUE(screen->autoManageDependencies());
    // Reading the preference with no stored value writes the default, so the key exists
    // afterwards.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults().objectForKey(SWCSAddonsViewController::kAutoManageDependenciesKey));

    // Select-all: one add-on is off, so all go on; again, all go off but
    // the safe-mode add-on.
    ASSERT_TRUE(SWUITestDriver::tap(localized("SELECTALL")));
    advance(0.5);
    // The first tap switches every add-on on because at least one was off.
    for (const auto& item : addons->itemsSortedByTitle()) EXPECT_TRUE(item->enabledState()) << item->identifier();
    ASSERT_TRUE(SWUITestDriver::tap(localized("SELECTALL")));
    advance(0.5);
    for (const auto& item : addons->itemsSortedByTitle())
        EXPECT_EQ(item->enabledState(), item == safeMode) << item->identifier();
    EXPECT_TRUE(screen->applyButton()->isEnabled());
    // Refresh drops the pending changes, so Apply is disabled again.
    ASSERT_TRUE(SWUITestDriver::tap(localized("REFRESH")));
    advance(0.5);
    EXPECT_FALSE(screen->applyButton()->isEnabled());

    // Switching PreferenceLoader off switches off what depends on it;
    // switching the clock on switches on what it depends on.
    ASSERT_TRUE(loader->enabledState() && clock->enabledState());
    flip(loader->title().value_or(""));
    EXPECT_FALSE(loader->enabledState());
    // The clock depends on PreferenceLoader, so it goes off with it.
    EXPECT_FALSE(clock->enabledState());
    reveal(clock->title().value_or(""));
    ASSERT_TRUE(switchOfRow(clock->title().value_or("")));
    // The clock's switch shows the change as well as its item.
    EXPECT_FALSE(switchOfRow(clock->title().value_or(""))->isOn());
    flip(clock->title().value_or(""));
    EXPECT_TRUE(clock->enabledState());
    EXPECT_TRUE(loader->enabledState());

    // Apply: the libraries are renamed, and a respring is offered.
    flip(clock->title().value_or(""));
    EXPECT_TRUE(apply(*screen));
    EXPECT_FALSE(clock->currentEnabledState());
    auto offer = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->message, localized("RESPRINGMSG2"));
    ASSERT_TRUE(SWUITestDriver::pressAlertButton(localized("NO")));
    advance(1);

    // The package sheet, and the package manager's page.
    reveal(clock->title().value_or(""));
    ASSERT_TRUE(SWUITestDriver::tapRow(clock->title().value_or("")));
    advance(0.5);
    auto sheet = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(sheet);
    // The sheet's title carries the package identifier and a dependencies line naming
    // PreferenceLoader's title.
    EXPECT_NE(sheet->title.find(": com.example.statusbarclock"), std::string::npos) << sheet->title;
    EXPECT_NE(sheet->title.find("\n\nDependencies: " + loader->title().value_or("")), std::string::npos) << sheet->title;
    EXPECT_EQ(sheet->buttons, (std::vector<std::string>{"Cydia", localized("CANCEL")}));
    screenshot("addon-sheet");
    ASSERT_TRUE(SWUITestDriver::pressAlertButton("Cydia"));
    // The clock runs in small steps so the opening of the URL gets its turns.
    for (int step = 0; step < 20; ++step) advance(0.1);
    ASSERT_FALSE(UIApplication::sharedApplication().openedURLs().empty());
    EXPECT_EQ(UIApplication::sharedApplication().openedURLs().back(), "cydia://package/com.example.statusbarclock");
    // The URL shows both in the application's list and in the log file, as a single line.
    EXPECT_EQ(openedURLs(), "cydia://package/com.example.statusbarclock\n");
}

TEST_F(TogglableItemScreens, PackagePagesOpenOnlyForPackageNames) {
    // No identifier gives the bare package prefix.
    EXPECT_EQ(SWCSAddonsViewController::cydiaURLForPackageIdentifier(std::nullopt), "cydia://package/");
    EXPECT_EQ(SWCSAddonsViewController::cydiaURLForPackageIdentifier("com.example.tweak+plus"),
              "cydia://package/com.example.tweak+plus");
    // Each of these is refused: empty, a leading dash, a path, a query, a fragment and a space.
    for (const char* bad : {"", "-com.example", "com.example/../x", "com.example?x=1", "com.example#top", "a b"})
        EXPECT_FALSE(SWCSAddonsViewController::cydiaURLForPackageIdentifier(std::string(bad))) << bad;
}

TEST_F(TogglableItemScreens, WithoutThePackageManagerAddonRowsOpenNothing) {
    // With no URL schemes installed the screen cannot open the package manager; the schemes are
    // restored at the end.
    UIApplication::sharedApplication().setInstalledURLSchemesForTesting(std::set<std::string>{});
    auto screen = std::make_shared<SWCSAddonsViewController>(workspace);
    show(screen);
    EXPECT_FALSE(screen->canOpenCydiaURL());
    auto first = workspace->CSAddonList()->itemsSortedByTitle().front();
    reveal(first->title().value_or(""));
    // The tap's answer is ignored; what matters is that no sheet appears.
    SWUITestDriver::tapRow(first->title().value_or(""));
    advance(0.5);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
    UIApplication::sharedApplication().setInstalledURLSchemesForTesting(std::nullopt);
}

TEST_F(TogglableItemScreens, PreferenceBundlesApplyStopsTheSettingsApplication) {
    auto screen = std::make_shared<SWPreferenceBundlesViewController>(workspace);
    show(screen);
    screenshot("preference-bundles");
    EXPECT_TRUE(SWUITestDriver::findView("PreferenceLoader"));
    // The first bundle by title is switched whichever state it starts in.
    auto bundle = workspace->prefBundleList()->itemsSortedByTitle().front();
    bool was = bundle->enabledState();
    {
        // The process stands for the Settings application during this block; SIGKILL as its ending
        // signal shows Apply stopped it.
        SWTest::NamedProcess settings("Preferences");
        flip(bundle->title().value_or(""));
        EXPECT_EQ(bundle->enabledState(), !was);
        EXPECT_TRUE(apply(*screen));
        EXPECT_EQ(bundle->currentEnabledState(), !was);
        EXPECT_EQ(settings.endingSignal(), SIGKILL);
        // Bundles alone need no respring.
        EXPECT_FALSE(SWUITestDriver::visibleAlert());
    }
    // PreferenceLoader alone: a respring, and the Settings application
    // keeps running.
    SWTest::NamedProcess settings("Preferences");
    // The PreferenceLoader cell's switch is taken only when the cell has an accessory view.
    UISwitch* loader = screen->preferenceLoaderCell()->accessoryView() ? &screen->preferenceLoaderCell()->itemSwitch() : nullptr;
    ASSERT_TRUE(loader);
    ASSERT_TRUE(SWUITestDriver::tap(loader));
    advance(0.5);
    EXPECT_TRUE(apply(*screen));
    // Switching PreferenceLoader alone leaves the Settings application running and offers a
    // respring instead.
    EXPECT_TRUE(settings.running());
    auto offer = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->message, localized("RESPRINGMSG2"));
    ASSERT_TRUE(SWUITestDriver::pressAlertButton(localized("NO")));
    advance(1);
}

}  // namespace
