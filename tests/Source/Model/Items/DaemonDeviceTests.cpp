// Launch daemons inside a device: lists moved between the daemon folders
// below iOS 10, overrides written through launchctl from iOS 10 on, the
// groups of the table as the device has them, and owner and mode of every
// list after applying.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <tuple>

#include "DeviceDaemons.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWSafePath.h"
#include "MissingTool.h"
#include "Model/Items/Togglable/SWDaemon.h"
#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/Items/Togglable/SWFileDaemon.h"
#include "Model/Items/Togglable/SWOverrideDaemon.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"

namespace {

using DeviceDaemons::Place;
using Calls = std::vector<DeviceToolCall>;

// Daemon lists, tool state and call logs are all written into this device image.
const DeviceImage kDevice("/");

// The tests write launchctl.status there to make tool runs fail, and launchctl.disabled to set the
// print-disabled listing.
std::string statePath(const std::string& file) { return std::string(kDeviceToolStateDir) + "/" + file; }

// For example, label "com.example.system" in Place::System gives that folder followed by
// "/com.example.system.plist".
std::string listPath(Place place, const std::string& label) {
    return std::string(DeviceDaemons::folderFor(place)) + "/" + label + ".plist";
}

// lstat, so a list that is a link is found where the link lies, whatever it points to.
bool lies(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

using SWTest::MissingTool;

// SetUp clears the forced exit status, the listing, the overrides file and the call log, so no
// state from an earlier test reaches the next.
class Daemons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice()) << "moves launch daemons as root: only inside a device";
        for (const char* file : {"launchctl.status", "launchctl.out", "launchctl.disabled"}) unlink(statePath(file).c_str());
        unlink(kLaunchctlOverridesPath);
        clearDeviceToolCalls(kDevice);
    }
    // Undoes the Foundation version forced by useFiles or useLaunchctl, so later tests see the
    // device's own version.
    void TearDown() override { SWSetFoundationVersionNumberForTesting(-1); }

    // A version below iOS 10 makes daemons switch by moving their lists between folders.
    // useLaunchctl forces iOS 13.0, so switching goes through launchctl overrides.
    static void useFiles() { SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_9_0); }
    static void useLaunchctl() { SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0); }
    // An empty path from addDaemon marks the current test failed but lets it go on.
    static std::string add(const std::string& label, Place place) {
        std::string path = DeviceDaemons::addDaemon(kDevice, {label, place});
        EXPECT_FALSE(path.empty()) << label;
        return path;
    }
    static Calls calls() { return readDeviceToolCalls(kDevice); }
};

