// One application made from its info record, and the container folders of
// each system generation. Nothing here touches the device.
#include <gtest/gtest.h>

#include "Foundation/NSFoundationVersion.h"
#include "Model/SWApp.h"
#include "Model/SWAppList.h"

namespace {

// A complete, valid user record in the iOS 8 and later layout. Each test removes or changes keys
// from it.
PlistValue::Dictionary userRecord() {
    return {
        {"CFBundleIdentifier", "com.example.app"},
        {"CFBundleExecutable", "App"},
        {"Path", "/var/containers/Bundle/Application/B/App.app"},
        {"BundleContainer", "/var/containers/Bundle/Application/B"},
        {"Container", "/var/mobile/Containers/Data/Application/D"},
        {"CFBundleDisplayName", "My App"},
        {"GroupDataContainers", PlistValue::Dictionary{{"group.a", "/var/mobile/Containers/Shared/AppGroup/G"}}},
        {"PluginDataContainers", PlistValue::Dictionary{{"com.example.app.share", "/var/mobile/Containers/Data/PluginKitPlugin/P"}}},
    };
}

// Every field is copied from its key. The icon state starts as unknown.
TEST(SWApp, TakesItsFieldsFromTheRecord) {
    auto app = SWApp::initWithType(SWAppTypeUser, userRecord());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->identifier(), "com.example.app");
    EXPECT_EQ(app->executableFileName(), "App");
    EXPECT_EQ(app->bundlePath(), "/var/containers/Bundle/Application/B/App.app");
    EXPECT_EQ(app->bundleContainer(), "/var/containers/Bundle/Application/B");
    EXPECT_EQ(app->dataContainer(), "/var/mobile/Containers/Data/Application/D");
    EXPECT_EQ(app->displayName(), "My App");
    EXPECT_EQ(app->type(), SWAppTypeUser);
    EXPECT_EQ(app->groupDataContainers()->at("group.a"), "/var/mobile/Containers/Shared/AppGroup/G");
    EXPECT_EQ(app->pluginDataContainers()->at("com.example.app.share"), "/var/mobile/Containers/Data/PluginKitPlugin/P");
    EXPECT_EQ(app->iconState(), SWAppIconStateUnknown);

    // A system record with only identifier, executable and path. It yields no container of any
    // kind, and its display name falls back to "Maps".
    auto system = SWApp::initWithType(SWAppTypeSystem, {{"CFBundleIdentifier", "com.apple.Maps"},
                                                        {"CFBundleExecutable", "Maps"},
                                                        {"Path", "/Applications/Maps.app"}});
    ASSERT_TRUE(system);
    EXPECT_FALSE(system->bundleContainer());
    EXPECT_FALSE(system->dataContainer());
    EXPECT_FALSE(system->groupDataContainers());
    EXPECT_EQ(system->displayName(), "Maps");
}

