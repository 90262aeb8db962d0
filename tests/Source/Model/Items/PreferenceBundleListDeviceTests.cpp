// Preference bundles inside a device made with --tweaks (iOS 13): entries
// in the three property-list forms, disabled ones and twins, a damaged one
// and one without label, two entries of one settings bundle meant for
// different systems, and the icons they name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "DeviceAssets.h"
#include "DeviceImage.h"
#include "DeviceTweaks.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Togglable/SWPreferenceBundleList.h"
#include "TestSupport.h"

namespace {

using namespace DeviceTweaks;
using Array = PlistValue::Array;

// Rooted at "/", so files written through it land at the same absolute paths that the list,
// NSFileManager and unlink use in these tests.
const DeviceImage kDevice("/");
// The folder of entries the list scans; the expected stderr report and the renamed .plist and
// .disabled files are all looked for here.
const std::string kFolder = kPreferenceLoaderFolder;

// dynamic_pointer_cast gives null when the item found is not an SWPreferenceBundleGroup, so an
// item of the wrong kind reads the same as a missing group.
std::shared_ptr<SWPreferenceBundleGroup> group(SWPreferenceBundleList& list, const std::string& identifier) {
    return std::dynamic_pointer_cast<SWPreferenceBundleGroup>(list.itemWithIdentifier(identifier));
}

// Two steps: the group is keyed by settings bundle and the bundle inside it by entry name, so
// ("SharedNew", "SharedOld") reaches the older entry through the newer one's group; a miss at
// either step gives null.
std::shared_ptr<SWPreferenceBundle> member(SWPreferenceBundleList& list, const std::string& groupIdentifier,
                                           const std::string& identifier) {
    auto found = group(list, groupIdentifier);
    return found ? std::dynamic_pointer_cast<SWPreferenceBundle>(found->itemWithIdentifier(identifier)) : nullptr;
}

// A bundle made from an entry written for the test alone.
std::shared_ptr<SWPreferenceBundle> bundleFor(const PreferenceEntry& entry) {
    // An empty path marks a failed write; EXPECT_FALSE lets the test go on, and it then fails
    // later at its own null check.
    std::string path = addPreferenceEntry(kDevice, entry);
    EXPECT_FALSE(path.empty());
    auto bundle = SWPreferenceBundle::initWithIdentifier(entry.name, path);
    // Both names are removed once the bundle is made, so the entry never shows up in a later list
    // scan and the next call with the same name starts from nothing; the bundle keeps what it
    // read.
    std::string base = kFolder + "/" + entry.name;
    unlink((base + ".plist").c_str());
    unlink((base + ".disabled").c_str());
    return bundle;
}

// No bundle and no icon both give nullopt, so callers compare plain paths; a URL of another scheme
// fails the check, but its path is still returned.
std::optional<std::string> iconPath(const std::shared_ptr<SWPreferenceBundle>& bundle) {
    auto url = bundle ? bundle->iconURL() : std::nullopt;
    if (!url) return std::nullopt;
    EXPECT_EQ(url->scheme(), "file");
    return url->path();
}

TEST(PreferenceBundleList, GroupsBySettingsBundleInTheThreeForms) {
    SWPreferenceBundleList list;
    ::testing::internal::CaptureStderr();
    std::set<std::string> groups;
    // The damaged entry's report is expected in what stderr received after the list was made, so
    // the entries are read during this first protectedItems call.
    for (const auto& [key, item] : list.protectedItems()) groups.insert(key);
    std::string report = ::testing::internal::GetCapturedStderr();
    // No label, a damaged list: not listed; the damaged one is reported.
    EXPECT_EQ(groups, (std::set<std::string>{"BinaryTweak", "ClassicTweak", "ExampleTweak", "Nested/NestedTweak",
                                             "SharedNew", "TwinTweak"}));
    // The report must name the damaged file and the line of the parse error; the whole stream is
    // printed on failure.
    EXPECT_NE(report.find(kFolder + "/Damaged.plist: line 4: missing ';'"), std::string::npos) << report;

    // One row per entry: the group key, the bundle's own key, the title shared by bundle and
    // group, and the state that follows from which file name is on disk.
    struct Expected {
        std::string group, identifier, title;
        bool enabled;
    };
    // BinaryTweak is the one entry stored as .disabled, hence false; SharedNew and SharedOld sit
    // in the same group and both carry the title "Shared".
    for (const Expected& e : {Expected{"ExampleTweak", "ExampleTweak", "Example Tweak", true},      // XML
                              Expected{"ClassicTweak", "ClassicTweak", "Classic Tweak", true},      // text
                              Expected{"BinaryTweak", "BinaryTweak", "Binary Tweak", false},        // binary
                              Expected{"Nested/NestedTweak", "Nested/NestedTweak", "Nested Tweak", true},
                              Expected{"SharedNew", "SharedNew", "Shared", true},
                              Expected{"SharedNew", "SharedOld", "Shared", true},
                              Expected{"TwinTweak", "TwinTweak", "Twin Tweak", true}}) {
        SCOPED_TRACE(e.identifier);
        auto bundle = member(list, e.group, e.identifier);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->title(), e.title);
        EXPECT_EQ(bundle->currentEnabledState(), e.enabled);
        // The group's title is checked against each member's title.
        EXPECT_EQ(group(list, e.group)->title(), e.title);
    }
    // Two entries of one settings bundle are one switch; "x.plist" and
    // "x.disabled" are one bundle.
    EXPECT_EQ(group(list, "SharedNew")->protectedItems().count(), 2u);
    // TwinTweak has both a .plist and a .disabled file, yet only one bundle is counted.
    EXPECT_EQ(group(list, "TwinTweak")->protectedItems().count(), 1u);
}