TEST_F(Daemons, FileDaemonsInBothFolders) {
    useFiles();
    EXPECT_FALSE(SWDaemon::usesLaunchCtl());
    const struct {
        const char* label;
        std::vector<Place> places;
        bool enabled;
        // After switching to the other state.
        std::vector<Place> after;
    } cases[] = {
        {"com.example.system", {Place::System}, true, {Place::SystemBackup}},
        {"com.example.systemoff", {Place::SystemBackup}, false, {Place::System}},
        {"com.example.library", {Place::Library}, true, {Place::LibraryBackup}},
        {"com.example.libraryoff", {Place::LibraryBackup}, false, {Place::Library}},
        // Enabled while any list is: disabling moves only the enabled one.
        {"com.example.half", {Place::System, Place::LibraryBackup}, true, {Place::SystemBackup, Place::LibraryBackup}},
        {"com.example.both", {Place::System, Place::Library}, true, {Place::SystemBackup, Place::LibraryBackup}},
        // The same list in a folder and in its backup: enabled; disabling
        // puts the enabled one over the backup.
        {"com.example.twice", {Place::System, Place::SystemBackup}, true, {Place::SystemBackup}},
    };
    // Every case uses its own label, so lists left by earlier cases never join a later daemon.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (Place place : c.places) add(c.label, place);
        auto daemon = SWDaemon::initWithIdentifier(c.label);
        ASSERT_NE(daemon, nullptr);
        auto files = std::dynamic_pointer_cast<SWFileDaemon>(daemon->implementor());
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(daemon->identifier(), c.label);
        EXPECT_EQ(daemon->currentEnabledState(), c.enabled);
        EXPECT_EQ(daemon->enabledState(), c.enabled);
        // A daemon has two items when its lists lie in two places, unless the second is the first
        // folder's backup. For example, com.example.half (System, LibraryBackup) has two, while
        // com.example.twice (System, SystemBackup) has one.
        const bool twoPlaces = c.places.size() == 2 && c.places[1] != Place::SystemBackup;
        ASSERT_EQ(files->items().count(), twoPlaces ? 2u : 1u);
        // Item identifiers are the label followed by an index, starting at "0".
        EXPECT_NE(files->itemWithIdentifier(std::string(c.label) + "0"), nullptr);

        daemon->setEnabledState(!c.enabled);
        EXPECT_TRUE(daemon->applyChanges());
        // After switching, the list must lie in exactly the places named in after and nowhere else
        // among the four folders.
        for (Place place : {Place::System, Place::SystemBackup, Place::Library, Place::LibraryBackup}) {
            const bool expected = std::count(c.after.begin(), c.after.end(), place) == 1;
            EXPECT_EQ(lies(listPath(place, c.label)), expected) << listPath(place, c.label);
        }
        EXPECT_EQ(daemon->currentEnabledState(), !c.enabled);
        // Once applied, the state on disk matches the wish, so neither applying nor discarding has
        // anything left to change.
        EXPECT_FALSE(daemon->applyChanges());
        EXPECT_FALSE(daemon->discardChanges());
    }
    EXPECT_EQ(SWDaemon::initWithIdentifier("com.example.nowhere"), nullptr);
    EXPECT_TRUE(calls().empty()) << "file daemons never run launchctl";
    // An empty identifier throws from either implementor, while an unknown label through SWDaemon
    // just yields nullptr.
    EXPECT_THROW(SWFileDaemon::initWithIdentifier(""), NSException);
    EXPECT_THROW(SWOverrideDaemon::initWithIdentifier(""), NSException);
}

TEST_F(Daemons, ApplyingLeavesEveryListRootsWithMode0644) {
    useFiles();
    const std::string label = "com.example.owned";
    const std::string system = add(label, Place::System);
    const std::string library = add(label, Place::LibraryBackup);
    // The system list is made 501-owned with mode 0666, and the library backup 0600, so both need
    // repair.
    ASSERT_EQ(chown(system.c_str(), 501, 501), 0);
    ASSERT_EQ(chmod(system.c_str(), 0666), 0);
    ASSERT_EQ(chmod(library.c_str(), 0600), 0);
    // Masking with 07777 keeps the permission and special bits and drops the file type.
    auto modeAndOwner = [](const std::string& path) {
        struct stat st {};
        lstat(path.c_str(), &st);
        return std::make_tuple(st.st_mode & 07777, st.st_uid, st.st_gid);
    };
    auto daemon = SWDaemon::initWithIdentifier(label);
    ASSERT_NE(daemon, nullptr);
    // Nothing to move, and still repaired.
    EXPECT_FALSE(daemon->applyChanges());
    EXPECT_EQ(modeAndOwner(system), std::make_tuple(0644u, 0u, 0u));
    EXPECT_EQ(modeAndOwner(library), std::make_tuple(0644u, 0u, 0u));

    // A list that is a link: the link gets the owner, its target keeps its
    // mode and owner.
    const std::string linkedLabel = "com.example.linked";
    // The target lies in the mobile home, owned by 501 with mode 0600. The list in the System
    // folder is a 501-owned link to it.
    const std::string target = "/private/var/mobile/linked.plist";
    kDevice.writePlist(target, DeviceDaemons::daemonPlist(linkedLabel));
    ASSERT_EQ(chown(target.c_str(), 501, 501), 0);
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    const std::string link = listPath(Place::System, linkedLabel);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 501, 501), 0);
    auto linked = SWDaemon::initWithIdentifier(linkedLabel);
    ASSERT_NE(linked, nullptr);
    linked->setEnabledState(false);
    EXPECT_TRUE(linked->applyChanges());
    // Disabling moves the link itself into the backup folder. The link keeps being a link and is
    // now root's.
    const std::string moved = listPath(Place::SystemBackup, linkedLabel);
    struct stat st {};
    ASSERT_EQ(lstat(moved.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, 0u);
    EXPECT_EQ(modeAndOwner(target), std::make_tuple(0600u, 501u, 501u));

    // Folders on the way are reached through root's links only: a link the
    // mobile user made leads nowhere.
    const std::string userLink = "/private/var/tmp/userlink";
    ASSERT_EQ(symlink("/private/var/mobile", userLink.c_str()), 0);
    ASSERT_EQ(lchown(userLink.c_str(), 501, 501), 0);
    EXPECT_FALSE(SWSafePath::setOwnerAndPermissions(userLink + "/linked.plist", 0, 0, 0644));
    EXPECT_EQ(modeAndOwner(target), std::make_tuple(0600u, 501u, 501u));
    EXPECT_TRUE(SWSafePath::setOwnerAndPermissions("/var/mobile/linked.plist", 0, 0, 0644)) << "root's links are followed";
    EXPECT_EQ(modeAndOwner(target), std::make_tuple(0644u, 0u, 0u));
    unlink(userLink.c_str());
}

