// make-device's tweaks: add-ons and preference-bundle entries as the
// system finds them, read back inside a device made with --tweaks.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "CoreGraphics/CGImage.h"
#include "DeviceImage.h"
#include "DevicePackages.h"
#include "DeviceTweaks.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/PlistTextForm.h"
#include "TestSupport.h"

namespace {

using namespace DeviceTweaks;

const DeviceImage kDevice("/");

std::string entryPath(const std::string& name) { return std::string(kPreferenceLoaderFolder) + "/" + name; }

std::optional<std::string> labelOf(const std::string& path, std::string* error = nullptr) {
    auto list = PlistValue::readFile(path, error);
    if (!list) return std::nullopt;
    const PlistValue* entry = list->objectForKey("entry");
    return entry ? entry->stringForKey("label") : std::nullopt;
}

TEST(DeviceTweaks, TheTextFormReadsBackAsTexts) {
    PreferenceEntry entry{.name = "x", .label = "A \"quoted\"\nlabel", .bundle = "Prefs", .icon = "icon.png",
                          .versions = PlistValue::Array{"675.00", 1140.1}};
    std::string error;
    auto parsed = PlistTextForm::parse(textForm(entryPlist(entry)), error);
    ASSERT_TRUE(parsed) << error;
    const PlistValue* fields = parsed->objectForKey("entry");
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->stringForKey("label"), "A \"quoted\"\nlabel");
    EXPECT_EQ(fields->stringForKey("isController"), "1");  // the form has no numbers
    const PlistValue* filter = parsed->objectForKey("pl_filter");
    ASSERT_TRUE(filter && filter->objectForKey("CoreFoundationVersion"));
    EXPECT_EQ(*filter->objectForKey("CoreFoundationVersion"), (PlistValue::Array{"675.00", "1140.1"}));
}

TEST(DeviceTweaks, AddonFoldersOneLinkedOneUnderUsrLib) {
    struct stat st;
    ASSERT_EQ(lstat(kTweakInjectFolder, &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char resolved[PATH_MAX];
    ASSERT_TRUE(realpath(kTweakInjectFolder, resolved));
    EXPECT_STREQ(resolved, kSubstrateAddonFolder);

    for (const char* file : {"ExampleTweak.dylib", "ExampleTweak.plist", "BinaryTweak.disabled", "TwinTweak.dylib",
                             "TwinTweak.disabled", "PreferenceLoader.dylib", "NoFilterTweak.dylib"}) {
        EXPECT_EQ(lstat((std::string(kSubstrateAddonFolder) + "/" + file).c_str(), &st), 0) << file;
    }
    EXPECT_NE(lstat((std::string(kSubstrateAddonFolder) + "/NoFilterTweak.plist").c_str(), &st), 0);
    EXPECT_TRUE(PlistValue::readFile(std::string(kSubstrateAddonFolder) + "/ClassicTweak.plist"));  // text form

    // The image's own folder under usr/lib is a real, writable folder.
    std::string inject = std::string(kUsrLibTweakInjectFolder) + "/InjectTweak";
    ASSERT_EQ(lstat(kUsrLibTweakInjectFolder, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ASSERT_EQ(::rename((inject + ".dylib").c_str(), (inject + ".disabled").c_str()), 0);
    ASSERT_EQ(::rename((inject + ".disabled").c_str(), (inject + ".dylib").c_str()), 0);
}

TEST(DeviceTweaks, PreferenceEntriesInTheThreeForms) {
    struct Case {
        const char* file;
        std::optional<std::string> label;
    };
    const std::vector<Case> cases = {
        {"ExampleTweak.plist", "Example Tweak"},      // XML
        {"ClassicTweak.plist", "Classic Tweak"},      // text
        {"BinaryTweak.disabled", "Binary Tweak"},     // binary
        {"Nested/NestedTweak.plist", "Nested Tweak"}, // text, in a folder
        {"TwinTweak.plist", "Twin Tweak"},
        {"TwinTweak.disabled", "Twin Tweak (old)"},
        {"NoLabel.plist", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(labelOf(entryPath(c.file)), c.label);
    }
    EXPECT_EQ(NSFileManager::contentsAtPath(entryPath("ClassicTweak.plist"))->substr(0, 1), "{");
    std::string error;
    EXPECT_EQ(labelOf(entryPath("Damaged.plist"), &error), std::nullopt);
    EXPECT_EQ(error, "line 4: missing ';'");

}

// The settings icons are images a settings list can show: 29 points square
// at the scale their names give, more than one colour. So are the images a
// package installs (its settings icon).
TEST(DeviceTweaks, SettingsIconsAreDrawnAtTheirScale) {
    DevicePackageSpec package{.identifier = "com.example.iconcheck",
                              .files = {"/Library/PreferenceBundles/IconCheck.bundle/icon@2x.png"}};
    std::string error;
    ASSERT_TRUE(DevicePackages(kDevice).install({package}, error)) << error;
    const struct {
        const char* path;
        size_t pixels;
    } cases[] = {
        {"/Library/PreferenceBundles/ExampleTweakPrefs.bundle/icon.png", 29},
        {"/Library/PreferenceBundles/ExampleTweakPrefs.bundle/icon@2x.png", 58},
        {"/Library/PreferenceBundles/ExampleTweakPrefs.bundle/icon@3x.png", 87},
        {"/Library/PreferenceBundles/BinaryPrefs.bundle/Custom.png", 29},
        {"/System/Library/PreferenceBundles/SharedPrefs.bundle/Shared@2x.png", 58},
        {"/Library/PreferenceLoader/Preferences/Nested/NestedIcon.png", 29},
        {"/Library/PreferenceBundles/IconCheck.bundle/icon@2x.png", 58},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto data = NSFileManager::contentsAtPath(c.path);
        ASSERT_TRUE(data);
        CGImageRef image = SWCGImageCreateWithData(*data);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.pixels);
        EXPECT_EQ(image->height(), c.pixels);
        cairo_surface_t* surface = image->surface();
        cairo_surface_flush(surface);
        const unsigned char* pixels = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::set<uint32_t> colours;
        for (size_t y = 0; y < c.pixels; ++y)
            for (size_t x = 0; x < c.pixels; ++x)
                colours.insert(*reinterpret_cast<const uint32_t*>(pixels + y * stride + x * 4));
        EXPECT_GT(colours.size(), 2u);
    }
}

}  // namespace