TEST(PreferenceBundleList, ADisabledEntryIsEnabledByRenamingIt) {
    SWPreferenceBundleList list;
    auto binary = group(list, "BinaryTweak");
    ASSERT_TRUE(binary);
    // enabledState is the wish, not the disk; it starts false because the entry is stored as
    // .disabled.
    EXPECT_FALSE(binary->enabledState());
    binary->setEnabledState(true);
    // Applying through the list carries out the group's change; setEnabledState alone renames
    // nothing.
    EXPECT_TRUE(list.applyChanges());
    EXPECT_TRUE(NSFileManager::fileExistsAtPath(kFolder + "/BinaryTweak.plist"));
    EXPECT_FALSE(NSFileManager::fileExistsAtPath(kFolder + "/BinaryTweak.disabled"));
    // Disabling again restores the .disabled file the first test expects, since every test shares
    // the device.
    binary->setEnabledState(false);
    EXPECT_TRUE(binary->applyChanges());
    EXPECT_TRUE(NSFileManager::fileExistsAtPath(kFolder + "/BinaryTweak.disabled"));

    // Switching a group switches every entry in it.
    auto shared = group(list, "SharedNew");
    shared->setEnabledState(false);
    EXPECT_TRUE(shared->applyChanges());
    // Both entries of the group are renamed, not only the one whose name is the group's key.
    EXPECT_TRUE(NSFileManager::fileExistsAtPath(kFolder + "/SharedNew.disabled"));
    EXPECT_TRUE(NSFileManager::fileExistsAtPath(kFolder + "/SharedOld.disabled"));
    EXPECT_FALSE(shared->currentEnabledState());
    // Switching back leaves SharedNew enabled, as the other tests expect.
    shared->setEnabledState(true);
    EXPECT_TRUE(shared->applyChanges());
    EXPECT_TRUE(shared->currentEnabledState());
}

