// Preference files inside a populated device (iOS 13): which files are
// listed and under which names and icons (application, package, none), the
// deletion, and the preferences daemon's restart after a burst of
// deletions, on the manual clock.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "DeviceDeletables.h"
#include "DeviceImage.h"
#include "DevicePackages.h"
#include "DeviceTools.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/SWClock.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/SWAppList.h"
#include "RunLoopPump.h"
#include "UIKit/UIWindow.h"

namespace {

// Rooted at "/", so the planted files and the tool calls read back are the device's own.
const DeviceImage kDevice("/");
// The trailing slash lets names be appended directly; the read-only test strips it to get the
// mount point.
const std::string M = "/var/mobile/Library/Preferences/";
// The tool call recorded for one restart of the preferences daemon; restarts() counts exact
// matches in the device's record.
const DeviceToolCall kKickstartPrefs = {"launchctl", "kickstart", "-k", "system/com.apple.cfprefsd.xpc.daemon"};

// lstat reports a link itself, even a dangling one, so a link counts as gone only when the link
// itself is removed.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

struct Listed {
    std::string title;
    std::optional<std::string> icon;
};

// Keyed by identifier, which for these items is the file's path; a missing title shows as "?", and
// an icon as its absoluteString, so app icons compare as SWAppId URLs.
std::map<std::string, Listed> listedByPath(SWPreferenceFileList& list) {
    std::map<std::string, Listed> listed;
    for (const auto& item : list.allItems()) {
        auto icon = item->iconURL();
        listed[item->identifier()] = {item->title().value_or("?"),
                                      icon ? std::optional<std::string>(icon->absoluteString()) : std::nullopt};
    }
    return listed;
}

// Linear search over allItems; NSNotFound when the path is not listed.
NSUInteger indexOf(SWPreferenceFileList& list, const std::string& path) {
    auto all = list.allItems();
    for (NSUInteger i = 0; i < all.size(); ++i)
        if (all[i]->identifier() == path) return i;
    return NSNotFound;
}

// One app list is shared by the file list and the package workspace, so both resolve owners
// against the same apps.
std::shared_ptr<SWPreferenceFileList> makeList() {
    auto apps = std::make_shared<SWAppList>();
    return std::make_shared<SWPreferenceFileList>(apps, std::make_shared<SWPackageWorkspace>(apps));
}

// Counts the delegate calls, so tests can tell whether a restart began and whether it finished.
class Recorder : public SWPrefDaemonReloadDelegate {
public:
    int started = 0;
    int ended = 0;
    void prefDaemonReloadStarted() override { ++started; }
    void prefDaemonReloadEnded() override { ++ended; }
};

class PreferenceFileList : public ::testing::Test {
protected:
    // Resets the version after each test, so the iOS 7.1 value that some tests set does not reach
    // the next test.
    void TearDown() override { SWSetFoundationVersionNumberForTesting(-1); }
    size_t restarts() const {
        size_t count = 0;
        // The comparison yields a bool, adding one for each matching call.
        for (const auto& call : readDeviceToolCalls(kDevice)) count += call == kKickstartPrefs;
        return count;
    }
    // Writes a preference file for one test.
    std::string plant(const std::string& name) {
        // Every planted file holds the same short text; only its name matters to the list.
        EXPECT_TRUE(kDevice.writeFile(M + name, "planted\n"));
        return M + name;
    }
};

TEST_F(PreferenceFileList, ListsFilesOfApplicationsPackagesAndOthersUnderTheirOwnersNames) {
    auto list = makeList();
    auto listed = listedByPath(*list);
    struct Expected {
        std::string path;
        std::string title;
        std::optional<std::string> icon;  // nullopt: none; "" any
    };
    // Rows for app-owned files expect that app's SWAppId URL, a package-owned file any icon, and
    // the rest no icon and a title made from the file name, e.g.
    // com.unknown.maker.tool.settings.plist as maker_tool_settings and com.googleapps.plist as
    // googleapps. Files under /var/root and under Caches are listed too, the latter with "
    // (settings)" appended.
    for (const auto& e : std::vector<Expected>{
             {M + "com.facebook.Facebook.plist", "Facebook", "SWAppId://com.facebook.Facebook/"},
             {M + "com.atebits.Tweetie2.plist", "Twitter", "SWAppId://com.atebits.Tweetie2/"},
             {M + "com.example.statusbarclock.plist", "Status Bar Clock", ""},
             {"/var/root/Library/Preferences/com.example.batteryd.plist", "Battery Daemon", std::nullopt},
             {M + "com.saurik.WinterBoard.plist", "WinterBoard", std::nullopt},
             {M + "com.flipswitch.autolock.plist", "autolock", std::nullopt},
             {M + "com.unknown.maker.tool.settings.plist", "maker_tool_settings", std::nullopt},
             {M + "example.plist", "example", std::nullopt},
             {M + "com.googleapps.plist", "googleapps", std::nullopt},
             {M + "com.example.linked.plist", "linked", std::nullopt},
             {"/var/mobile/Library/Caches/libactivator.plist", "libactivator (settings)", std::nullopt},
         }) {
        SCOPED_TRACE(e.path);
        auto found = listed.find(e.path);
        // On a miss every listed path and title is printed, so the name the list used instead can
        // be seen.
        ASSERT_NE(found, listed.end()) << [&] {
            std::string all;
            for (const auto& [path, entry] : listed) all += path + " = " + entry.title + "\n";
            return all;
        }();
        EXPECT_EQ(found->second.title, e.title);
        // An empty expected icon accepts any icon but still requires one.
        if (e.icon && e.icon->empty()) {
            EXPECT_TRUE(found->second.icon);
        } else {
            EXPECT_EQ(found->second.icon, e.icon);
        }
    }
    // Names that must not be listed at all, among them a non-plist file and one starting with a
    // dot.
    for (const char* name : {"com.apple.springboard.plist", "group.com.apple.foo.plist", "com.google.Maps.plist",
                             "com.google.chrome.ios.plist",
                             "addaily.plist", "${PRODUCT_NAME}.plist", "UITextInputContextIdentifiers.plist",
                             "com.example.folder.plist", "com.example.notes.txt", ".GlobalPreferences.plist"})
        EXPECT_EQ(listed.count(M + name), 0u) << name;

    // Sorted by title without regard to case.
    auto all = list->allItems();
    // Adjacent titles are compared without regard to case; equal titles pass because of LE.
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LE(NSStringCompare::compare(*all[i - 1]->title(), *all[i]->title(), NSStringCompare::CaseInsensitive),
                  0);
}

TEST_F(PreferenceFileList, AKnownFileIsNamedAfterItsPackageWhenThatIsInstalled) {
    std::string error;
    DevicePackageSpec winterboard;
    winterboard.identifier = "winterboard";
    winterboard.name = "WinterBoard Themes";
    ASSERT_TRUE(DevicePackages(kDevice).install({winterboard}, error)) << error;
    auto list = makeList();
    // With the package installed, its name replaces the title the file name alone would give.
    EXPECT_EQ(listedByPath(*list)[M + "com.saurik.WinterBoard.plist"].title, "WinterBoard Themes");
}

TEST_F(PreferenceFileList, TheActivatorFileIsListedOnlyWhenItExists) {
    const std::string activator = "/var/mobile/Library/Caches/libactivator.plist";
    std::string saved = activator + ".saved";
    // The file is moved aside before the list is made and put back for the later tests.
    ASSERT_EQ(rename(activator.c_str(), saved.c_str()), 0);
    auto list = makeList();
    EXPECT_EQ(indexOf(*list, activator), NSNotFound);
    ASSERT_EQ(rename(saved.c_str(), activator.c_str()), 0);
    // reloadItems is needed to see the file again; the list keeps what it read earlier.
    list->reloadItems();
    EXPECT_NE(indexOf(*list, activator), NSNotFound);
}

TEST_F(PreferenceFileList, DeletingRemovesTheFileOrTheLinkAndNothingBehindIt) {
    std::string plain = plant("com.example.deleted.plist");
    auto list = makeList();
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_1);  // no restarts here
    size_t count = list->numberOfItems();
    list->deleteItemAtIndex(indexOf(*list, plain));
    EXPECT_FALSE(exists(plain));
    // This item is a link; deleting it removes the link, and the file it points to stays, as the
    // next check shows.
    list->deleteItemAtIndex(indexOf(*list, M + "com.example.linked.plist"));
    EXPECT_FALSE(exists(M + "com.example.linked.plist"));
    EXPECT_TRUE(exists("/private/etc/hosts"));
    EXPECT_EQ(list->numberOfItems(), count - 2);
    // An index equal to the count lies past the last item; nothing is deleted and the count stays.
    list->deleteItemAtIndex(count);  // beyond the list: nothing
    EXPECT_EQ(list->numberOfItems(), count - 2);