TEST_F(Daemons, OverrideStatesFromTheToolsListing) {
    useLaunchctl();
    EXPECT_TRUE(SWDaemon::usesLaunchCtl());
    const struct {
        const char* label;
        const char* line;  // nullptr: no override
        bool enabled;
    } cases[] = {
        {"com.apple.awdd", "\"com.apple.awdd\" => true", false},
        {"com.apple.gamed", "\"com.apple.gamed\" => false", true},
        {"com.apple.passd", "\"com.apple.passd\" => disabled", false},
        {"com.apple.racoon", "\"com.apple.racoon\" => enabled", true},
        {"com.apple.printd", "\"com.apple.printd\" => 1", false},
        {"com.apple.backupd", "\"com.apple.backupd\" => 0", true},
        {"com.apple.voiced", "\"com.apple.voiced\" => true => false", true},  // not one separator: skipped
        {"com.apple.healthd", nullptr, true},
    };
    // The text has the shape of print-disabled output: a header, one tab-indented line per case
    // that has an override, then a closing brace.
    std::string listing = "disabled services = {\n";
    for (const auto& c : cases)
        if (c.line) listing += std::string("\t") + c.line + "\n";
    kDevice.writeFile(statePath("launchctl.disabled"), listing + "}\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // These com.apple labels are not added here, so their lists must already be on the device.
        auto daemon = SWDaemon::initWithIdentifier(c.label);
        ASSERT_NE(daemon, nullptr);
        ASSERT_NE(std::dynamic_pointer_cast<SWOverrideDaemon>(daemon->implementor()), nullptr);
        EXPECT_EQ(daemon->enabledState(), c.enabled);
        EXPECT_EQ(daemon->currentEnabledState(), c.enabled);
    }
    // No property list, no daemon, whatever the overrides say.
    EXPECT_EQ(SWDaemon::initWithIdentifier("com.apple.chud.chum"), nullptr);
}

TEST_F(Daemons, SwitchingUnloadsAndLoadsEachList) {
    useLaunchctl();
    const std::string label = "com.apple.chud.pilotfish";
    const std::string system = add(label, Place::System);
    const std::string library = add(label, Place::Library);
    auto daemon = SWDaemon::initWithIdentifier(label);
    ASSERT_NE(daemon, nullptr);
    EXPECT_TRUE(daemon->enabledState());
    // Every apply first runs this listing to learn the current state, even when nothing is wanted.
    const DeviceToolCall listing = {"launchctl", "print-disabled"};

    clearDeviceToolCalls(kDevice);
    EXPECT_FALSE(daemon->applyChanges()) << "nothing wanted";
    EXPECT_EQ(calls(), Calls{listing});

    clearDeviceToolCalls(kDevice);
    daemon->setEnabledState(false);
    EXPECT_TRUE(calls().empty()) << "setting only records the wish";
    EXPECT_TRUE(daemon->applyChanges());
    // Each list is unloaded with -w, the system one first. The overrides file then maps the label
    // to true, which marks it disabled.
    EXPECT_EQ(calls(), (Calls{listing, {"launchctl", "unload", "-w", system}, {"launchctl", "unload", "-w", library}}));
    EXPECT_EQ(readLaunchctlOverrides(kDevice), (std::map<std::string, bool>{{label, true}}));
    EXPECT_FALSE(daemon->currentEnabledState());
    EXPECT_FALSE(daemon->discardChanges());
    EXPECT_TRUE(lies(system) && lies(library)) << "the lists stay where they are";

    clearDeviceToolCalls(kDevice);
    daemon->setEnabledState(true);
    EXPECT_TRUE(daemon->applyChanges());
    EXPECT_EQ(calls(), (Calls{listing, {"launchctl", "load", "-w", system}, {"launchctl", "load", "-w", library}}));
    EXPECT_TRUE(daemon->currentEnabledState());

    // A listing changed behind the daemon's back is what discarding goes back to.
    writeLaunchctlOverrides(kDevice, {{label, true}});
    // Discarding returns true because the wish moves to the re-read state, which is now disabled.
    EXPECT_TRUE(daemon->discardChanges());
    EXPECT_FALSE(daemon->enabledState());
}

