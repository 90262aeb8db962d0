// The dictionaries, wallpapers and preference files screens in a populated
// device, driven as a user drives them: swipe-to-delete takes the files, a
// wallpaper's deletion stops the Settings application first, the file menu
// offers the installed file managers, the reload row spins while the
// preferences daemon restarts, an item whose files stay keeps its row, and
// in edit mode the delete controls stand beside the wallpapers' thumbnails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Controller/ViewController/DeletableItems/SWDictionariesViewController.h"
#include "Controller/ViewController/DeletableItems/SWPreferenceFilesViewController.h"
#include "Controller/ViewController/DeletableItems/SWWallpapersViewController.h"
#include "DeviceDeletables.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSFileManager.h"
#include "Model/Items/Deletable/SWDictionaryList.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "Model/Items/Deletable/SWWallpaper.h"
#include "Model/Items/Deletable/SWWallpaperList.h"
#include "UIKit/UIImageView.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/SWAppList.h"
#include "NamedProcess.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "View/SWBarButtonSystemItemView.h"
#include "View/Table/SWTableViewCell.h"

namespace {

// The device image rooted at "/", so the files the tests write and the tool calls they read back
// belong to the running system itself; SetUp's insideDevice check guards this.
const DeviceImage kDevice("/");
// The preferences folder with its trailing slash, so file names append directly; the read-only
// test strips the slash to get a mount point.
const std::string M = "/var/mobile/Library/Preferences/";
// The wallpaper collections root plus a slash; the wallpaper tests build a "Test" collection under
// it and remove the whole folder at their end.
const std::string C = std::string(DeviceDeletables::kWallpaperCollections) + "/";
// The restart call a preference daemon reload is expected to record; the preference-files test
// counts the recorded calls equal to it and wants exactly one.
const DeviceToolCall kKickstartPrefs = {"launchctl", "kickstart", "-k", "system/com.apple.cfprefsd.xpc.daemon"};

// Uses lstat, so a dangling symlink still counts as present; any failure, not only a missing file,
// reads as absent.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Button and alert titles are looked up through the shared manager, so the driver taps whatever
// text the active language shows.
std::string localized(const char* key) {
    return SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(key);
}

// A missing log reads as an empty string, which is why SetUp unlinks it: each test then sees only
// the URLs it opened itself.
std::string openedURLs() {
    std::ifstream in(kUIApplicationOpenedURLsLogPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DeletableItemScreens : public ::testing::Test, public SWTest::UIKitTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        // The device's own system, not the view tests' pretend one.
        SWSetFoundationVersionNumberForTesting(-1);
        ::unlink(kUIApplicationOpenedURLsLogPath);
        // The window must be key and visible before show swaps in a root view controller, or the
        // driver would find no views.
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Presentations end first and get two seconds to animate away before the root is cleared,
        // so no alert or sheet survives into the next test.
        UIViewController::finishRunningPresentation();
        advance(2);
        window->setRootViewController(nullptr);
        advance(1);
    }
    // Shows the screen as the root of a navigation stack.
    template <class Screen>
    void show(const std::shared_ptr<Screen>& screen) {
        // Every screen draws through the fixture's cache, built on the same app list, and gets it
        // before it is put on screen.
        screen->setImageCache(cache);
        // Raw pointer for swipeAndDelete's reveal; the test's shared_ptr and the navigation
        // controller keep the screen alive while it is used.
        current = screen.get();
        window->setRootViewController(std::make_shared<UINavigationController>(screen));
        // Half a second lets the navigation controller lay out and the table load its first rows.
        advance(0.5);
    }
    // Scrolls the item's row into the middle of the screen.
    void reveal(SWDeletableItemsViewController& screen, const std::string& title) {
        // The row index is the item's place in allItems, so rows of the deletable section are
        // taken to follow that order. An unknown title scrolls nothing, and the caller's later
        // lookup fails instead.
        auto items = screen.itemList()->allItems();
        for (size_t row = 0; row < items.size(); ++row) {
            if (items[row]->title() != title) continue;
            // The section is found by name because other sections, such as the preference reload
            // row, can come before it.
            long section = static_cast<long>(
                screen.dataSource().indexOfSectionWithName(SWDeletableItemsViewController::kSectionDeletableItems));
            screen.tableView()->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(static_cast<long>(row), section),
                                                       UITableViewScrollPositionMiddle, false);
            advance(0.2);
            return;
        }
    }
    // Swipes the row and taps its delete button.
    void swipeAndDelete(const std::string& row) {
        // With no screen shown yet, current is null and the swipe acts on whatever is visible.
        if (current) reveal(*current, row);
        // An ASSERT in this helper returns only from the helper; the calling test carries on with
        // its own checks.
        ASSERT_TRUE(SWUITestDriver::swipeToDelete(row)) << row;
        advance(0.5);
        ASSERT_TRUE(SWUITestDriver::tap(localized("DELETE")));
        advance(0.5);
    }
    void screenshot(const std::string& name) {
        // Images land in /tmp under the given name, to be looked at after the run.
        SWUITestDriver::screenshot("/tmp/" + name + ".png");
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    SWDeletableItemsViewController* current = nullptr;
    std::shared_ptr<SWAppList> apps = std::make_shared<SWAppList>();
    // The cache is built from the same app list the preference screens receive.
    std::shared_ptr<SWImageCache> cache = std::make_shared<SWImageCache>(apps);
};

TEST_F(DeletableItemScreens, SwipingADictionaryDeletesItsAsset) {
    // A downloaded dictionary, as the system's dictionary manager lists it.
    std::string bundle = DeviceDeletables::addDictionaryAsset(kDevice, DeviceDeletables::kDictionaryAssetType, "feed07",
                                                              "Atlas.dictionary");
    // An empty path means the asset could not be added, and nothing below would mean anything.
    ASSERT_FALSE(bundle.empty());
    auto screen = std::make_shared<SWDictionariesViewController>(std::make_shared<SWDictionaryList>());
    show(screen);
    screenshot("dictionaries");
    reveal(*screen, "Atlas");
    ASSERT_TRUE(SWUITestDriver::findView("Atlas"));
    // The count before the swipe, so exactly one item must go.
    size_t before = screen->itemList()->numberOfItems();
    swipeAndDelete("Atlas");
    EXPECT_FALSE(exists(bundle));
    EXPECT_FALSE(SWUITestDriver::findView("Atlas"));
    EXPECT_EQ(screen->itemList()->numberOfItems(), before - 1);
    EXPECT_TRUE(screen->editButtonItem()->isEnabled());
}

TEST_F(DeletableItemScreens, ADictionaryTitleTakesATallRowOnlyWhenItWraps) {
    // At width 375 a title on one line gets 44 points and a wrapping one 80; the 4000-character
    // title also gets 80, so the height stops at that value instead of growing with each line.
    EXPECT_EQ(SWDictionariesViewController::rowHeightForTitle("Atlas", 375, false), 44);
    EXPECT_EQ(SWDictionariesViewController::rowHeightForTitle(std::string(400, 'w'), 375, false), 80);
    EXPECT_EQ(SWDictionariesViewController::rowHeightForTitle(std::string(4000, 'w'), 375, false), 80);
}

TEST_F(DeletableItemScreens, DeletingTheLastItemDisablesEdit) {
    // An empty wallpaper folder but one.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    auto list = std::make_shared<SWWallpaperList>();
    auto screen = std::make_shared<SWWallpapersViewController>(list);
    show(screen);
    ASSERT_GT(list->numberOfItems(), 0u);
    // Deletes the first item until one is left; an untitled item gives "" and its swipe fails.
    while (list->numberOfItems() > 1) {
        std::string title = list->itemAtIndex(0)->title().value_or("");
        swipeAndDelete(title);
    }
    // With one item left Edit is still usable; only at zero does it turn off.
    EXPECT_TRUE(screen->editButtonItem()->isEnabled());
    swipeAndDelete(list->itemAtIndex(0)->title().value_or(""));
    EXPECT_EQ(list->numberOfItems(), 0u);
    EXPECT_FALSE(screen->editButtonItem()->isEnabled());
    // Skipped when an assertion fails earlier, but the next SetUp sets -1 anyway.
    SWSetFoundationVersionNumberForTesting(-1);
}

TEST_F(DeletableItemScreens, AWallpapersDeletionStopsTheSettingsApplicationFirst) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    // The full picture is 120×240 and the thumbnail 60×60, so the sizes checked after the tap tell
    // which image reached the preview.
    ASSERT_TRUE(DeviceDeletables::addPicture(kDevice, C + "Test/2100.wallpaper/2100.jpg", 120, 240));
    ASSERT_TRUE(DeviceDeletables::addPicture(kDevice, C + "Test/2100.wallpaper/2100.thumbnail.jpg", 60, 60));
    auto screen = std::make_shared<SWWallpapersViewController>(std::make_shared<SWWallpaperList>());
    show(screen);
    // The thumbnail replaces the placeholder once the image cache drew it.
    reveal(*screen, "2100");
    // Section 0 is taken for the wallpapers; the default row 0 stands if no title matches.
    auto row = NSIndexPath::indexPathForRow(0, 0);
    auto items = screen->itemList()->allItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->title() == "2100") row = NSIndexPath::indexPathForRow(static_cast<long>(i), 0);
    // The cell is null while off screen. The check compares pointers with the shared placeholder,
    // so any other image means the cache has delivered.
    EXPECT_TRUE(SWTest::runMainRunLoopUntil([&] {
        auto* cell = screen->tableView()->cellForRowAtIndexPath(row);
        return cell && cell->imageView()->image() && cell->imageView()->image() != SWWallpaper::thumbnailPlaceholder();
    }));
    screenshot("wallpapers");

    // A tap hands the full picture to the preview.
    std::vector<std::shared_ptr<UIImage>> shown;
    // The presenter records the images instead of showing them; the lambda holds a reference to
    // the local vector.
    screen->setImagePresenter([&](std::shared_ptr<UIImage> image) { shown.push_back(std::move(image)); });
    reveal(*screen, "2100");
    ASSERT_TRUE(SWUITestDriver::tapRow("2100"));
    advance(0.5);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0]);
    EXPECT_EQ(shown[0]->size().width, 120);
    EXPECT_EQ(shown[0]->size().height, 240);

    // The Preferences process is started before the swipe, so its end can be watched; the deletion
    // must have killed it with SIGKILL.
    SWTest::NamedProcess settings("Preferences");
    swipeAndDelete("2100");
    EXPECT_EQ(settings.endingSignal(), SIGKILL);
    EXPECT_FALSE(exists(C + "Test/2100.wallpaper"));
    // Removes the collection folder that the deleted wallpaper left behind.
    NSFileManager::removeItemAtPath(C + "Test");
    SWSetFoundationVersionNumberForTesting(-1);
}