    // Listed as a file, replaced by a folder before the deletion: the folder
    // stays, and the item leaves the list.
    std::string swapped = plant("com.example.swapped.plist");
    // Reloading lists the newly planted file before it is swapped for a folder.
    list->reloadItems();
    NSUInteger index = indexOf(*list, swapped);
    ASSERT_NE(index, NSNotFound);
    ASSERT_EQ(unlink(swapped.c_str()), 0);
    ASSERT_TRUE(kDevice.writeFile(swapped + "/inside", "kept\n"));
    // The item still stands for a file, but a folder is found and left in place; the item is
    // dropped all the same.
    list->deleteItemAtIndex(index);
    EXPECT_TRUE(exists(swapped + "/inside"));
    EXPECT_EQ(indexOf(*list, swapped), NSNotFound);
    // Removes the folder so later tests see the preferences folder as before.
    NSFileManager::removeItemAtPath(swapped);
}

TEST_F(PreferenceFileList, ABurstOfDeletionsRestartsTheDaemonOnceTwoSecondsAfterTheLast) {
    std::vector<std::string> paths{plant("com.example.burst1.plist"), plant("com.example.burst2.plist"),
                                   plant("com.example.burst3.plist")};
    // The window makes a touch interface present, which defers the restart; compare the test below
    // without one.
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));  // a touch interface runs
    auto list = makeList();
    auto recorder = std::make_shared<Recorder>();
    list->setPrefDaemonReloadDelegate(recorder);
    // Clears earlier tool calls so restarts() counts only this test's.
    clearDeviceToolCalls(kDevice);
    {
        // While the clock lives, time moves only by advance, so timers fire exactly when the test
        // says.
        SWScopedManualClock clock;
        for (size_t i = 0; i < paths.size(); ++i) {
            list->deleteItemAtIndex(indexOf(*list, paths[i]));
            EXPECT_TRUE(list->prefDaemonReloadIsPending());
            // Each deletion starts the two-second wait anew, and 1.9 s between deletions never
            // reaches it. After the last, 1.0 and then 0.9 make 1.9 s with no restart; 0.2 more
            // makes 2.1 s, when it starts once.
            clock.advance(i + 1 < paths.size() ? 1.9 : 1.0);
            // Pumping runs whatever the clock has made due.
            SWTest::pumpMainRunLoop();
        }
        EXPECT_EQ(recorder->started, 0);
        clock.advance(0.9);
        SWTest::pumpMainRunLoop();
        EXPECT_EQ(recorder->started, 0);
        clock.advance(0.2);
        SWTest::pumpMainRunLoop();
        EXPECT_EQ(recorder->started, 1);
        // Once started, the restart is no longer pending.
        EXPECT_FALSE(list->prefDaemonReloadIsPending());
    }
    // The restart ends in the background, so the test waits on the run loop for the ended
    // callback.
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return recorder->ended == 1; }));
    EXPECT_EQ(recorder->started, 1);
    EXPECT_EQ(restarts(), 1u);
    // All three files are gone, although only one restart ran.
    for (const auto& path : paths) EXPECT_FALSE(exists(path));
}

