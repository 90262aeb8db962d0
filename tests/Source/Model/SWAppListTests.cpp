// The application catalogue over a device of the test's iOS version: below
// iOS 8 loaded from the installation cache and the application folders,
// from iOS 8 on through the application registry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "DeviceApps.h"
#include "DeviceImage.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "MobileContainerManager/MCMContainer.h"
#include "MobileCoreServices/LSApplicationWorkspace.h"
#include "Model/SWAppId.h"
#include "Model/SWAppList+SWAppListLoad.h"
#include "Model/SWAppList.h"
#include "AppFixtures.h"
#include "TestSupport.h"

namespace {

// A device image rooted at "/", so the suite installs its fixtures into the running system itself.
// SetUpTestSuite first asserts that the test runs inside the device.
const DeviceImage kDevice("/");
using Ids = std::vector<std::string>;

// Passed to DeviceApps so that the installed folders match the running system, with an empty
// string when no product version is known.
std::string iosVersion() { return SWSystemProductVersion().value_or(""); }
// True below the iOS 8 Foundation version. Throughout the suite it picks between the installation
// cache with the legacy applications folder and the container-manager folders.
bool legacyLayout() { return NSFoundationVersionNumber() < kSWFoundationVersion_iOS_8_0; }

// Only identifier, name and kind are set. Every other field keeps its default until the setup
// overrides it for one case, as with withIcon or withDataContainer.
DeviceAppSpec app(const char* identifier, const char* name, DeviceAppKind kind = DeviceAppKind::User) {
    DeviceAppSpec spec;
    spec.identifier = identifier;
    spec.name = name;
    spec.kind = kind;
    return spec;
}

// Keeps the order of the array, so comparing the result also checks the order in which
// appListWithTypeMask returned the applications.
Ids identifiers(const SWAppArray& apps) {
    Ids result;
    for (const auto& entry : apps) result.push_back(entry->identifier());
    return result;
}

// Installs one set of fixture applications for the whole suite and builds one shared SWAppList
// over them. Tests that need another ownership or framework state build their own lists instead.
class SWAppListOnDevice : public ::testing::Test {
protected:
    // Each spec below exercises one rule of the catalogue. The expected identifier lists in the
    // tests follow from which specs should be kept and which left out.
    static void SetUpTestSuite() {
        ASSERT_TRUE(SWTest::insideDevice());
        std::vector<DeviceAppSpec> specs;
        // Safari gets a display name and a data container. From iOS 8 on, the test expects that
        // container to come from the container manager.
        auto safari = app("com.apple.mobilesafari", "MobileSafari", DeviceAppKind::System);
        safari.displayName = "Safari";
        safari.withDataContainer = true;
        specs.push_back(safari);
        specs.push_back(app("com.apple.calculator", "Calculator", DeviceAppKind::System));
        // The tests expect WebSheet's icon state to end as invalid, while it still appears in the
        // system list.
        specs.push_back(app("com.apple.WebSheet", "WebSheet", DeviceAppKind::System));
        // Without icon files its icon state is expected to end as invalid, so the filter for
        // system applications with an icon drops it.
        auto hidden = app("com.example.hidden", "Hidden", DeviceAppKind::System);
        hidden.withIcon = false;
        specs.push_back(hidden);
        // Not in the installation cache, yet still expected among the system applications. Its
        // bundle is expected at "/Applications/zTool.app".
        auto tool = app("com.example.tool", "zTool", DeviceAppKind::System);
        tool.inInstallationCache = false;  // copied in by a package
        specs.push_back(tool);
        // Shares its identifier with the user twin below. The system list keeps this one, while
        // appWithIdentifier and the combined queries answer with the user one.
        auto systemTwin = app("com.example.twin", "TwinSystem", DeviceAppKind::System);
        systemTwin.displayName = "Twin System";
        specs.push_back(systemTwin);
        // A core-services application, which is expected to be absent from both lists.
        specs.push_back(app("com.apple.springboard", "SpringBoard", DeviceAppKind::CoreServices));

        // alpha shares a group with Beta and carries a plugin extension. Its Info.plist is written
        // as XML, not in the default format.
        auto alpha = app("com.example.alpha", "alpha");
        alpha.groups = {"group.com.example.shared"};
        alpha.extensions = {{"com.example.alpha.share", "Share"}};
        alpha.infoFormat = PlistValue::Format::XML;
        specs.push_back(alpha);
        auto beta = app("com.example.Beta", "Beta");
        beta.groups = {"group.com.example.shared"};
        specs.push_back(beta);
        auto userTwin = app("com.example.twin", "TwinUser");
        userTwin.displayName = "Twin User";
        specs.push_back(userTwin);
        specs.push_back(app("com.apple.podcasts", "Podcasts"));
        // A display name and a bundle name made only of whitespace. displayName is expected to
        // fall back to "Blank".
        auto blank = app("com.example.blank", "Blank");
        blank.displayName = "   ";
        blank.extraInfo = {{"CFBundleName", " \n"}};
        specs.push_back(blank);
        // Without its executable the bundle is expected to be left out.
        auto noExecutable = app("com.example.noexec", "NoExec");
        noExecutable.withExecutable = false;
        specs.push_back(noExecutable);
        // A user application without a data container is expected to be left out.
        auto noData = app("com.example.nodata", "NoData");
        noData.withDataContainer = false;
        specs.push_back(noData);
        // Missing from the installation cache, yet expected to be listed with its data container.
        auto uncached = app("com.example.uncached", "Uncached");
        uncached.inInstallationCache = false;
        specs.push_back(uncached);

        std::string error;
        // install fills installed_ with the paths it really created, which the tests compare
        // against. On failure, error carries the reason into the assertion message.
        ASSERT_TRUE(DeviceApps(kDevice, iosVersion()).install(specs, error, &installed_)) << error;

        // An application behind links named like a container and like an
        // application.
        std::string userFolder = legacyLayout() ? kDeviceLegacyApplicationsFolder
                                                : MCMContainer::folderForClass(MCMContainerClass::AppBundle);
        // The application behind the links is absent from the expected user list.
        ASSERT_TRUE(SWTest::makeLinkedApplicationOutsideContainers(kDevice, userFolder));

        if (legacyLayout()) {
            // Records of the installation cache that would have root act on
            // the wrong folders.
            auto cache = PlistValue::readFile(kSWInstallationCachePath);
            ASSERT_TRUE(cache);
            // user is a reference, so edits land in the cache read above. record is a copy,
            // because auto drops the reference. The same copy is then edited twice and stored
            // under two new identifiers.
            auto& user = cache->dictionaryValue()["User"].dictionaryValue();
            auto record = user.at("com.example.alpha").dictionaryValue();
            record["CFBundleIdentifier"] = "com.example.rootcontainer";
            record["Container"] = "/";
            user["com.example.rootcontainer"] = record;
            record["CFBundleIdentifier"] = "com.example.climb";
            // A container that climbs out of the applications folder.
            // ListsInstalledApplicationsOnly expects this record to be left out.
            record["Container"] = std::string(kDeviceLegacyApplicationsFolder) + "/../../..";
            user["com.example.climb"] = record;
            // The cache is the mobile user's: a record may name the link
            // planted in place of a container.
            std::string linked = std::string(kDeviceLegacyApplicationsFolder) + "/0BAD0000-0000-4000-8000-000000000001";
            // A record whose path and container go through the planted link, not a real container.
            user["com.example.linked"] = PlistValue::Dictionary{{"CFBundleIdentifier", "com.example.linked"},
                                                                {"CFBundleExecutable", "Linked"},
                                                                {"Path", linked + "/Linked.app"},
                                                                {"Container", linked}};
            // A record the mobile user wrote to have root clean its own
            // folder: a real bundle with a container outside the
            // application folders, and a system record naming root's home.
            auto& system = cache->dictionaryValue()["System"].dictionaryValue();
            // forged copies Safari's system record into the user section with root's home as its
            // container. Calculator's system record is pointed at the same folder.
            auto forged = system.at("com.apple.mobilesafari").dictionaryValue();
            forged["CFBundleIdentifier"] = "com.example.forged";
            forged["Container"] = "/private/var/root";
            user["com.example.forged"] = forged;
            system.at("com.apple.calculator").dictionaryValue()["Container"] = "/private/var/root";
            // Written back in binary form at the same path, so the list built below reads the
            // edited records.
            ASSERT_TRUE(cache->writeFile(kSWInstallationCachePath, PlistValue::Format::Binary));
        }

        // The program's own bundle, whose identifier SWAppId answers.
        kDevice.writePlist("/Applications/Sweepora.app/Info.plist",
                           PlistValue::Dictionary{{"CFBundleIdentifier", kSWBundleIdentifier},
                                                  {"CFBundleExecutable", "Sweepora"}});
        // Made last, after every change on disk, so it sees the final state.
        // IconStatesAreFoundInTheBackground relies on the icon check having started at this point.
        list_ = new SWAppList();
    }