// In edit mode each wallpaper's delete control stands beside its thumbnail,
// the row's content moved aside for it, on the flat and the older tables.
TEST_F(DeletableItemScreens, InEditModeTheDeleteControlsStandBesideTheThumbnails) {
    // Two wallpapers, so more than one cell is checked for the layout rule.
    for (const char* name : {"2200", "2300"}) {
        std::string folder = C + "Test/" + name + ".wallpaper/" + name;
        ASSERT_TRUE(DeviceDeletables::addPicture(kDevice, folder + ".jpg", 120, 240));
        ASSERT_TRUE(DeviceDeletables::addPicture(kDevice, folder + ".thumbnail.jpg", 60, 60));
    }
    // The same checks run on the iOS 13 table and on the iOS 6 one; SCOPED_TRACE names the failing
    // pass.
    for (double foundation : {kSWFoundationVersion_iOS_13_0, kSWFoundationVersion_iOS_6_0}) {
        SCOPED_TRACE(foundation);
        SWSetFoundationVersionNumberForTesting(foundation);
        auto screen = std::make_shared<SWWallpapersViewController>(std::make_shared<SWWallpaperList>());
        show(screen);
        ASSERT_TRUE(SWUITestDriver::tap(localized("EDIT")));
        advance(0.5);
        auto cells = screen->tableView()->visibleCells();
        ASSERT_FALSE(cells.empty());
        for (UITableViewCell* cell : cells) {
            SCOPED_TRACE(cell->textLabel()->text());
            UIView* control = cell->editingControl();
            ASSERT_TRUE(control);
            ASSERT_TRUE(cell->imageView()->image());
            // The thumbnail is converted to cell coordinates and its left edge must not come
            // before the control's right edge; a control ending at x = 47 needs a thumbnail at 47
            // or more.
            CGRect thumbnail = cell->convertRectFromView(cell->imageView()->bounds(), cell->imageView());
            EXPECT_GE(thumbnail.origin.x, CGRectGetMaxX(control->frame()));
        }
        // Leaves edit mode without animation and clears the root, so the next pass builds a fresh
        // screen under the other foundation version.
        screen->setEditing(false, false);
        window->setRootViewController(nullptr);
        advance(0.5);
    }
    NSFileManager::removeItemAtPath(C + "Test");
    SWSetFoundationVersionNumberForTesting(-1);
}