TEST_F(PreferenceFileList, WithoutATouchInterfaceTheDaemonRestartsAtOnce) {
    std::string path = plant("com.example.terminal.plist");
    auto list = makeList();
    auto recorder = std::make_shared<Recorder>();
    list->setPrefDaemonReloadDelegate(recorder);
    clearDeviceToolCalls(kDevice);
    SWScopedManualClock clock;  // no time passes
    list->deleteItemAtIndex(indexOf(*list, path));
    // With no touch interface deleteItemAtIndex starts the restart itself, so nothing is pending
    // and started is already 1.
    EXPECT_FALSE(list->prefDaemonReloadIsPending());
    EXPECT_EQ(recorder->started, 1);
    // The restart ends in the background; waiting for it keeps its tool
    // call out of the next test's record.
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return recorder->ended == 1; }));
    EXPECT_EQ(restarts(), 1u);
}

TEST_F(PreferenceFileList, BelowIOS8DeletionsNeverRestartTheDaemon) {
    std::vector<std::string> paths{plant("com.example.old1.plist"), plant("com.example.old2.plist")};
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    auto list = makeList();
    auto recorder = std::make_shared<Recorder>();
    list->setPrefDaemonReloadDelegate(recorder);
    // The version is set after the list is made but before any deletion, and it is the deletions
    // that must schedule nothing.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_1);
    clearDeviceToolCalls(kDevice);
    SWScopedManualClock clock;
    for (const auto& path : paths) list->deleteItemAtIndex(indexOf(*list, path));
    EXPECT_FALSE(list->prefDaemonReloadIsPending());
    // Five seconds pass, well beyond the two-second wait, and still nothing starts.
    clock.advance(5);
    SWTest::pumpMainRunLoop();
    // Even an explicit reload does nothing below iOS 8.
    list->reloadPrefDaemon();
    EXPECT_EQ(recorder->started, 0);
    EXPECT_EQ(recorder->ended, 0);
    EXPECT_EQ(restarts(), 0u);
}

