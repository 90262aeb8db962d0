// The add-on list inside a device made with --tweaks: the add-on folders
// ("/Library/TweakInject" a link to the first, "/usr/lib/TweakInject" a
// folder of its own), libraries in both states, filter lists beside them,
// and PreferenceLoader under its own names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "DeviceImage.h"
#include "DeviceTweaks.h"
#include "Foundation/NSFileManager.h"
#include "Model/Items/Togglable/SWCSAddonList.h"
#include "TestSupport.h"

namespace {

using namespace DeviceTweaks;

// The device image is rooted at "/", because these tests run inside a device made with --tweaks.
// The add-on folders and PreferenceLoader already exist there before any test starts.
const DeviceImage kDevice("/");
// Every expected key below is built from these two folder names, so the assertions follow wherever
// DeviceTweaks places the folders.
const std::string kSubstrate = kSubstrateAddonFolder;
const std::string kInject = kUsrLibTweakInjectFolder;

// lstat, not stat, so a link counts as present even when its target is missing. The tests use it
// to see which of a library's two names is on disk after a rename.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Collects the identifiers of the list's members into a set, so comparisons do not depend on the
// order protectedItems gives.
std::set<std::string> keys(SWCSAddonList& list) {
    std::set<std::string> keys;
    for (const auto& [key, item] : list.protectedItems()) keys.insert(key);
    return keys;
}

TEST(AddonList, TheFoldersResolvedInTheirOrderEachOnce) {
    EXPECT_EQ(SWCSAddonList::addonsDirs(), (std::vector<std::string>{"/Library/MobileSubstrate/DynamicLibraries",
                                                                     "/Library/TweakInject", "/usr/lib/TweakInject"}));
    // "/Library/TweakInject" leads to the first folder: read once.
    EXPECT_EQ(SWCSAddonList::resolvedAddonsDirs(), (std::vector<std::string>{kSubstrate, kInject}));

    // A link first leads to the folder named later: the link's place in the
    // order counts, and the folder is not read a second time. A link that
    // the mobile user owns is not followed at all; a missing folder stays.
    SWTest::TemporaryDirectory dir;
    // The layout is a folder "real", a link to it owned by root, a link to it given to 501, and a
    // 501-owned link to a second folder "other".
    ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
    ASSERT_EQ(symlink("real", (dir / "root-link").c_str()), 0);
    ASSERT_EQ(symlink("real", (dir / "mobile-link").c_str()), 0);
    ASSERT_EQ(lchown((dir / "mobile-link").c_str(), 501, 501), 0);
    ASSERT_EQ(mkdir((dir / "other").c_str(), 0755), 0);
    ASSERT_EQ(symlink("other", (dir / "mobile-other").c_str()), 0);
    ASSERT_EQ(lchown((dir / "mobile-other").c_str(), 501, 501), 0);
    char resolved[PATH_MAX];
    // realpath is needed because a resolved folder comes back as its real path, while the missing
    // entry comes back as given. Trace: "missing" is kept once, and its repeat at the end is
    // dropped. "root-link" becomes base/real. "mobile-other" is skipped for its owner. "real" and
    // "mobile-link" would repeat base/real, so both are dropped.
    ASSERT_TRUE(realpath(dir.path().c_str(), resolved));
    std::string base = resolved;
    EXPECT_EQ(SWCSAddonList::resolveAddonsDirs({dir / "missing", dir / "root-link", dir / "mobile-other",
                                                dir / "real", dir / "mobile-link", dir / "missing"}),
              (std::vector<std::string>{dir / "missing", base + "/real"}));
}

// Each key is a library's path without extension. The .plist filter lists add no member, and
// TwinTweak, present as both .dylib and .disabled, gives one key.
TEST(AddonList, OneMemberPerLibraryFilterListsIgnored) {
    SWCSAddonList list;
    EXPECT_EQ(keys(list), (std::set<std::string>{kSubstrate + "/BinaryTweak", kSubstrate + "/ClassicTweak",
                                                 kSubstrate + "/ExampleTweak", kSubstrate + "/NoFilterTweak",
                                                 kSubstrate + "/PreferenceLoader", kSubstrate + "/TwinTweak",
                                                 kInject + "/InjectTweak", kInject + "/SleepyTweak"}));
    struct Expected {
        std::string key;
        bool enabled;
        std::string title;
    };
    // For every case, the state on disk and the wanted state start equal. The two paths are the
    // key plus ".dylib" and the key plus ".disabled".
    for (const Expected& e : {Expected{kSubstrate + "/ExampleTweak", true, "ExampleTweak"},
                              Expected{kSubstrate + "/BinaryTweak", false, "BinaryTweak"},
                              // Both names in one folder: one member, enabled.
                              Expected{kSubstrate + "/TwinTweak", true, "TwinTweak"},
                              Expected{kInject + "/SleepyTweak", false, "SleepyTweak"}}) {
        SCOPED_TRACE(e.key);
        auto item = std::dynamic_pointer_cast<SWCSAddon>(list.itemWithIdentifier(e.key));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->currentEnabledState(), e.enabled);
        EXPECT_EQ(item->enabledState(), e.enabled);
        EXPECT_EQ(item->title(), e.title);
        EXPECT_EQ(item->enabledPath(), e.key + ".dylib");
        EXPECT_EQ(item->disabledPath(), e.key + ".disabled");
    }
}