TEST_F(DeletableItemScreens, PreferenceFilesOpenInTheFileManagerOrGo) {
    // A name with a query and a fragment mark: the file manager must get
    // that path, not a shorter one.
    const std::string odd = M + "com.example.0odd?#name.plist";
    ASSERT_TRUE(kDevice.writeFile(odd, "odd\n"));
    const std::string plain = M + "com.example.0plain.plist";
    ASSERT_TRUE(kDevice.writeFile(plain, "plain\n"));
    auto list = std::make_shared<SWPreferenceFileList>(apps, std::make_shared<SWPackageWorkspace>(apps));
    auto screen = std::make_shared<SWPreferenceFilesViewController>(list);
    // The screen is the list's reload delegate, so the list's reload start and end reach the
    // reload row.
    list->setPrefDaemonReloadDelegate(screen);
    show(screen);
    screenshot("preference-files");

    // On iOS 13 only Filza is installed (iFile went with iOS 11).
    EXPECT_EQ(screen->fileManagerApps(), std::vector<std::string>{"Filza"});
    reveal(*screen, "0odd?#name");
    ASSERT_TRUE(SWUITestDriver::tapRow("0odd?#name"));
    advance(0.5);
    auto sheet = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, odd);
    // The sheet's title is the full path, and the file managers come before Delete and Cancel.
    EXPECT_EQ(sheet->buttons, (std::vector<std::string>{"Filza", localized("DELETE"), localized("CANCEL")}));
    screenshot("preference-file-menu");
    ASSERT_TRUE(SWUITestDriver::pressAlertButton("Filza"));
    // Two seconds in small steps, so the URL opening and the sheet's dismissal both run.
    for (int step = 0; step < 20; ++step) advance(0.1);
    // The "?" and "#" reach the file manager percent-encoded as %3F and %23, so the whole file
    // name survives as a path.
    EXPECT_EQ(openedURLs(), "filza:///var/mobile/Library/Preferences/com.example.0odd%3F%23name.plist\n");
    // Opening in a file manager leaves the file in place.
    EXPECT_TRUE(exists(odd));

    // Delete from the menu, and by a swipe.
    reveal(*screen, "0odd?#name");
    ASSERT_TRUE(SWUITestDriver::tapRow("0odd?#name"));
    advance(0.5);
    ASSERT_TRUE(SWUITestDriver::pressAlertButton(localized("DELETE")));
    for (int step = 0; step < 20; ++step) advance(0.1);
    EXPECT_FALSE(exists(odd));
    EXPECT_FALSE(SWUITestDriver::findView("0odd?#name"));
    swipeAndDelete("0plain");
    EXPECT_FALSE(exists(plain));

    // The reload row: no delete, a spinner while the daemon restarts.
    screen->scrollTableToTopAnimated(false);
    advance(0.2);
    // The reload row sits at the top and offers no delete, so the swipe reports failure.
    EXPECT_FALSE(SWUITestDriver::swipeToDelete(localized("PREFDAEMONLBL")));
    auto cell = screen->prefDaemonCell();
    ASSERT_TRUE(cell);
    advance(3);  // the restart the deletions asked for
    // Clears the restarts that the deletions recorded, so only the explicit reload below is
    // counted.
    clearDeviceToolCalls(kDevice);
    // The delegate calls are driven by hand: a spinner replaces the accessory, then the reload
    // button comes back.
    screen->prefDaemonReloadStarted();
    EXPECT_TRUE(std::dynamic_pointer_cast<UIActivityIndicatorView>(cell->accessoryView()));
    screenshot("preference-files-reloading");
    screen->prefDaemonReloadEnded();
    EXPECT_EQ(cell->accessoryView(), screen->reloadButton());
    list->reloadPrefDaemon();
    // The reload runs asynchronously; once the button is back, its single restart must appear
    // among the recorded calls.
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return cell->accessoryView() == screen->reloadButton(); }));
    size_t restarts = 0;
    for (const auto& call : readDeviceToolCalls(kDevice)) restarts += call == kKickstartPrefs;
    EXPECT_EQ(restarts, 1u);
}