TEST_F(Daemons, AFailedRunStopsTheSwitchAndKeepsTheWish) {
    useLaunchctl();
    const std::string label = "com.apple.chud.chum";
    const std::string system = add(label, Place::System);
    const std::string library = add(label, Place::Library);
    auto daemon = SWDaemon::initWithIdentifier(label);
    ASSERT_NE(daemon, nullptr);
    daemon->setEnabledState(false);

    // Each nonzero status makes every launchctl run fail, so both statuses must stop the switch
    // the same way.
    for (const char* status : {"1", "119"}) {
        SCOPED_TRACE(status);
        kDevice.writeFile(statePath("launchctl.status"), status);
        clearDeviceToolCalls(kDevice);
        EXPECT_FALSE(daemon->applyChanges());
        // The failed listing reads as enabled; the first unload fails and
        // the second is never started.
        EXPECT_EQ(calls(), (Calls{{"launchctl", "print-disabled"}, {"launchctl", "unload", "-w", system}}));
        // The wish stays disabled, so a later apply repeats the unloads.
        EXPECT_FALSE(daemon->enabledState());
    }
    unlink(statePath("launchctl.status").c_str());
    clearDeviceToolCalls(kDevice);
    EXPECT_TRUE(daemon->applyChanges()) << "the next apply tries again";
    // The three calls are the listing and both unloads.
    EXPECT_EQ(calls().size(), 3u);
    EXPECT_FALSE(daemon->currentEnabledState());

    // The tool's own refusal fails the same way: the first list is gone from
    // its folder, so loading it fails and the second is not loaded.
    ASSERT_EQ(unlink(system.c_str()), 0);
    daemon->setEnabledState(true);
    clearDeviceToolCalls(kDevice);
    EXPECT_FALSE(daemon->applyChanges());
    // The removed system list's load is the last call made. The overrides still map the label to
    // true, so the daemon stays disabled.
    EXPECT_EQ(calls().back(), (DeviceToolCall{"launchctl", "load", "-w", system}));
    EXPECT_EQ(readLaunchctlOverrides(kDevice), (std::map<std::string, bool>{{label, true}}));
}

TEST_F(Daemons, WithoutLaunchctlEveryDaemonIsEnabledAndNothingApplies) {
    useLaunchctl();
    // The overrides file says disabled, but without launchctl its state reads as enabled
    // regardless, and applying fails while keeping the wish.
    writeLaunchctlOverrides(kDevice, {{"com.apple.awdd", true}});
    MissingTool missing("launchctl");
    auto daemon = SWDaemon::initWithIdentifier("com.apple.awdd");
    ASSERT_NE(daemon, nullptr);
    EXPECT_TRUE(daemon->currentEnabledState());
    daemon->setEnabledState(false);
    EXPECT_FALSE(daemon->applyChanges());
    EXPECT_FALSE(daemon->enabledState());
}

TEST_F(Daemons, TitlesFromIdentifiers) {
    useFiles();
    auto daemon = SWDaemon::initWithIdentifier("com.apple.syslogd");
    ASSERT_NE(daemon, nullptr);
    EXPECT_EQ(daemon->title(), "syslogd");
    EXPECT_EQ(daemon->itemDescription(), std::nullopt);
    EXPECT_EQ(daemon->iconURL(), std::nullopt);
    // None of these has text after a leading "com.apple.", so each keeps the whole identifier as
    // its title.
    for (const char* identifier : {"com.apple.", "org.example.dropbear", "com.apple", "xcom.apple.x"}) {
        daemon->updateTitleFromIdentifier(identifier);
        EXPECT_EQ(daemon->title(), identifier);
    }
    // Only the leading prefix is cut, so dots in the rest stay.
    daemon->updateTitleFromIdentifier("com.apple.ReportCrash.Jetsam");
    EXPECT_EQ(daemon->title(), "ReportCrash.Jetsam");
}

