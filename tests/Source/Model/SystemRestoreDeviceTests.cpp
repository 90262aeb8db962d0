// The system restore inside a device with tweaks and launch daemons: what
// the user switched off comes back on, daemons outside the table stay as
// they are, and a device with nothing switched off sees no change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DeviceDaemons.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Togglable/SWCSAddonList.h"
#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/Items/Togglable/SWPreferenceBundleList.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/SWAppList.h"
#include "Model/SWSystemRestore.h"
#include "TestSupport.h"

namespace {

using Calls = std::vector<DeviceToolCall>;
// The device image at the root folder, so the recorded tool calls and the overrides file are those
// of the device the tests run in.
const DeviceImage kDevice("/");

// Every entry below the folders: its kind, mode and owner, and a link's
// target.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> entries;
    // Each daemon folder is listed beside its BAK folder, so a file moved from one to the other
    // shows as a changed entry.
    for (const char* folder : {"/Library/MobileSubstrate/DynamicLibraries", "/usr/lib/TweakInject",
                               "/Library/PreferenceLoader/Preferences", "/System/Library/LaunchDaemons",
                               "/System/Library/LaunchDaemonsBAK", "/Library/LaunchDaemons", "/Library/LaunchDaemonsBAK"}) {
        // A missing folder sets the error instead of throwing, and the loop then gives no entries
        // for it.
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
            struct stat st {};
            // lstat rather than stat records a link itself, not its target; if lstat fails, st
            // stays zeroed.
            lstat(entry.path().c_str(), &st);
            std::string text = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
            if (S_ISLNK(st.st_mode)) text += " -> " + std::filesystem::read_symlink(entry.path()).string();
            entries[entry.path().string()] = text;
        }
    }
    auto overrides = NSFileManager::contentsAtPath(kLaunchctlOverridesPath);
    // A missing overrides file is recorded as an empty text, so creating it also changes the
    // snapshot.
    entries["overrides"] = overrides.value_or("");
    return entries;
}

class SystemRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice()) << "switches tweaks and launch daemons as root: only inside a device";
        // Removing earlier overrides and clearing recorded calls gives each test the same starting
        // state.
        unlink(kLaunchctlOverridesPath);
        clearDeviceToolCalls(kDevice);
    }
    // Runs after every test, including the one that sets the Foundation version number.
    void TearDown() override { SWSetFoundationVersionNumberForTesting(-1); }

    static SWSystemRestore freshRestore() {
        return SWSystemRestore(std::make_shared<SWPackageWorkspace>(std::make_shared<SWAppList>()),
                               std::make_shared<SWDaemonList>());
    }
    // Keeps only the recorded calls whose second word is load or unload, as in "launchctl load -w
    // path"; a call of a single word is skipped.
    static Calls switches() {
        Calls found;
        for (auto& call : readDeviceToolCalls(kDevice))
            if (call.size() > 1 && (call[1] == "load" || call[1] == "unload")) found.push_back(std::move(call));
        return found;
    }
    // True when every protected item is enabled; an empty list counts as all enabled.
    static bool allEnabled(SWTogglableItemList& list) {
        for (const auto& [key, item] : list.protectedItems())
            if (!item->currentEnabledState()) return false;
        return true;
    }
};

TEST_F(SystemRestoreTest, SwitchesEverythingBackOn) {
    // Three daemons are marked disabled before the lists are made, so the lists read them as
    // switched off.
    writeLaunchctlOverrides(kDevice,
                            {{"com.apple.awdd", true}, {"com.apple.syslogd", true}, {"com.apple.backboardd", true}});
    auto workspace = std::make_shared<SWPackageWorkspace>(std::make_shared<SWAppList>());
    auto daemons = std::make_shared<SWDaemonList>();
    EXPECT_FALSE(allEnabled(*workspace->CSAddonList()));
    EXPECT_FALSE(allEnabled(*workspace->prefBundleList()));
    EXPECT_FALSE(daemons->currentEnabledState());

    // Clears the calls made while the lists were read, so switches() sees only those of the
    // restore.
    clearDeviceToolCalls(kDevice);
    SWSystemRestore restore(workspace, daemons);
    EXPECT_EQ(restore.packageWorkspace(), workspace);
    EXPECT_EQ(restore.daemonList(), daemons);
    restore.restore();

    // Fresh lists read the disk again.
    SWCSAddonList addons;
    SWPreferenceBundleList bundles;
    EXPECT_TRUE(allEnabled(addons));
    EXPECT_TRUE(allEnabled(bundles));
    EXPECT_TRUE(SWDaemonList().currentEnabledState());
    // awdd and syslogd become false and are loaded again, while backboardd, outside the table,
    // keeps its true and gets no load call.
    EXPECT_EQ(readLaunchctlOverrides(kDevice),
              (std::map<std::string, bool>{
                  {"com.apple.awdd", false}, {"com.apple.backboardd", true}, {"com.apple.syslogd", false}}));
    EXPECT_EQ(switches(), (Calls{{"launchctl", "load", "-w", "/System/Library/LaunchDaemons/com.apple.awdd.plist"},
                                 {"launchctl", "load", "-w", "/System/Library/LaunchDaemons/com.apple.syslogd.plist"}}));
}

TEST_F(SystemRestoreTest, NothingSwitchedOffChangesNothing) {
    // The first restore leaves nothing switched off, so the second must leave every entry and the
    // overrides unchanged.
    freshRestore().restore();
    const auto before = snapshot();
    // More than 40 entries shows the folders were really read, so an empty snapshot cannot pass
    // the comparison below.
    ASSERT_GT(before.size(), 40u);
    clearDeviceToolCalls(kDevice);
    freshRestore().restore();
    EXPECT_EQ(switches(), Calls{}) << "no load or unload";
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SystemRestoreTest, FileDaemonsComeBackToTheirFolder) {
    // At this version a daemon is switched by moving its file between the folder and its BAK
    // folder, with no launchctl call, as the final loop checks.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_9_0);
    const std::string enabled = "/System/Library/LaunchDaemons/com.apple.gamed.plist";
    const std::string disabled = "/System/Library/LaunchDaemonsBAK/com.apple.gamed.plist";
    // create_directories answers false for a folder that already exists, so that case passes
    // through is_directory.
    ASSERT_TRUE(std::filesystem::create_directories("/System/Library/LaunchDaemonsBAK") ||
                std::filesystem::is_directory("/System/Library/LaunchDaemonsBAK"));
    ASSERT_EQ(rename(enabled.c_str(), disabled.c_str()), 0);
    // Mode 0600 shows that the restore sets the file back to 0644 and does not only move it.
    ASSERT_EQ(chmod(disabled.c_str(), 0600), 0);
    freshRestore().restore();
    struct stat st {};
    ASSERT_EQ(lstat(enabled.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_NE(lstat(disabled.c_str(), &st), 0);
    for (const auto& call : readDeviceToolCalls(kDevice)) EXPECT_NE(call.front(), "launchctl");
}

TEST_F(SystemRestoreTest, BothCollaboratorsAreRequired) {
    auto workspace = std::make_shared<SWPackageWorkspace>(std::make_shared<SWAppList>());
    // The constructor throws when either shared pointer is null.
    EXPECT_THROW(SWSystemRestore(nullptr, std::make_shared<SWDaemonList>()), NSException);
    EXPECT_THROW(SWSystemRestore(workspace, nullptr), NSException);
}

}  // namespace