    // The twin identifier appears twice in installed_. An entry counts as a user one exactly when
    // it has a bundle container, which tells the two apart. A missing identifier is reported as a
    // test failure.
    static const DeviceInstalledApp& installed(const std::string& identifier, DeviceAppKind kind = DeviceAppKind::User) {
        // The user twin is installed after the system one.
        auto match = [&](const auto& entry) {
            return entry.identifier == identifier &&
                   (kind == DeviceAppKind::User) == (entry.bundleContainer.has_value());
        };
        auto it = std::find_if(installed_.begin(), installed_.end(), match);
        EXPECT_NE(it, installed_.end()) << identifier;
        return *it;
    }

    // Filled by install in SetUpTestSuite and only read afterwards.
    static inline std::vector<DeviceInstalledApp> installed_;
    // Never deleted.
    static inline SWAppList* list_ = nullptr;  // lives for the process, as in the application
};

// The icon states are set in the background, so the test polls every 10 ms for up to 30 s until no
// system application is still unknown.
TEST_F(SWAppListOnDevice, IconStatesAreFoundInTheBackground) {
    // The list made for the suite started the check at creation; nothing
    // has asked for an icon yet.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto allKnown = [] {
        for (const auto& [identifier, entry] : list_->systemApps()) {
            if (entry->iconState() == SWAppIconStateUnknown) return false;
        }
        return true;
    };
    while (!allKnown() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(allKnown());
    // The placeholder's own application and one without icon files have no
    // icon of their own.
    EXPECT_EQ(list_->appWithIdentifier("com.apple.WebSheet")->iconState(), SWAppIconStateInvalid);
    EXPECT_EQ(list_->systemApps().at("com.example.hidden")->iconState(), SWAppIconStateInvalid);
    EXPECT_EQ(list_->appWithIdentifier("com.apple.mobilesafari")->iconState(), SWAppIconStateValid);
    // User applications are not part of the check.
    EXPECT_EQ(list_->appWithIdentifier("com.example.Beta")->iconState(), SWAppIconStateUnknown);
}

// userApps and systemApps iterate in plain byte order of identifiers. For example,
// "com.apple.WebSheet" precedes "com.apple.calculator" because 'W' sorts before 'c', and
// "com.example.Beta" precedes "com.example.alpha".
TEST_F(SWAppListOnDevice, ListsInstalledApplicationsOnly) {
    Ids users, systems;
    for (const auto& [identifier, entry] : list_->userApps()) users.push_back(identifier);
    for (const auto& [identifier, entry] : list_->systemApps()) systems.push_back(identifier);
    // No bundle without its executable, no user application without data,
    // no core-services application, nothing behind a link, no record naming
    // "/" or a path with ".." as its container.
    EXPECT_EQ(users, (Ids{"com.apple.podcasts", "com.example.Beta", "com.example.alpha", "com.example.blank",
                          "com.example.twin", "com.example.uncached"}));
    // com.example.tool is here even though its record is missing from the installation cache.
    // SpringBoard and the forged user record are not.
    EXPECT_EQ(systems, (Ids{"com.apple.WebSheet", "com.apple.calculator", "com.apple.mobilesafari",
                            "com.example.hidden", "com.example.tool", "com.example.twin"}));
    // Answers the identifier written into the program's own Info.plist in SetUpTestSuite.
    EXPECT_EQ(SWAppId::Sweepora(), kSWBundleIdentifier);
    // Covers calculator's record, whose container was set to root's home below iOS 8. The system
    // application stays listed but never carries that folder.
    for (const auto& [identifier, entry] : list_->systemApps()) {
        EXPECT_NE(entry->dataContainer(), std::optional<std::string>("/private/var/root")) << identifier;
    }
}

// Every path must equal what install really created, read back through installed().
TEST_F(SWAppListOnDevice, ApplicationsCarryTheirContainers) {
    auto alpha = list_->appWithIdentifier("com.example.alpha");
    ASSERT_TRUE(alpha);
    const auto& expected = installed("com.example.alpha");
    EXPECT_EQ(alpha->type(), SWAppTypeUser);
    EXPECT_EQ(alpha->bundlePath(), expected.bundlePath);
    EXPECT_EQ(alpha->executableFileName(), "alpha");
    EXPECT_EQ(alpha->dataContainer(), expected.dataContainer);
    EXPECT_EQ(alpha->bundleContainer(), expected.bundleContainer);
    // Below iOS 8, bundle and data container are the same folder, and the optional group and
    // plugin maps stay empty.
    if (legacyLayout()) {
        // One folder holds bundle and data.
        EXPECT_EQ(alpha->bundleContainer(), alpha->dataContainer());
        EXPECT_FALSE(alpha->groupDataContainers());
        EXPECT_FALSE(alpha->pluginDataContainers());
    } else {
        EXPECT_NE(alpha->bundleContainer(), alpha->dataContainer());
        EXPECT_EQ(*alpha->groupDataContainers(), expected.groupContainers);
        EXPECT_EQ(*alpha->pluginDataContainers(), expected.pluginContainers);
        // Beta names the same shared group as alpha, so it must resolve to the very same group
        // folder.
        EXPECT_EQ(list_->appWithIdentifier("com.example.Beta")->groupDataContainers()->at("group.com.example.shared"),
                  expected.groupContainers.at("group.com.example.shared"));
        // A system application's data container comes from the container
        // manager.
        EXPECT_EQ(list_->appWithIdentifier("com.apple.mobilesafari")->dataContainer(),
                  installed("com.apple.mobilesafari", DeviceAppKind::System).dataContainer);
    }
    // An application absent from the installation cache still gets its data container.
    auto uncached = list_->appWithIdentifier("com.example.uncached");
    ASSERT_TRUE(uncached);
    EXPECT_EQ(uncached->dataContainer(), installed("com.example.uncached").dataContainer);

    // The whitespace-only names fall back to "Blank", while Safari's display name wins over its
    // bundle name "MobileSafari".
    EXPECT_EQ(list_->appWithIdentifier("com.example.blank")->displayName(), "Blank");
    EXPECT_EQ(list_->appWithIdentifier("com.apple.mobilesafari")->displayName(), "Safari");
    EXPECT_EQ(list_->appWithIdentifier("com.apple.mobilesafari")->bundlePath(), "/Applications/MobileSafari.app");
    // The user application wins over the system one of the same identifier.
    EXPECT_EQ(list_->appWithIdentifier("com.example.twin")->type(), SWAppTypeUser);
    // An identifier with no installed application gives nullptr, not an error.
    EXPECT_EQ(list_->appWithIdentifier("com.example.nothing"), nullptr);
}

// Each row gives the arguments of appListWithTypeMask and its expected result. The last argument,
// the exclusion mask, is passed as 0 for every row.
TEST_F(SWAppListOnDevice, QueriesAnswerByTypeFilterAndLists) {
    struct Query {
        const char* what;
        uint64_t typeMask;
        Ids including, excluding;
        uint64_t filterMask;
        Ids expected;
    };
    const std::string self = SWAppId::Sweepora().value_or("");
    // Results come sorted by display name regardless of case, unlike the maps above. For example,
    // "alpha" comes before "Beta", and "Safari" comes between "Podcasts" and "Twin". A type mask
    // of 3 returns both user and system applications.
    const Query queries[] = {
        {"system", SWAppTypeMaskSystem, {}, {}, 0,
         {"com.apple.calculator", "com.example.hidden", "com.apple.mobilesafari", "com.example.twin",
          "com.apple.WebSheet", "com.example.tool"}},
        {"user", SWAppTypeMaskUser, {}, {}, 0,
         {"com.example.alpha", "com.example.Beta", "com.example.blank", "com.apple.podcasts", "com.example.twin",
          "com.example.uncached"}},
        {"both, the user twin replacing the system one", 3, {}, {}, 0,
         {"com.example.alpha", "com.example.Beta", "com.example.blank", "com.apple.calculator", "com.example.hidden",
          "com.apple.podcasts", "com.apple.mobilesafari", "com.example.twin", "com.example.uncached",
          "com.apple.WebSheet", "com.example.tool"}},
        {"no Apple applications", 3, {}, {}, SWAppFilterMaskNoAppleApps,
         {"com.example.alpha", "com.example.Beta", "com.example.blank", "com.example.hidden", "com.example.twin",
          "com.example.uncached", "com.example.tool"}},
        {"system applications with an icon of their own", 3, {}, {}, SWAppFilterMaskSystemAppsWithIcon,
         {"com.example.alpha", "com.example.Beta", "com.example.blank", "com.apple.calculator", "com.apple.podcasts",
          "com.apple.mobilesafari", "com.example.twin", "com.example.uncached", "com.example.tool"}},
        {"system only with icon", SWAppTypeMaskSystem, {}, {}, SWAppFilterMaskSystemAppsWithIcon,
         {"com.apple.calculator", "com.apple.mobilesafari", "com.example.twin", "com.example.tool"}},
        {"system plus an included user application", SWAppTypeMaskSystem, {"com.example.alpha", "com.example.gone"}, {}, 0,
         {"com.example.alpha", "com.apple.calculator", "com.example.hidden", "com.apple.mobilesafari",
          "com.example.twin", "com.apple.WebSheet", "com.example.tool"}},
        {"included and excluded", SWAppTypeMaskSystem, {"com.example.alpha"}, {"com.example.alpha", "com.example.tool"}, 0,
         {"com.apple.calculator", "com.example.hidden", "com.apple.mobilesafari", "com.example.twin",
          "com.apple.WebSheet"}},
        {"an included Apple application is still filtered", SWAppTypeMaskUser, {"com.apple.calculator"}, {},
         SWAppFilterMaskNoAppleApps,
         {"com.example.alpha", "com.example.Beta", "com.example.blank", "com.example.twin", "com.example.uncached"}},
        {"no types, only included", 0, {"com.apple.calculator", "com.example.Beta"}, {}, 0,
         {"com.example.Beta", "com.apple.calculator"}},
        {"as the cleanup step asks", 3, {"com.apple.calculator", "com.apple.Maps"}, {self}, 3,
         {"com.example.alpha", "com.example.Beta", "com.example.blank", "com.example.twin", "com.example.uncached",
          "com.example.tool"}},
    };
    // SCOPED_TRACE adds the row's description to any failure, so a failing row can be identified.
    for (const auto& q : queries) {
        SCOPED_TRACE(q.what);
        EXPECT_EQ(identifiers(list_->appListWithTypeMask(q.typeMask, q.including, q.excluding, q.filterMask, 0)),
                  q.expected);
    }
    // The two-argument overload must equal the full form with empty inclusion and exclusion lists
    // and exclusion mask 0.
    EXPECT_EQ(identifiers(list_->appListWithTypeMask(3, SWAppFilterMaskNoAppleApps)),
              identifiers(list_->appListWithTypeMask(3, {}, {}, SWAppFilterMaskNoAppleApps, 0)));
    // The one-argument form must match the user row.
    EXPECT_EQ(identifiers(list_->appListWithTypeMask(SWAppTypeMaskUser)), queries[1].expected);
}

// removeAllExcludedApps comes first because list_ is shared and another test may have left masks
// set.
TEST_F(SWAppListOnDevice, ExclusionMasksLeaveApplicationsOutAndNamePaths) {
    list_->removeAllExcludedApps();
    list_->setExclusionMask(SWAppExclusionMaskClean, "com.example.alpha");
    list_->setExclusionMask(SWAppExclusionMaskImageTools | SWAppExclusionMaskLanguageTools, "com.example.tool");
    list_->setExclusionMask(SWAppExclusionMaskClean, "com.apple.mobilesafari");
    list_->setExclusionMask(SWAppExclusionMaskClean, "com.example.gone");  // not installed: ignored
    list_->setExclusionMask(SWAppExclusionMaskClean, "com.example.Beta");
    list_->setExclusionMask(0, "com.example.Beta");  // 0 removes

    // The stored values show the bits: Clean is 1, and ImageTools | LanguageTools is 6.
    EXPECT_EQ(list_->allExcludedApps(), (std::map<std::string, uint64_t>{
                                            {"com.apple.mobilesafari", 1}, {"com.example.alpha", 1}, {"com.example.tool", 6}}));
    EXPECT_EQ(list_->excludedAppsIdentifiers(), (Ids{"com.apple.mobilesafari", "com.example.alpha", "com.example.tool"}));
    // An entry qualifies when its mask shares a bit with the one asked for. tool's 6 matches
    // LanguageTools, while alpha's and Safari's 1 do not.
    EXPECT_EQ(list_->excludedAppsWithExclusionMask(SWAppExclusionMaskLanguageTools),
              (std::map<std::string, uint64_t>{{"com.example.tool", 6}}));
    EXPECT_EQ(list_->exclusionMaskForApp("com.example.tool"), 6u);
    EXPECT_EQ(list_->exclusionMaskForApp("com.example.gone"), 0u);
    EXPECT_TRUE(list_->isAppExcluded("com.example.alpha"));
    EXPECT_FALSE(list_->isAppExcluded("com.example.Beta"));
    // With a mask, only the shared bits count. Without one, any nonzero mask counts as excluded.
    EXPECT_TRUE(list_->isAppExcluded("com.example.tool", SWAppExclusionMaskImageTools));
    EXPECT_FALSE(list_->isAppExcluded("com.example.tool", SWAppExclusionMaskClean));

    // Clean removes alpha, while Safari is already dropped as an Apple application. ImageTools
    // removes only tool.
    EXPECT_EQ(identifiers(list_->appListWithTypeMask(3, {}, {}, SWAppFilterMaskNoAppleApps, SWAppExclusionMaskClean)),
              (Ids{"com.example.Beta", "com.example.blank", "com.example.hidden", "com.example.twin",
                   "com.example.uncached", "com.example.tool"}));
    EXPECT_EQ(identifiers(list_->appListWithTypeMask(3, {}, {}, SWAppFilterMaskNoAppleApps,
                                                     SWAppExclusionMaskImageTools)),
              (Ids{"com.example.alpha", "com.example.Beta", "com.example.blank", "com.example.hidden",
                   "com.example.twin", "com.example.uncached"}));

    // The expected paths are built in the order the method must return them: bundle path, data
    // container, bundle container, then group and plugin folders. Below iOS 8 the same folder
    // appears twice, because bundle and data container coincide.
    auto alpha = list_->appWithIdentifier("com.example.alpha");
    std::vector<std::string> alphaPaths = {alpha->bundlePath(), *alpha->dataContainer(), *alpha->bundleContainer()};
    for (const auto* containers : {&alpha->groupDataContainers(), &alpha->pluginDataContainers()}) {
        if (*containers) {
            for (const auto& [name, path] : **containers) alphaPaths.push_back(path);
        }
    }
    auto safari = list_->appWithIdentifier("com.apple.mobilesafari");
    // Safari adds its data container only when it has one, which below iOS 8 it does not.
    std::vector<std::string> safariPaths = {safari->bundlePath()};
    if (safari->dataContainer()) safariPaths.push_back(*safari->dataContainer());
    std::vector<std::string> both = safariPaths;
    both.insert(both.end(), alphaPaths.begin(), alphaPaths.end());

    EXPECT_EQ(list_->pathsForExcludedAppsWithExclusionMask(SWAppExclusionMaskClean, SWAppTypeMaskUser), alphaPaths);
    EXPECT_EQ(list_->pathsForExcludedAppsWithExclusionMask(SWAppExclusionMaskClean, SWAppTypeMaskSystem), safariPaths);
    // With both types, system paths come before user paths.
    EXPECT_EQ(list_->pathsForExcludedAppsWithExclusionMask(SWAppExclusionMaskClean, 3), both);
    // tool is a system application without a data container, so only its bundle path is named.
    EXPECT_EQ(list_->pathsForExcludedAppsWithExclusionMask(SWAppExclusionMaskLanguageTools, 3),
              (std::vector<std::string>{"/Applications/zTool.app"}));

    // Toggling flips bits: 6 with ImageTools flipped gives 4. So ImageTools is bit 2 and
    // LanguageTools bit 4.
    list_->toggleExclusionMask(SWAppExclusionMaskImageTools, "com.example.tool");
    EXPECT_EQ(list_->exclusionMaskForApp("com.example.tool"), 4u);
    list_->toggleExclusionMask(SWAppExclusionMaskImageTools, "com.example.tool");
    EXPECT_EQ(list_->exclusionMaskForApp("com.example.tool"), 6u);
    // Flipping both bits leaves 0, and the application drops out of the excluded list.
    list_->toggleExclusionMask(6, "com.example.tool");
    EXPECT_FALSE(list_->isAppExcluded("com.example.tool"));
    // A toggle for an identifier that is not installed leaves nothing behind, as the next check
    // shows.
    list_->toggleExclusionMask(1, "com.example.gone");
    list_->removeExclusionMaskForApp("com.apple.mobilesafari");
    EXPECT_EQ(list_->excludedAppsIdentifiers(), (Ids{"com.example.alpha"}));
    list_->removeAllExcludedApps();
    EXPECT_TRUE(list_->allExcludedApps().empty());
}

// The stored dictionary mixes usable and unusable entries. Only installed applications with a
// positive whole mask survive: 4.0 becomes 4. Zero, a string, 1e300 and an uninstalled identifier
// are dropped.
TEST_F(SWAppListOnDevice, ExclusionMasksSurviveASynchronisation) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.setObject(PlistValue::Dictionary{{"com.example.alpha", 1},
                                              {"com.apple.calculator", 6},
                                              {"com.example.uninstalled", 2},
                                              {"com.example.Beta", 0},
                                              {"com.example.blank", "not a number"},
                                              {"com.example.uncached", 4.0},
                                              {"com.example.twin", 1e300}},
                       kSWExcludedAppsDefaultsKey);
    ASSERT_TRUE(defaults.synchronize());

