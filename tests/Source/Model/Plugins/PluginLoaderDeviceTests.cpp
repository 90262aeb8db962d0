// The plug-in table, the stored choices under "plugins" in root's standard
// defaults and the tweak libraries in the device's add-on folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "Foundation/NSException.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/Plugins/SWPluginLoader.h"
#include "TestSupport.h"

namespace {

// The add-on folder where a plug-in's library is looked for by its file name.
const std::string kAddons = "/Library/MobileSubstrate/DynamicLibraries";

// Each test starts and ends with nothing stored under "plugins"; TearDown removes the planted
// libraries, trying rmdir and unlink on Flipswitch's name since a test makes a folder there.
class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        defaults().removeObjectForKey(kSWPluginsDefaultsKey);
    }
    void TearDown() override {
        defaults().removeObjectForKey(kSWPluginsDefaultsKey);
        unlink((kAddons + "/Activator.dylib").c_str());
        rmdir((kAddons + "/Flipswitch.dylib").c_str());
        unlink((kAddons + "/Flipswitch.dylib").c_str());
    }
    // The same standard defaults the loader reads from and writes to.
    static NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }
};

TEST_F(PluginLoaderTest, TheTableOfTwoPlugins) {
    SWPluginLoader loader;
    auto plugins = loader.plugins();
    ASSERT_EQ(plugins.size(), 2u);
    struct Row {
        const char* identifier;
        const char* title;
        const char* dependency;
    };
    for (const Row& row : {Row{SWPluginIdentifierActivator, "Activator", "libactivator"},
                           Row{SWPluginIdentifierFlipswitch, "Flipswitch", "com.a3tweaks.flipswitch"}}) {
        SCOPED_TRACE(row.identifier);
        auto plugin = loader.pluginWithIdentifier(row.identifier);
        // A known identifier gives the same plug-in object as the table does.
        ASSERT_TRUE(plugin);
        EXPECT_EQ(plugins.at(row.identifier), plugin);
        EXPECT_EQ(plugin->identifier(), row.identifier);
        EXPECT_EQ(plugin->title(), row.title);
        EXPECT_EQ(plugin->dependency(), row.dependency);
        EXPECT_TRUE(plugin->requiresRespring());
        // No library is in the add-on folder here, so neither plug-in is available.
        EXPECT_FALSE(plugin->available());
    }
    // The identifiers are the keys of the stored choices, so they are pinned.
    EXPECT_EQ(std::string(SWPluginIdentifierActivator), "com.tarnwick.sweepora.activator");
    EXPECT_EQ(std::string(SWPluginIdentifierFlipswitch), "com.tarnwick.sweepora.flipswitch");
    EXPECT_EQ(loader.pluginWithIdentifier("com.example.other"), nullptr);
    EXPECT_FALSE(loader.shouldPluginBeLoaded("com.example.other"));

    // Sorted by title without regard to case.
    loader.pluginWithIdentifier(SWPluginIdentifierActivator)->setTitle("zebra");
    // "Zany" sorts before "zebra" once case is set aside, so Flipswitch comes first.
    loader.pluginWithIdentifier(SWPluginIdentifierFlipswitch)->setTitle("Zany");
    auto all = loader.allPlugins();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->identifier(), SWPluginIdentifierFlipswitch);
    EXPECT_EQ(all[1]->identifier(), SWPluginIdentifierActivator);

    // A plug-in is made with all three names.
    EXPECT_THROW(SWPlugin("", "dep", "Lib.dylib", true), NSException);
    EXPECT_THROW(SWPlugin("id", "", "Lib.dylib", true), NSException);
    // The message names all three required parameters, whichever one is empty.
    try {
        SWPlugin("id", "dep", "", false);
        FAIL();
    } catch (const NSException& e) {
        EXPECT_STREQ(e.what(), "Invalid parameter not satisfying: identifier && dependency && dependencyDylibName");
    }
    SWPlugin made("id", "dep", "Lib.dylib", false);
    // Without a title, the identifier is used.
    EXPECT_EQ(made.title(), "id");
}