TEST_F(Daemons, TheListHoldsTheGroupsTheDeviceHas) {
    // The same groups and members are expected whether daemons switch by files or by launchctl.
    for (bool launchctl : {false, true}) {
        SCOPED_TRACE(launchctl ? "launchctl" : "files");
        launchctl ? useLaunchctl() : useFiles();
        clearDeviceToolCalls(kDevice);
        SWDaemonList list;
        SWLocalizationManager manager(SWTest::sourceDir() + "/Resources");
        list.localize(manager);
        EXPECT_TRUE(calls().empty()) << "localizing before the groups are built builds nothing";

        const auto& groups = list.protectedItems();
        std::vector<std::string> keys;
        for (const auto& [key, group] : groups) keys.push_back(key);
        // In table order; "dev" is there for its one daemon on the device;
        // "vib" and "chiwlan" have none on it.
        EXPECT_EQ(keys, (std::vector<std::string>{"safe", "log", "dev", "ota", "icloud", "addbook", "asstouch", "airprint",
                                                  "splight", "admlite", "backup", "voice", "access", "game", "passbook",
                                                  "vpn", "tether", "wipe", "datamig", "health", "home"}));
        // Members are in identifier order, the same in both modes.
        auto log = std::dynamic_pointer_cast<SWDaemonGroup>(list.itemWithIdentifier("log"));
        ASSERT_NE(log, nullptr);
        std::vector<std::string> members;
        for (const auto& [key, daemon] : log->protectedItems()) members.push_back(key);
        EXPECT_EQ(members, (std::vector<std::string>{"com.apple.aslmanager", "com.apple.awdd", "com.apple.crash_mover",
                                                     "com.apple.DumpPanic", "com.apple.ReportCrash",
                                                     "com.apple.ReportCrash.Jetsam", "com.apple.ReportCrash.SafetyNet",
                                                     "com.apple.syslogd"}));
        // Localized with the shared manager as built (no bundle here: the
        // keys), then with the one given.
        EXPECT_EQ(log->title(), "LOGDAEMONLBL");
        // Localizing again with the manager built on the source Resources replaces the keys with
        // English titles.
        list.localize(manager);
        EXPECT_EQ(log->title(), "Logging and crash reports");
        EXPECT_EQ(list.itemWithIdentifier("home")->title(), "HomeKit");
        EXPECT_FALSE(log->itemDescription().value_or("").empty());

        // Daemons are found by their identifiers too; daemons outside the
        // table are not there.
        auto syslogd = list.itemWithIdentifier("com.apple.syslogd");
        ASSERT_NE(syslogd, nullptr);
        EXPECT_EQ(syslogd->title(), "syslogd");
        EXPECT_EQ(list.itemWithIdentifier("com.apple.backboardd"), nullptr);
        EXPECT_EQ(list.itemWithIdentifier("nothing"), nullptr);
        // The list as a whole reads as enabled in both modes.
        EXPECT_TRUE(list.currentEnabledState());
    }
}

TEST_F(Daemons, TheListFollowsTheSystemsDaemons) {
    // Both lists are added, so when a daemon is missing from its group, that comes from the
    // version alone.
    add("com.apple.CrashHousekeeping", Place::System);
    add("com.apple.mobile.softwareupdated", Place::System);
    const struct {
        double foundation;
        bool softwareupdated, crashHousekeeping;
    } cases[] = {
        {kSWFoundationVersion_iOS_7_1, true, true},
        {kSWFoundationVersion_iOS_8_1, false, true},
        {1142.14, false, false},
        {kSWFoundationVersion_iOS_13_0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.foundation);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        SWDaemonList list;
        auto holds = [&](const std::string& group, const std::string& daemon) {
            auto found = std::dynamic_pointer_cast<SWTogglableItemList>(list.itemWithIdentifier(group));
            return found && found->itemWithIdentifier(daemon) != nullptr;
        };
        EXPECT_EQ(holds("ota", "com.apple.mobile.softwareupdated"), c.softwareupdated);
        EXPECT_EQ(holds("log", "com.apple.CrashHousekeeping"), c.crashHousekeeping);
    }
}

}  // namespace