    auto list = std::make_shared<SWAppList>();
    // Registering the list with the defaults is what loads the stored masks into it.
    NSUserDefaults_SWUserDefaultsSync::registerObject(defaults, list);
    const std::map<std::string, uint64_t> kept = {
        {"com.apple.calculator", 6}, {"com.example.alpha", 1}, {"com.example.uncached", 4}};
    EXPECT_EQ(list->allExcludedApps(), kept);

    // Reads the defaults file from disk, so the checks see what synchronize really wrote, not the
    // in-memory value.
    auto stored = [] {
        auto file = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
        const PlistValue* value = file ? file->objectForKey(kSWExcludedAppsDefaultsKey) : nullptr;
        return value ? std::optional<PlistValue>(*value) : std::nullopt;
    };
    // alpha goes from 1 to 1 | 2 = 3. The written dictionary also no longer holds the entries
    // dropped on loading.
    list->toggleExclusionMask(SWAppExclusionMaskImageTools, "com.example.alpha");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(stored(), PlistValue(PlistValue::Dictionary{
                            {"com.apple.calculator", 6}, {"com.example.alpha", 3}, {"com.example.uncached", 4}}));

    // A new process finds them again.
    auto again = std::make_shared<SWAppList>();
    // A list that only calls loadDefaults must find the same masks.
    again->loadDefaults();
    EXPECT_EQ(again->allExcludedApps(), (std::map<std::string, uint64_t>{
                                            {"com.apple.calculator", 6}, {"com.example.alpha", 3}, {"com.example.uncached", 4}}));