TEST_F(DeletableItemScreens, BelowIOS8ThereIsNoReloadRowAndTheMenuListsBothFileManagers) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_1);
    // Both schemes are marked installed, so the menu can offer both file managers.
    UIApplication::sharedApplication().setInstalledURLSchemesForTesting(std::set<std::string>{"ifile", "filza"});
    auto list = std::make_shared<SWPreferenceFileList>(apps, std::make_shared<SWPackageWorkspace>(apps));
    auto screen = std::make_shared<SWPreferenceFilesViewController>(list);
    show(screen);
    EXPECT_FALSE(screen->prefDaemonCell());
    // Below iOS 8 neither the cell nor its section exists.
    EXPECT_FALSE(screen->dataSource().containsSectionWithName(SWPreferenceFilesViewController::kSectionPrefDaemon));
    EXPECT_EQ(screen->fileManagerApps(), (std::vector<std::string>{"iFile", "Filza"}));
    // Restores the real installed schemes for later tests.
    UIApplication::sharedApplication().setInstalledURLSchemesForTesting(std::nullopt);
    SWSetFoundationVersionNumberForTesting(-1);
}

TEST_F(DeletableItemScreens, AnItemWhoseFilesStayKeepsItsRowAndSaysSo) {
    // The folder without its trailing slash, as mount and umount take it.
    const std::string folder = M.substr(0, M.size() - 1);
    // A 64k tmpfs covers the real preferences folder, so the test works on one file of its own.
    ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755"), 0);
    ASSERT_TRUE(kDevice.writeFile(M + "com.example.stuck.plist", "stuck\n"));
    // Remounted read-only after the write, so deleting the file fails while the item is still
    // listed.
    ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    auto list = std::make_shared<SWPreferenceFileList>(apps, std::make_shared<SWPackageWorkspace>(apps));
    auto screen = std::make_shared<SWPreferenceFilesViewController>(list);
    show(screen);
    size_t before = list->numberOfItems();
    swipeAndDelete("stuck");
    auto alert = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(alert);
    // The failure message holds both the localized failure text and the item's name.
    EXPECT_NE(alert->message.find(localized("DELETEFAILEDMSG")), std::string::npos) << alert->message;
    EXPECT_NE(alert->message.find("stuck"), std::string::npos);
    screenshot("deletion-failed");
    // This button title is the literal "Ok", not a localized string.
    ASSERT_TRUE(SWUITestDriver::pressAlertButton("Ok"));
    for (int step = 0; step < 20; ++step) advance(0.1);
    reveal(*screen, "stuck");
    EXPECT_TRUE(SWUITestDriver::findView("stuck"));
    EXPECT_EQ(list->numberOfItems(), before);
    // Unmounting brings the real preferences folder back.
    ASSERT_EQ(umount(folder.c_str()), 0);
}

}  // namespace