// What is stored under "plugins" before loading: each plug-in's flag after
// loading and what stays stored.
TEST_F(PluginLoaderTest, TheStoredChoices) {
    const std::string a = SWPluginIdentifierActivator, f = SWPluginIdentifierFlipswitch;
    // A stored value (none for no key), the flags expected after loading, and what should stay
    // stored (none for the key being removed).
    struct Case {
        const char* name;
        std::optional<PlistValue> stored;
        bool activator, flipswitch;
        std::optional<PlistValue> after;
    };
    // Unknown identifiers are dropped from what is stored, and the key goes when only unknown ones
    // were there, while a stored empty dictionary or a value that is no dictionary stays as it
    // was.
    const Case cases[] = {
        {"nothing stored", std::nullopt, false, false, std::nullopt},
        {"an empty dictionary", PlistValue(PlistValue::Dictionary{}), false, false, PlistValue(PlistValue::Dictionary{})},
        {"one known, one unknown", PlistValue(PlistValue::Dictionary{{a, true}, {"com.example.gone", true}}), true, false,
         PlistValue(PlistValue::Dictionary{{a, true}})},
        {"only unknown ones", PlistValue(PlistValue::Dictionary{{"com.example.gone", true}}), false, false,
         std::nullopt},
        {"numbers and texts", PlistValue(PlistValue::Dictionary{{a, int64_t{1}}, {f, "YES"}}), true, true,
         PlistValue(PlistValue::Dictionary{{a, int64_t{1}}, {f, "YES"}})},
        {"explicitly off", PlistValue(PlistValue::Dictionary{{a, false}, {f, "no"}}), false, false,
         PlistValue(PlistValue::Dictionary{{a, false}, {f, "no"}})},
        {"a value that is no flag", PlistValue(PlistValue::Dictionary{{a, PlistValue::Array{true}}, {f, true}}), false,
         true, PlistValue(PlistValue::Dictionary{{a, PlistValue::Array{true}}, {f, true}})},
        {"no dictionary at all", PlistValue("on"), false, false, PlistValue("on")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            defaults().setObject(*c.stored, kSWPluginsDefaultsKey);
        } else {
            defaults().removeObjectForKey(kSWPluginsDefaultsKey);
        }
        SWPluginLoader loader;
        // Enabled beforehand, so that loading must set both.
        for (auto& [identifier, plugin] : loader.plugins()) plugin->setEnabled(true);
        loader.loadDefaults();
        EXPECT_EQ(loader.pluginWithIdentifier(a)->enabled(), c.activator);
        EXPECT_EQ(loader.pluginWithIdentifier(f)->enabled(), c.flipswitch);
        // Loading itself rewrites what is stored, as the "after" column shows.
        EXPECT_EQ(defaults().objectForKey(kSWPluginsDefaultsKey), c.after);
        // Without the tweaks nothing is loaded, whatever the flags.
        EXPECT_TRUE(loader.pluginIdentifiersToLoadIntoSpringBoard().empty());
    }

    // Writing keeps the entries of others and turns every flag into a boolean.
    defaults().setObject(PlistValue(PlistValue::Dictionary{{a, "YES"}, {"com.example.gone", int64_t{7}}}),
                         kSWPluginsDefaultsKey);
    SWPluginLoader loader;
    loader.pluginWithIdentifier(a)->setEnabled(false);
    loader.pluginWithIdentifier(f)->setEnabled(true);
    // The unknown entry keeps its number, while Activator's "YES" becomes false and Flipswitch
    // gets a new entry.
    loader.writeDefaults();
    EXPECT_EQ(defaults().objectForKey(kSWPluginsDefaultsKey),
              PlistValue(PlistValue::Dictionary{{a, false}, {f, true}, {"com.example.gone", int64_t{7}}}));
}

TEST_F(PluginLoaderTest, RegisteredChoicesReachTheFileAndOnlyInstalledTweaksLoad) {
    // Activator's library is installed; Flipswitch's name is taken by a folder,
    // which is no library.
    SWTest::writeFile(kAddons + "/Activator.dylib", "lib");
    // A folder with the library's name, so the name is taken but there is no library.
    ASSERT_EQ(mkdir((kAddons + "/Flipswitch.dylib").c_str(), 0755), 0);
    defaults().setObject(PlistValue(PlistValue::Dictionary{{SWPluginIdentifierFlipswitch, true}}),
                         kSWPluginsDefaultsKey);

    // Shared, since the sync registration takes the loader as a shared pointer.
    auto loader = std::make_shared<SWPluginLoader>();
    auto activator = loader->pluginWithIdentifier(SWPluginIdentifierActivator);
    auto flipswitch = loader->pluginWithIdentifier(SWPluginIdentifierFlipswitch);
    EXPECT_TRUE(activator->available());
    EXPECT_EQ(activator->dependencyDylibPath(), kAddons + "/Activator.dylib");
    EXPECT_FALSE(flipswitch->available());
    // A folder at the library's name gives no path, and so no availability.
    EXPECT_EQ(flipswitch->dependencyDylibPath(), std::nullopt);

    // Registration reads the stored choices: Flipswitch is on, and Activator, having no entry, is
    // off.
    NSUserDefaults_SWUserDefaultsSync::registerObject(defaults(), loader);
    EXPECT_FALSE(activator->enabled());
    EXPECT_TRUE(flipswitch->enabled());
    // Enabled but not installed: never loaded.
    EXPECT_FALSE(loader->shouldPluginBeLoaded(SWPluginIdentifierFlipswitch));
    EXPECT_TRUE(loader->pluginIdentifiersToLoadIntoSpringBoard().empty());

    // Changes on the registered loader reach the defaults, as the file read at the end shows.
    activator->setEnabled(true);
    EXPECT_TRUE(loader->shouldPluginBeLoaded(SWPluginIdentifierActivator));
    EXPECT_EQ(loader->pluginIdentifiersToLoadIntoSpringBoard(),
              std::vector<std::string>{SWPluginIdentifierActivator});
    // Only plug-ins that need the home screen restarted are listed for it.
    activator->setRequiresRespring(false);
    EXPECT_TRUE(loader->shouldPluginBeLoaded(SWPluginIdentifierActivator));
    EXPECT_TRUE(loader->pluginIdentifiersToLoadIntoSpringBoard().empty());

    // The file itself is read after synchronize, so the choices must have reached the disk.
    ASSERT_TRUE(defaults().synchronize());
    auto file = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->objectForKey(kSWPluginsDefaultsKey));
    // Both flags are stored as true: what is written follows only the enabled flags, whatever is
    // installed or needs a respring.
    EXPECT_EQ(*file->objectForKey(kSWPluginsDefaultsKey),
              PlistValue(PlistValue::Dictionary{{SWPluginIdentifierActivator, true},
                                                {SWPluginIdentifierFlipswitch, true}}));
}

}  // namespace