    // Once no mask is left, the key disappears from the file entirely.
    list->removeAllExcludedApps();
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(stored());
}

TEST_F(SWAppListOnDevice, ContainerFoldersBehindTheMobileUsersLinksAreNotFollowed) {
    // The folder of the user applications' data, replaced by a link to where
    // its containers now lie: when the mobile user made that link, or it lies
    // in the mobile user's folder (a hard link to one of root's), root would
    // clean wherever it points, so no data container is taken through it
    // (and user applications without one are left out); root's own links in
    // root's folders (as "/var") are followed.
    const std::string folder = legacyLayout() ? kDeviceLegacyApplicationsFolder : kMCMAppDataFolder;
    // The real folder is moved aside and a link to it is placed under its old name.
    const std::string moved = folder + ".moved";
    ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
    ASSERT_TRUE(kDevice.makeLink(folder, moved));

    // The parent folder's owner is changed below, so its original owner and group are saved here
    // and restored after the loop.
    const std::string parent = NSStringPathAdditions::stringByDeletingLastPathComponent(folder);
    struct stat parentStat;
    ASSERT_EQ(::stat(parent.c_str(), &parentStat), 0);

    Ids users;
    for (const auto& [identifier, entry] : list_->userApps()) users.push_back(identifier);
    // Only the row where both the link and its folder belong to uid 0 expects the link to be
    // followed.
    const std::pair<uid_t, uid_t> owners[] = {{501, 501}, {0, 501}, {0, 0}};  // of the link, of its folder
    for (const auto& [owner, parentOwner] : owners) {
        SCOPED_TRACE(std::to_string(owner) + " in " + std::to_string(parentOwner));
        ASSERT_TRUE(kDevice.chown(folder, owner, owner));
        ASSERT_EQ(::chown(parent.c_str(), parentOwner, parentOwner), 0);
        const bool followed = owner == 0 && parentOwner == 0;
        // A fresh list per row reads the folders under the current ownership. The shared list_,
        // built before the link, supplies the reference user list.
        SWAppList list;
        Ids listed;
        for (const auto& [identifier, entry] : list.userApps()) listed.push_back(identifier);
        EXPECT_EQ(listed, followed ? users : Ids{});
        auto safari = list.appWithIdentifier("com.apple.mobilesafari");
        ASSERT_TRUE(safari);
        // Safari stays listed either way. From iOS 8 on, only its data container depends on
        // whether the link is followed.
        if (!legacyLayout()) {
            EXPECT_EQ(safari->dataContainer().has_value(), followed);
        }
    }
    ASSERT_EQ(::chown(parent.c_str(), parentStat.st_uid, parentStat.st_gid), 0);

    // The link is removed before the real folder is renamed back into its place.
    ASSERT_EQ(::unlink(folder.c_str()), 0);
    ASSERT_EQ(::rename(moved.c_str(), folder.c_str()), 0);
}