// Each case starts from the full record, removes keys, then overwrites others. Any one of these
// faults must make initWithType return nullptr.
TEST(SWApp, UnusableRecordsGiveNoApplication) {
    struct Case {
        const char* what;
        SWAppType type;
        std::vector<std::string> remove;
        PlistValue::Dictionary change;
    };
    // "//./" must count as root, just like "/". A data container ending in ".." is refused because
    // it climbs out of the applications folder.
    const Case cases[] = {
        {"no identifier", SWAppTypeUser, {"CFBundleIdentifier"}, {}},
        {"no executable", SWAppTypeSystem, {"CFBundleExecutable"}, {}},
        {"no path", SWAppTypeSystem, {"Path"}, {}},
        {"path not a string", SWAppTypeSystem, {}, {{"Path", 7}}},
        {"user without data container", SWAppTypeUser, {"Container"}, {}},
        // Paths that drive deletions as root.
        {"relative path", SWAppTypeSystem, {}, {{"Path", "Applications/App.app"}}},
        {"path climbing out", SWAppTypeUser, {}, {{"Path", "/var/containers/Bundle/Application/B/../../../.."}}},
        {"root as path", SWAppTypeSystem, {}, {{"Path", "/"}}},
        {"root as data container", SWAppTypeUser, {}, {{"Container", "/"}}},
        {"root spelled oddly", SWAppTypeUser, {}, {{"Container", "//./"}}},
        {"data container climbing out", SWAppTypeUser, {}, {{"Container", "/var/mobile/Containers/Data/Application/.."}}},
        {"relative data container", SWAppTypeUser, {}, {{"Container", "var/mobile"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = userRecord();
        for (const auto& key : c.remove) record.erase(key);
        for (const auto& [key, value] : c.change) record[key] = value;
        EXPECT_EQ(SWApp::initWithType(c.type, record), nullptr);
    }
}

// A bad or missing container of another kind is dropped, while the application itself is kept.
TEST(SWApp, UnusableContainersOfOtherKindsAreDropped) {
    auto record = userRecord();
    record.erase("BundleContainer");
    auto app = SWApp::initWithType(SWAppTypeUser, record);
    ASSERT_TRUE(app);
    // A user application without a bundle container keeps bundle and data
    // in one folder, as below iOS 8.
    EXPECT_EQ(app->bundleContainer(), app->dataContainer());

    // The bundle container climbing out falls back to the data container. Of the groups, only
    // "group.good" survives: root, a path climbing out, a relative path and a number are all
    // dropped.
    record["BundleContainer"] = "/var/containers/../..";
    record["GroupDataContainers"] = PlistValue::Dictionary{
        {"group.good", "/var/mobile/Containers/Shared/AppGroup/G"}, {"group.root", "/"},
        {"group.up", "/var/mobile/../../etc"}, {"group.relative", "etc"}, {"group.number", 3}};
    app = SWApp::initWithType(SWAppTypeUser, record);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleContainer(), app->dataContainer());
    EXPECT_EQ(*app->groupDataContainers(),
              (std::map<std::string, std::string>{{"group.good", "/var/mobile/Containers/Shared/AppGroup/G"}}));

    // A system application whose container is root is kept, but without a data container.
    auto system = SWApp::initWithType(SWAppTypeSystem, {{"CFBundleIdentifier", "com.apple.x"},
                                                        {"CFBundleExecutable", "X"},
                                                        {"Path", "/Applications/X.app"},
                                                        {"Container", "/"}});
    ASSERT_TRUE(system);
    EXPECT_FALSE(system->dataContainer());
}

// A name made only of whitespace, or an empty one, counts as absent, and the fallback moves on to
// the next source. A name with content keeps its padding untouched, as " Padded " shows.
TEST(SWApp, DisplayNameFallsBackToBundleNameThenFolder) {
    struct Case {
        std::optional<std::string> displayName;
        std::optional<std::string> bundleName;
        const char* expected;
    };
    const Case cases[] = {
        {"Shown", "Bundle", "Shown"},
        {"   ", "Bundle", "Bundle"},
        {" \n\t", std::nullopt, "App"},
        {std::nullopt, " ", "App"},
        {"", "", "App"},
        {std::nullopt, std::nullopt, "App"},
        {" Padded ", std::nullopt, " Padded "},
    };
    for (const auto& c : cases) {
        auto record = userRecord();
        record.erase("CFBundleDisplayName");
        if (c.displayName) record["CFBundleDisplayName"] = *c.displayName;
        if (c.bundleName) record["CFBundleName"] = *c.bundleName;
        auto app = SWApp::initWithType(SWAppTypeUser, record);
        ASSERT_TRUE(app);
        EXPECT_EQ(app->displayName(), c.expected);
    }
}

// Each folder function is checked at several forced Foundation version numbers. Each row gives its
// expected folder for the below-8, from-8 and from-9.2 layouts, with nullopt where no such folder
// exists.
TEST(SWAppList, ContainerFoldersFollowTheSystemGeneration) {
    using Dir = std::optional<std::string> (*)();
    struct Row {
        const char* name;
        Dir dir;
        std::optional<std::string> below8, from8, from92;
    };
    const Row rows[] = {
        {"userAppBundleContainerDir", &SWAppList::userAppBundleContainerDir, "/var/mobile/Applications",
         "/var/mobile/Containers/Bundle/Application", "/var/containers/Bundle/Application"},
        {"userAppDataContainerDir", &SWAppList::userAppDataContainerDir, "/var/mobile/Applications",
         "/var/mobile/Containers/Data/Application", "/var/mobile/Containers/Data/Application"},
        {"systemAppBundleContainerDir", &SWAppList::systemAppBundleContainerDir, "/Applications", "/Applications",
         "/Applications"},
        {"systemAppDataContainerDir", &SWAppList::systemAppDataContainerDir, std::nullopt, std::nullopt,
         "/var/containers/Data/System"},
        {"userGroupDataContainerDir", &SWAppList::userGroupDataContainerDir, std::nullopt,
         "/var/mobile/Containers/Shared/AppGroup", "/var/mobile/Containers/Shared/AppGroup"},
        {"systemGroupDataContainerDir", &SWAppList::systemGroupDataContainerDir, std::nullopt, std::nullopt,
         "/var/containers/Shared/SystemGroup"},
        {"pluginDataContainerDir", &SWAppList::pluginDataContainerDir, std::nullopt,
         "/var/mobile/Containers/Data/PluginKitPlugin", "/var/mobile/Containers/Data/PluginKitPlugin"},
    };
    // Each number is paired with the column it must select. For example, 1047.25 still gives the
    // below-8 folders, 1241.14 the from-8 ones, and 1242.12 the from-9.2 ones.
    const std::pair<double, int> versions[] = {{751.32, 0}, {1047.25, 0}, {1140.11, 1}, {1241.14, 1}, {1242.12, 2},
                                               {1665.15, 2}};
    for (const auto& [version, column] : versions) {
        // The version is forced before each row's function pointer is called, so every function is
        // evaluated under that number.
        SWSetFoundationVersionNumberForTesting(version);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(version));
            EXPECT_EQ(row.dir(), column == 0 ? row.below8 : column == 1 ? row.from8 : row.from92);
        }
    }
    SWSetFoundationVersionNumberForTesting(-1);
}

}  // namespace