TEST(PreferenceBundleList, EntriesWithoutLabelAreSkipped) {
    // Each text is written as the entry file; an empty text selects the one case written with
    // writePlist, whose label is the number 5.
    const std::pair<const char*, std::string> cases[] = {
        {"no entry", "{ label = Outside; }"},
        {"entry not a dictionary", "{ entry = (label, Tweak); }"},
        {"no label", "{ entry = { bundle = Prefs; }; }"},
        {"label not a text", "{ entry = { label = (Tweak); }; }"},
        {"label a number", ""},
        {"damaged", "{ entry = { label = Tweak; }"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::string path = kFolder + "/Case.plist";
        if (text.empty()) {
            ASSERT_TRUE(kDevice.writePlist(path, PlistValue::Dictionary{{"entry", PlistValue::Dictionary{{"label", 5}}}}));
        } else {
            ASSERT_TRUE(kDevice.writeFile(path, text));
        }
        ::testing::internal::CaptureStderr();
        // Every case must give no bundle; stderr is captured and dropped so the damaged case's
        // report stays out of the output.
        EXPECT_FALSE(SWPreferenceBundle::initWithIdentifier("Case", path));
        ::testing::internal::GetCapturedStderr();
        // Removing the file keeps one case from leaking into the next one and into any later list
        // scan.
        unlink(path.c_str());
    }
    // The same name with a text label does give a bundle, so the refusals above come from the
    // contents, not from the name or the folder.
    EXPECT_TRUE(bundleFor({.name = "Case", .form = PlistForm::Text, .label = "Tweak"}));
}

TEST(PreferenceBundleList, TheVersionTable) {
    struct Case {
        const char* name;
        std::optional<PlistValue> versions;
        std::vector<std::pair<double, bool>> meant;  // Foundation version, meant for it
    };
    // By the rows, the first element is an inclusive lower bound and the second an exclusive upper
    // bound: with 1140.1 and 1240.1, 1140.0 is out, 1140.1 and 1240.0 are in, and 1240.1 is out.
    // "1140.10" counts as 1140.1. A missing, non-array or empty value, or elements that are not
    // numbers, leave the entry meant for every version.
    const std::vector<Case> cases = {
        {"none", std::nullopt, {{0, true}, {1665.15, true}}},
        {"lower bound", Array{1140.1}, {{1140.0, false}, {1140.1, true}, {1665.15, true}}},
        {"both bounds", Array{1140.1, 1240.1}, {{1140.0, false}, {1140.1, true}, {1240.0, true}, {1240.1, false}}},
        {"both as texts", Array{"1140.10", "1240.10"}, {{1140.0, false}, {1140.1, true}, {1240.1, false}}},
        {"not an array", PlistValue("1140.10"), {{0, true}, {1665.15, true}}},
        {"empty array", Array{}, {{0, true}, {1665.15, true}}},
        {"not numbers", Array{PlistValue::Data{1}, PlistValue::Dictionary{}}, {{0, true}, {1665.15, true}}},
        {"upper bound only", Array{PlistValue::Array{}, 1140.1}, {{0, true}, {1140.0, true}, {1140.1, false}}},
    };
    for (const auto& c : cases) {
        for (const auto& [version, meant] : c.meant) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(version));
            // The version is set before the bundle is made, and each row gets a fresh binary
            // entry.
            SWSetFoundationVersionNumberForTesting(version);
            auto bundle = bundleFor({.name = "Versions", .form = PlistForm::Binary, .label = "Versions",
                                     .versions = c.versions});
            ASSERT_TRUE(bundle);
            EXPECT_EQ(bundle->isForCurrentiOSVersion(), meant);
        }
    }
    // Restores the device's iOS 13 value for the list below, whose expectations depend on it.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);

    // The device is on iOS 13: of the two shared entries the newer is meant.
    SWPreferenceBundleList list;
    // ClassicTweak is listed in the first test even though its entry is not meant for this
    // version.
    EXPECT_FALSE(member(list, "ClassicTweak", "ClassicTweak")->isForCurrentiOSVersion());
    EXPECT_FALSE(member(list, "SharedNew", "SharedOld")->isForCurrentiOSVersion());
    // Of the two shared entries the group picks the newer one; when no entry is meant for this
    // version, as with ClassicTweak, it gives null.
    EXPECT_EQ(group(list, "SharedNew")->bundleForCurrentiOSVersion(), member(list, "SharedNew", "SharedNew"));
    EXPECT_EQ(group(list, "ClassicTweak")->bundleForCurrentiOSVersion(), nullptr);
}