// iconURL asks the package again on each read instead of keeping the value from setPackage. An
// icon set on the add-on itself wins over the package's.
TEST(AddonList, TheIconComesFromThePackageUntilOneIsSet) {
    SWCSAddonList list;
    auto addon = std::dynamic_pointer_cast<SWCSAddon>(list.itemWithIdentifier(kSubstrate + "/ExampleTweak"));
    ASSERT_TRUE(addon);
    EXPECT_EQ(addon->iconURL(), std::nullopt);
    auto package = std::make_shared<SWPackage>("com.example.tweak");
    addon->setPackage(package);
    EXPECT_EQ(addon->iconURL(), std::nullopt);  // asked again on the next read
    package->setIconURL(NSURL::URLWithString("file:///Applications/Store.app/Icon.png"));
    EXPECT_EQ(addon->iconURL(), package->iconURL());
    auto own = NSURL::URLWithString("file:///Library/Icons/Example.png");
    addon->setIconURL(own);
    EXPECT_EQ(addon->iconURL(), own);
}

// Switching is applied once through the list and once through the item. Both renames leave the
// .plist filter list where it is.
TEST(AddonList, SwitchingRenamesTheLibraryOnly) {
    SWCSAddonList list;
    auto item = list.itemWithIdentifier(kInject + "/InjectTweak");
    ASSERT_TRUE(item);
    item->setEnabledState(false);
    EXPECT_TRUE(list.applyChanges());
    EXPECT_FALSE(exists(kInject + "/InjectTweak.dylib"));
    EXPECT_TRUE(exists(kInject + "/InjectTweak.disabled"));
    EXPECT_TRUE(exists(kInject + "/InjectTweak.plist"));
    item->setEnabledState(true);
    EXPECT_TRUE(item->applyChanges());
    EXPECT_TRUE(exists(kInject + "/InjectTweak.dylib"));
    EXPECT_FALSE(exists(kInject + "/InjectTweak.disabled"));
}

TEST(AddonList, PreferenceLoaderUnderItsOwnNames) {
    const std::string enabled = kSubstrate + "/PreferenceLoader.dylib";
    const std::string disabled = kSubstrate + "/PreferenceLoaderDisabled.disabled";
    const std::string otherDisabled = kSubstrate + "/PreferenceLoader.disabled";
    // Every name is removed before each case, so files from the previous case cannot decide the
    // next one; unlink on an absent name just fails quietly.
    auto clear = [&] {
        for (const auto& path : {enabled, disabled, otherDisabled}) unlink(path.c_str());
    };
    struct Case {
        const char* name;
        std::optional<PreferenceLoaderState> state;
        bool found;
        bool enabled;
    };
    // PreferenceLoader's disabled name is "PreferenceLoaderDisabled.disabled". Under
    // DisabledByExtension, the list finds no loader and no "/PreferenceLoader" key.
    const Case cases[] = {
        {"enabled", PreferenceLoaderState::Enabled, true, true},
        {"disabled", PreferenceLoaderState::Disabled, true, false},
        {"disabled by another tool", PreferenceLoaderState::DisabledByExtension, false, false},
        {"missing", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        if (c.state) {
            ASSERT_FALSE(addPreferenceLoader(kDevice, kSubstrate, *c.state).empty());
        }
        SWCSAddonList list;
        auto loader = list.preferenceLoader();
        std::set<std::string> all = keys(list);
        // In no case does the disabled file name become a member of its own.
        EXPECT_EQ(all.count(kSubstrate + "/PreferenceLoaderDisabled"), 0u);
        if (!c.found) {
            EXPECT_FALSE(loader);
            EXPECT_EQ(all.count(kSubstrate + "/PreferenceLoader"), 0u);
            continue;
        }
        ASSERT_TRUE(loader);
        EXPECT_EQ(list.itemWithIdentifier(kSubstrate + "/PreferenceLoader"), loader);
        EXPECT_EQ(loader->title(), "PreferenceLoader");
        EXPECT_EQ(loader->enabledPath(), enabled);
        EXPECT_EQ(loader->disabledPath(), disabled);
        EXPECT_EQ(loader->currentEnabledState(), c.enabled);
        // Switching renames between the two names.
        loader->setEnabledState(!c.enabled);
        EXPECT_TRUE(loader->applyChanges());
        EXPECT_EQ(exists(enabled), !c.enabled);
        EXPECT_EQ(exists(disabled), c.enabled);
    }
    // The device is left with PreferenceLoader enabled, as the tests above expect to find it.
    clear();
    addPreferenceLoader(kDevice, kSubstrate, PreferenceLoaderState::Enabled);
}

}  // namespace