TEST_F(PreferenceFileList, WithoutADelegateTheRestartStillRuns) {
    std::string path = plant("com.example.alone.plist");
    auto list = makeList();
    clearDeviceToolCalls(kDevice);
    // Without a delegate nothing reports the end, so the test waits until the device's record
    // holds the tool call.
    list->deleteItemAtIndex(indexOf(*list, path));
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return restarts() == 1; }));
}

TEST_F(PreferenceFileList, AFileThatCannotBeRemovedStaysAndRestartsNothing) {
    // The preferences folder on a file system that has become read-only.
    const std::string folder = M.substr(0, M.size() - 1);
    // A small tmpfs is mounted over the preferences folder, so the planted file lives on it alone.
    ASSERT_EQ(mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755"), 0);
    std::string path = plant("com.example.stuck.plist");
    // Remounted read-only after planting, so the file exists but cannot be removed.
    ASSERT_EQ(mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    auto list = makeList();
    size_t count = list->numberOfItems();
    clearDeviceToolCalls(kDevice);
    // deleteItemAtIndex returns false, and the file, the count and the item's place all stay.
    EXPECT_FALSE(list->deleteItemAtIndex(indexOf(*list, path)));
    EXPECT_TRUE(exists(path));
    EXPECT_EQ(list->numberOfItems(), count);
    EXPECT_NE(indexOf(*list, path), NSNotFound);
    // A failed deletion schedules no restart.
    EXPECT_FALSE(list->prefDaemonReloadIsPending());
    EXPECT_EQ(restarts(), 0u);
    // Unmounting brings back the folder beneath, and the planted file goes with the tmpfs.
    ASSERT_EQ(umount(folder.c_str()), 0);
}

}  // namespace