TEST(PreferenceBundleList, TheIconSearchOrder) {
    SWPreferenceBundleList list;
    // The user's and the system's preference bundle folders.
    const std::string bundles = kPreferenceBundlesFolder, system = kSystemPreferenceBundlesFolder;
    EXPECT_EQ(iconPath(member(list, "ExampleTweak", "ExampleTweak")),
              bundles + "/ExampleTweakPrefs.bundle/icon.png");
    EXPECT_EQ(iconPath(member(list, "ClassicTweak", "ClassicTweak")), bundles + "/ClassicPrefs.bundle/ClassicIcon.png");
    // Only "@2x", and only in the system's folder.
    EXPECT_EQ(group(list, "SharedNew")->iconURL()->path(), system + "/SharedPrefs.bundle/Shared@2x.png");
    // Beside the entry when there is no settings bundle.
    EXPECT_EQ(iconPath(member(list, "Nested/NestedTweak", "Nested/NestedTweak")), kFolder + "/Nested/NestedIcon.png");

    // The first folder wins, in the order name, "@2x", "@3x", then the
    // value as a path inside the bundle.
    ASSERT_TRUE(DeviceAssets::addImage(kDevice, bundles + "/Order.bundle/i@3x.png"));
    ASSERT_TRUE(DeviceAssets::addImage(kDevice, system + "/Order.bundle/i.png"));
    ASSERT_TRUE(DeviceAssets::addImage(kDevice, bundles + "/Order.bundle/Images/j.png"));
    // Each call writes a fresh entry named Order that points at settings bundle Order with the
    // given icon value; bundleFor removes it again, so the calls do not pile up.
    auto order = [&](const std::string& icon) {
        return iconPath(bundleFor({.name = "Order", .label = "Order", .bundle = "Order", .icon = icon}));
    };
    EXPECT_EQ(order("i.png"), bundles + "/Order.bundle/i@3x.png");
    // A value with a folder part is found as a path inside the bundle.
    EXPECT_EQ(order("Images/j.png"), bundles + "/Order.bundle/Images/j.png");
    // A name present in neither folder gives no icon.
    EXPECT_EQ(order("k.png"), std::nullopt);
    // An absolute value is taken as it is.
    EXPECT_EQ(order("/Library/Nowhere/icon.png"), "/Library/Nowhere/icon.png");
    // BinaryTweak's icon is expected from its own bundle in the user's folder.
    EXPECT_EQ(iconPath(member(list, "BinaryTweak", "BinaryTweak")), bundles + "/BinaryPrefs.bundle/Custom.png");

    // Nothing but image files, and nothing reached by climbing out.
    ASSERT_TRUE(DeviceAssets::addImage(kDevice, bundles + "/Other.bundle/secret.png"));
    // A plain text file inside the bundle, to be refused by its name.
    ASSERT_TRUE(kDevice.writeFile(bundles + "/Order.bundle/notes.txt", "text"));
    // Each value climbs with "..", is empty, or names a file without an image extension; every one
    // must give no icon.
    for (const char* icon : {"../Other.bundle/secret.png", "Images/../../Other.bundle/secret.png",
                             "/Library/PreferenceBundles/Order.bundle/../Other.bundle/secret.png", "notes.txt",
                             "/etc/passwd", "/private/var/mobile/Library/SMS/sms.db", ""}) {
        SCOPED_TRACE(icon);
        EXPECT_EQ(order(icon), std::nullopt);
    }
    // A settings bundle value that climbs out is refused as well, although Other.bundle does hold
    // secret.png.
    auto climbing = bundleFor({.name = "Order", .label = "Order", .bundle = "../Other", .icon = "secret.png"});
    EXPECT_EQ(iconPath(climbing), std::nullopt);
}

TEST(PreferenceBundleList, TheIconIsSearchedOnce) {
    auto bundle = bundleFor({.name = "Once", .label = "Once", .bundle = "OncePrefs", .icon = "late.png"});
    ASSERT_TRUE(bundle);
    // The first call finds nothing, since late.png is not there yet.
    EXPECT_EQ(bundle->iconURL(), std::nullopt);
    ASSERT_TRUE(DeviceAssets::addImage(kDevice, std::string(kPreferenceBundlesFolder) + "/OncePrefs.bundle/late.png"));
    // The image now exists, yet the answer stays nullopt: the search is made once and its result
    // is kept.
    EXPECT_EQ(bundle->iconURL(), std::nullopt);
    auto url = NSURL::URLWithString("file:///Library/set.png");
    // setIconURL replaces the kept result, even with a URL that no search would find.
    bundle->setIconURL(url);
    EXPECT_EQ(bundle->iconURL(), url);
}

TEST(PreferenceBundleList, TheWalkEntersNoLinkedFolder) {
    // A loop, and a way out to what the mobile user writes.
    ASSERT_TRUE(kDevice.makeLink(kFolder + "/Loop", "."));
    // Outside leads out of the folder to a place the walk must not reach.
    ASSERT_TRUE(kDevice.makeLink(kFolder + "/Outside", "/private/var/mobile/Library/Preferences"));
    // The name climbs out of the entry folder, so the Planted entry is written where Outside
    // points and can be reached from the folder only through that link.
    ASSERT_FALSE(addPreferenceEntry(kDevice, {.name = "../../../../private/var/mobile/Library/Preferences/Planted",
                                              .label = "Planted"})
                     .empty());
    SWPreferenceBundleList list;
    std::set<std::string> groups;
    for (const auto& [key, item] : list.protectedItems()) groups.insert(key);
    // Neither link is followed: nothing under Outside or Loop is listed, while the real
    // ExampleTweak is listed once.
    EXPECT_EQ(groups.count("Outside/Planted"), 0u);
    EXPECT_EQ(groups.count("Loop/ExampleTweak"), 0u);
    EXPECT_EQ(groups.count("ExampleTweak"), 1u);
    // The links are removed so later scans see the folder as before; the Planted entry stays
    // outside it.
    unlink((kFolder + "/Loop").c_str());
    unlink((kFolder + "/Outside").c_str());
}

}  // namespace