// A reader thread keeps querying while the main thread toggles masks. The atomic flag ends the
// reader's loop before join.
TEST_F(SWAppListOnDevice, MasksChangeWhileARunReadsThem) {
    SWAppList list;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            list.appListWithTypeMask(3, {}, {}, 0, SWAppExclusionMaskClean);
            list.pathsForExcludedAppsWithExclusionMask(SWAppExclusionMaskClean, 3);
            list.isAppExcluded("com.example.alpha", SWAppExclusionMaskClean);
        }
    });
    const Ids targets = {"com.example.alpha", "com.example.Beta", "com.apple.calculator", "com.example.tool"};
    // The loop runs 2000 times, an even number, and each pass flips the Clean bit of every target
    // once. Every mask should therefore end at 0. Every hundredth pass also reads the excluded
    // entries from this thread.
    for (int i = 0; i < 2000; ++i) {
        for (const auto& identifier : targets) list.toggleExclusionMask(SWAppExclusionMaskClean, identifier);
        if (i % 100 == 0) list.excludedAppsWithExclusionMask(SWAppExclusionMaskClean);
    }
    done = true;
    reader.join();
    // An even number of toggles of each: nothing is left, nothing was lost.
    EXPECT_TRUE(list.allExcludedApps().empty());
}

TEST_F(SWAppListOnDevice, OnlyUserAndSystemApplicationsOfTheRegistryAreListed) {
    // Below iOS 8 the catalogue comes from the installation cache, so this test is skipped.
    if (legacyLayout()) GTEST_SKIP() << "the registry is read from iOS 8 on";
    // SpringBoard is a core-services application of the registry.
    EXPECT_TRUE(LSApplicationProxy::applicationProxyForIdentifier("com.apple.springboard"));
    EXPECT_EQ(list_->appWithIdentifier("com.apple.springboard"), nullptr);

    // Without the registry the catalogue is empty, not an error.
    std::string moved = std::string(kLSFrameworkPath) + ".away";
    // With the framework moved away, the lists made next must be empty. resetForTesting is called
    // after each move so the next list reflects whether the framework is present.
    ASSERT_EQ(::rename(kLSFrameworkPath, moved.c_str()), 0);
    SWAppListLoad::resetForTesting();
    SWAppList empty;
    EXPECT_TRUE(empty.userApps().empty());
    EXPECT_TRUE(empty.systemApps().empty());
    EXPECT_TRUE(empty.appListWithTypeMask(3).empty());
    ASSERT_EQ(::rename(moved.c_str(), kLSFrameworkPath), 0);
    SWAppListLoad::resetForTesting();
    // After the framework is restored, the user list fills again.
    EXPECT_FALSE(SWAppList().userApps().empty());
}

}  // namespace
