// The package workspace inside a device: applications, add-ons and
// preference bundles tied to the packages the real package tools report,
// the icons chosen for them, dependencies, and the waiting accessors while
// the worker is held by a test hook.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "Categories/NSURL+SWImageCache.h"
#include "DeviceApps.h"
#include "DeviceAssets.h"
#include "DeviceImage.h"
#include "DevicePackages.h"
#include "DeviceTweaks.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Services/SWTask.h"

namespace {

using namespace DeviceTweaks;

// The device image is rooted at "/", so the fixtures below write where the package tools and the
// workspace read.
const DeviceImage kDevice("/");
// The folder paths end in '/' so a file name can be joined on directly.
const std::string kAddons = std::string(kSubstrateAddonFolder) + "/";
const std::string kPrefs = std::string(kPreferenceLoaderFolder) + "/";

// Turns an optional URL into its text, so comparisons with expected strings print readably on
// failure.
std::optional<std::string> iconText(const std::optional<NSURL>& url) {
    return url ? std::optional(url->absoluteString()) : std::nullopt;
}
// appIcon and fileIcon build the expected icon text with the same image-cache URL helpers.
std::string appIcon(const std::string& identifier) { return NSURLSWImageCache::appIconURLWithIdentifier(identifier)->absoluteString(); }
std::string fileIcon(const std::string& path) { return NSURLSWImageCache::iconURLWithPath(path)->absoluteString(); }

// Uses the file name of each add-on's enabled path, in list order, rather than its title, which
// the workspace may replace with the package name.
std::vector<std::string> titles(const SWCSAddonArray& addons) {
    std::vector<std::string> result;
    for (const auto& addon : addons) result.push_back(NSStringPathAdditions::lastPathComponent(addon->enabledPath()));
    return result;
}

// A device with applications, add-ons and preference bundles, and packages
// that own them in every way the workspace must follow.
class PackageWorkspaceTest : public ::testing::Test {
protected:
    // Builds the whole device once for the suite; every test reads the same installation and must
    // leave it unchanged.
    static void SetUpTestSuite() {
        std::string error;
        // The second add-on folder leads to the first, as on many devices.
        ASSERT_TRUE(kDevice.makeDirectory(kSubstrateAddonFolder));
        // The TweakInject folder is a relative link to the substrate folder, so one add-on file
        // has two paths.
        ASSERT_TRUE(kDevice.makeLink(kTweakInjectFolder, "MobileSubstrate/DynamicLibraries"));

        DeviceApps apps(kDevice, "13.0");
        auto systemApp = [](std::string identifier, std::string name, bool withIcon) {
            DeviceAppSpec spec;
            spec.identifier = std::move(identifier);
            spec.name = std::move(name);
            spec.kind = DeviceAppKind::System;
            spec.withIcon = withIcon;
            return spec;
        };
        // Two system applications: only IconApp gets its own icon.
        ASSERT_TRUE(apps.install({systemApp("com.example.iconapp", "IconApp", true),
                                  systemApp("com.example.plainapp", "PlainApp", false)},
                                 error))
            << error;

        // LoneTweak is the one add-on no package owns.
        for (const char* name : {"IconTweak", "PlainTweak", "SharedTweak", "LinkedTweak", "AddonTweak", "OneTweak",
                                 "TwoTweak", "WebTweak", "LoneTweak"})
            ASSERT_FALSE(addAddon(kDevice, {.name = name}).empty()) << name;
        ASSERT_TRUE(addSettingsBundle(kDevice, kPreferenceBundlesFolder, "IconPrefs", {"icon.png"}));
        ASSERT_TRUE(addSettingsBundle(kDevice, kPreferenceBundlesFolder, "PlainPrefs", {"icon.png"}));
        ASSERT_TRUE(addSettingsBundle(kDevice, kPreferenceBundlesFolder, "OldPrefs", {"old.png"}));
        ASSERT_FALSE(addPreferenceEntry(kDevice, {.name = "Icon", .label = "Icon", .bundle = "IconPrefs", .icon = "icon.png"}).empty());
        ASSERT_FALSE(addPreferenceEntry(kDevice, {.name = "Plain", .label = "Plain", .bundle = "PlainPrefs", .icon = "icon.png"}).empty());
        // Meant for systems before this one only.
        ASSERT_FALSE(addPreferenceEntry(kDevice, {.name = "Old", .label = "Old", .bundle = "OldPrefs", .icon = "old.png",
                                                  .versions = PlistValue::Array{PlistValue(0.0), PlistValue(100.0)}})
                         .empty());
        // The image that the package icon fields below name as a path or file URL.
        ASSERT_TRUE(DeviceAssets::addImage(kDevice, "/Library/Icons/addon.png"));

        std::vector<DevicePackageSpec> packages;
        auto add = [&](std::string identifier, std::string name, std::string icon, std::string depends,
                       std::vector<std::string> files, std::vector<std::string> listedOnly = {}) {
            DevicePackageSpec& spec = packages.emplace_back();
            spec.identifier = std::move(identifier);
            spec.name = std::move(name);
            spec.icon = std::move(icon);
            spec.depends = std::move(depends);
            spec.files = std::move(files);
            spec.listedOnly = std::move(listedOnly);
        };
        // app.icon owns IconApp, the IconTweak add-on and the Icon preference entry.
        add("app.icon", "Icon App", "/Library/Icons/addon.png", "", {kAddons + "IconTweak.dylib", kPrefs + "Icon.plist"},
            {"/Applications/IconApp.app"});
        // app.plain also owns Old.plist, the entry made for other systems.
        add("app.plain", "Plain App", "/Library/Icons/addon.png", "",
            {kAddons + "PlainTweak.dylib", kPrefs + "Plain.plist", kPrefs + "Old.plist"}, {"/Applications/PlainApp.app"});
        // Both list the same library.
        add("pkg.a", "Package A", "", "", {kAddons + "SharedTweak.dylib"});
        add("pkg.b", "Package B", "", "", {kAddons + "SharedTweak.dylib"});
        // Recorded under the linked folder.
        add("pkg.linked", "Linked", "", "", {}, {"/Library/TweakInject/LinkedTweak.dylib"});
        // No name, and an icon given as a file URL.
        add("pkg.addon", "", "file:///Library/Icons/addon.png", "", {kAddons + "AddonTweak.dylib"});
        // A web icon whose path matches a file that does exist on the device.
        add("pkg.web", "Web", "https://repo.example.com/Library/Icons/addon.png", "", {kAddons + "WebTweak.dylib"});
        // A cycle, through a package without add-ons.
        add("cyc.one", "One", "", "cyc.none", {kAddons + "OneTweak.dylib"});
        // cyc.none depends on cyc.two and owns only a plain text file, so the cycle runs one,
        // none, two, one.
        add("cyc.none", "None", "", "cyc.two", {"/Library/None/none.txt"});
        add("cyc.two", "Two", "", "cyc.one", {kAddons + "TwoTweak.dylib"});
        // Installs every spec so the package tools report these packages and their files.
        ASSERT_TRUE(DevicePackages(kDevice).install(packages, error)) << error;
        // Kept through a pointer that is never deleted, so the list outlives every test and
        // nothing runs for it at exit.
        appList_ = new std::shared_ptr<SWAppList>(std::make_shared<SWAppList>());
    }

    // Valid only after SetUpTestSuite has run.
    static std::shared_ptr<SWAppList> appList() { return *appList_; }

    static inline std::shared_ptr<SWAppList>* appList_ = nullptr;  // lives for the process
};

TEST_F(PackageWorkspaceTest, TiesPackagesToTheirApplicationsAddonsAndBundles) {
    // The constructor starts loading, and packageInfoByPkgId waits for it, so loading has finished
    // by the next check.
    SWPackageWorkspace workspace(appList());
    auto infos = workspace.packageInfoByPkgId();
    EXPECT_TRUE(workspace.finishedLoading());
    // One entry per installed package.
    EXPECT_EQ(infos.size(), workspace.packageList()->allPackages().size());

    // Every installed package gets an entry, whether it owns anything the user sees or not.
    auto icon = workspace.infoForPackageWithIdentifier("app.icon");
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->application());
    EXPECT_EQ(icon->application()->identifier(), "com.example.iconapp");
    ASSERT_TRUE(icon->preferenceBundle());
    EXPECT_EQ(icon->preferenceBundle()->enabledPath(), kPrefs + "Icon.plist");
    EXPECT_EQ(titles(icon->CSAddons()), std::vector<std::string>{"IconTweak.dylib"});
    // Add-ons are named after their package.
    EXPECT_EQ(icon->CSAddons().front()->title(), "Icon App");
    // The add-on points at the very same package object as the info.
    EXPECT_EQ(icon->CSAddons().front()->package(), icon->package());

    // A bundle meant for another system still gets its package, but is not
    // the package's bundle.
    auto plain = workspace.infoForPackageWithIdentifier("app.plain");
    ASSERT_TRUE(plain && plain->preferenceBundle());
    EXPECT_EQ(plain->preferenceBundle()->enabledPath(), kPrefs + "Plain.plist");
    bool sawOld = false;
    // Walks every group of the bundle list to find the Old.plist bundle: it carries app.plain's
    // package but is not that package's bundle, being meant for another system.
    for (const auto& [key, group] : workspace.prefBundleList()->protectedItems())
        for (const auto& [bundleKey, item] : std::dynamic_pointer_cast<SWTogglableItemList>(group)->protectedItems()) {
            auto bundle = std::dynamic_pointer_cast<SWPreferenceBundle>(item);
            if (bundle->enabledPath() != kPrefs + "Old.plist") continue;
            sawOld = true;
            EXPECT_FALSE(bundle->isForCurrentiOSVersion());
            EXPECT_EQ(bundle->package(), plain->package());
        }
    EXPECT_TRUE(sawOld);

    // Recorded by the package tool as "/Library/TweakInject/LinkedTweak.dylib",
    // listed by the add-on list under the folder the link leads to.
    auto linked = workspace.infoForPackageWithIdentifier("pkg.linked");
    ASSERT_TRUE(linked);
    ASSERT_EQ(titles(linked->CSAddons()), std::vector<std::string>{"LinkedTweak.dylib"});
    // The add-on keeps the path under the substrate folder, so the tool's path through the link
    // was matched by where it leads.
    EXPECT_EQ(linked->CSAddons().front()->enabledPath(), kAddons + "LinkedTweak.dylib");

    // Packages that own nothing the user sees still have their information;
    // an add-on no package owns keeps its own title.
    auto none = workspace.infoForPackageWithIdentifier("cyc.none");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->application() || none->preferenceBundle());
    EXPECT_TRUE(none->CSAddons().empty());
    // Add-ons are keyed by folder and name without the ".dylib" suffix.
    auto lone = std::dynamic_pointer_cast<SWCSAddon>(workspace.CSAddonList()->itemWithIdentifier(kAddons + "LoneTweak"));
    ASSERT_TRUE(lone);
    EXPECT_FALSE(lone->package());
    EXPECT_EQ(lone->title(), "LoneTweak");
    // An unknown identifier gives no information rather than throwing.
    EXPECT_FALSE(workspace.infoForPackageWithIdentifier("no.such.package"));
}

TEST_F(PackageWorkspaceTest, AFileOfTwoPackagesBelongsToTheFirstTheToolNames) {
    // Ask the tool itself which it names first.
    SWTask task(*SWTask::launchPathForExecutable("dpkg"), {"-S", kAddons + "SharedTweak.dylib"});
    // Asks dpkg directly, with the same parser, and expects one line naming both owners; their
    // order is whatever the tool prints.
    task.setStdOutAction(SWTaskStreamCapture);
    ASSERT_TRUE(task.launchSync());
    auto owners = SWPackageList::ownersFromSearchOutput(task.output().value_or(""));
    ASSERT_EQ(owners.size(), 1u);
    ASSERT_EQ(owners[0].second.size(), 2u) << *task.output();
    const std::string first = owners[0].second[0], second = owners[0].second[1];

    SWPackageWorkspace workspace(appList());
    // Only the first owner gets the shared add-on; the second owns it in the tool's list but not
    // in the workspace.
    EXPECT_EQ(titles(workspace.infoForPackageWithIdentifier(first)->CSAddons()), std::vector<std::string>{"SharedTweak.dylib"});
    EXPECT_TRUE(workspace.infoForPackageWithIdentifier(second)->CSAddons().empty());
    auto shared = std::dynamic_pointer_cast<SWCSAddon>(workspace.CSAddonList()->itemWithIdentifier(kAddons + "SharedTweak"));
    ASSERT_TRUE(shared && shared->package());
    EXPECT_EQ(shared->package()->identifier(), first);
}

TEST_F(PackageWorkspaceTest, IconsAndNamesAreSetOnEverythingOfAPackage) {
    SWPackageWorkspace workspace(appList());
    struct Case {
        std::string identifier;
        std::optional<std::string> icon;
    };
    // The order tried is the application's icon, then the bundle's, then an add-on's, then the
    // package's own, which must name a local file.
    const std::vector<Case> cases = {
        // The application's own icon before everything else.
        {"app.icon", appIcon("com.example.iconapp")},
        // An application without one: the bundle's.
        {"app.plain", fileIcon("/Library/PreferenceBundles/PlainPrefs.bundle/icon.png")},
        // No bundle: the add-on's, which is the package's file until set.
        {"pkg.addon", fileIcon("/Library/Icons/addon.png")},
        // A package icon on the web names no file on the device.
        {"pkg.web", std::nullopt},
        {"pkg.a", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto info = workspace.infoForPackageWithIdentifier(c.identifier);
        ASSERT_TRUE(info);
        EXPECT_EQ(iconText(info->iconURL()), c.icon);
        // The chosen icon is written back onto the package, its bundle and each add-on, so all of
        // them agree.
        EXPECT_EQ(iconText(info->package()->iconURL()), c.icon);
        if (info->preferenceBundle()) {
            EXPECT_EQ(iconText(info->preferenceBundle()->iconURL()), c.icon);
        }
        for (const auto& addon : info->CSAddons()) EXPECT_EQ(iconText(addon->iconURL()), c.icon);
    }
    // A named package renames its add-on even when it has no icon.
    EXPECT_EQ(workspace.infoForPackageWithIdentifier("pkg.web")->CSAddons().front()->title(), "Web");
    // Without a name: the identifier; the add-on keeps its own title.
    auto unnamed = workspace.infoForPackageWithIdentifier("pkg.addon");
    // An unnamed package's name falls back to its identifier, while its add-on keeps the file-name
    // title.
    EXPECT_EQ(unnamed->name(), "pkg.addon");
    EXPECT_EQ(unnamed->CSAddons().front()->title(), "AddonTweak");
}

TEST_F(PackageWorkspaceTest, IconPrecedence) {
    // Builds SWPackageInfo directly, without a workspace, to test only how the icon is chosen.
    auto package = [](const std::optional<std::string>& icon) {
        auto p = std::make_shared<SWPackage>("icon.test");
        if (icon) p->setIconURL(NSURL::URLWithString(*icon));
        return p;
    };
    auto addon = [](const std::string& name, const std::optional<std::string>& icon) {
        // Creation may fail and give null; the EXPECT reports that case by name.
        auto a = SWTogglableFile::initWithIdentifier<SWCSAddon>(name, kAddons + name + ".dylib");
        EXPECT_TRUE(a) << name;
        a->setIconURL(icon ? NSURL::URLWithString(*icon) : std::nullopt);
        return a;
    };
    auto bundle = [](const std::string& name, const std::optional<std::string>& icon) {
        auto b = SWPreferenceBundle::initWithIdentifier(name, kPrefs + name + ".plist");
        EXPECT_TRUE(b) << name;
        b->setIconURL(icon ? NSURL::URLWithString(*icon) : std::nullopt);
        return b;
    };
    auto apps = appList();
    auto withIcon = apps->appWithIdentifier("com.example.iconapp");
    auto withoutIcon = apps->appWithIdentifier("com.example.plainapp");
    ASSERT_TRUE(withIcon && withoutIcon);

    struct Case {
        const char* what;
        std::shared_ptr<SWApp> app;
        std::optional<std::string> bundleIcon;
        std::vector<std::optional<std::string>> addonIcons;
        std::optional<std::string> packageIcon;
        std::optional<std::string> expected;
    };
    // p is a bare absolute path, not a URL.
    const std::string b = "file:///b.png", a1 = "file:///a1.png", a2 = "file:///a2.png", p = "/p.png";
    // In the last case the add-on's web icon gives no icon at all, even though the package's own
    // path icon comes after it in the order.
    const std::vector<Case> cases = {
        {"valid application icon", withIcon, b, {a1}, p, appIcon("com.example.iconapp")},
        {"bundle icon", withoutIcon, b, {a1}, p, fileIcon("/b.png")},
        {"first add-on icon", withoutIcon, std::nullopt, {a1, a2}, p, fileIcon("/a1.png")},
        {"package icon as a path", nullptr, std::nullopt, {}, p, fileIcon("/p.png")},
        {"package icon as a file URL", nullptr, std::nullopt, {}, "file://localhost/p%20q.png", fileIcon("/p q.png")},
        {"none", withoutIcon, std::nullopt, {}, std::nullopt, std::nullopt},
        // Only a "file:" URL or an absolute path names a file on the device.
        {"a web icon", nullptr, std::nullopt, {}, "https://host/etc/master.passwd", std::nullopt},
        {"another host's file", nullptr, std::nullopt, {}, "file://host/p.png", std::nullopt},
        {"a relative path", nullptr, std::nullopt, {}, "p.png", std::nullopt},
        {"an add-on's web icon", nullptr, std::nullopt, {"http://host/a.png"}, p, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SWCSAddonArray addons;
        const char* names[] = {"IconTweak", "PlainTweak"};
        // Each case has at most two add-on icons, one per name in names.
        for (size_t i = 0; i < c.addonIcons.size(); ++i) addons.push_back(addon(names[i], c.addonIcons[i]));
        // A bundle is made only when the case gives it an icon.
        SWPackageInfo info(package(c.packageIcon), c.app, c.bundleIcon ? bundle("Plain", c.bundleIcon) : nullptr, addons);
        EXPECT_EQ(iconText(info.iconURL()), c.expected);
    }
    // An info without a package throws.
    EXPECT_THROW(SWPackageInfo(nullptr, nullptr, nullptr, {}), NSException);
}

TEST_F(PackageWorkspaceTest, DependenciesAndDependantsOverACycle) {
    SWPackageWorkspace workspace(appList());
    // one -> none -> two -> one: each walk ends at the package itself; a
    // package without add-ons adds nothing.
    EXPECT_EQ(titles(workspace.dependenciesForPkgId("cyc.one")),
              (std::vector<std::string>{"TwoTweak.dylib", "OneTweak.dylib"}));
    // Dependants over the same cycle reach the same two add-ons; each walk ends at its start
    // package.
    EXPECT_EQ(titles(workspace.dependantsForPkgId("cyc.one")),
              (std::vector<std::string>{"TwoTweak.dylib", "OneTweak.dylib"}));
    EXPECT_EQ(titles(workspace.dependenciesForPkgId("cyc.none")),
              (std::vector<std::string>{"TwoTweak.dylib", "OneTweak.dylib"}));
    // A package with no dependencies and an unknown identifier both give an empty list.
    EXPECT_TRUE(workspace.dependenciesForPkgId("pkg.a").empty());
    EXPECT_TRUE(workspace.dependenciesForPkgId("no.such.package").empty());
    EXPECT_TRUE(workspace.dependantsForPkgId("no.such.package").empty());
}

// A hook that holds the worker until released.
class Gate {
public:
    // Marks itself entered, then blocks the worker until release is called.
    void enter() {
        entered_.store(true);
        released_.get_future().wait();
    }
    // Spins, yielding, until the worker has reached the hook.
    void waitUntilEntered() const {
        while (!entered_.load()) std::this_thread::yield();
    }
    // A std::promise can be set only once, so each Gate is released once.
    void release() { released_.set_value(); }

private:
    std::atomic<bool> entered_{false};
    std::promise<void> released_;
};

TEST_F(PackageWorkspaceTest, AccessorsWaitForTheWorker) {
    Gate gate;
    std::atomic<bool> released{false};
    // The hook runs on the worker, so the gate holds loading partway.
    SWPackageWorkspace workspace(appList(), [&] { gate.enter(); });
    // Loading cannot be finished while the worker is held.
    EXPECT_FALSE(workspace.finishedLoading());
    // The flag is set before the gate opens, so an accessor that came back without waiting would
    // see it still false.
    std::thread releaser([&] {
        gate.waitUntilEntered();
        // Gives an accessor that did not wait the time to come back early.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        released.store(true);
        gate.release();
    });
    // On the main thread, which nobody pumps: the worker must not need it.
    auto infos = workspace.packageInfoByPkgId();
    // The accessor called on the main thread returned only after the releaser let the worker go.
    EXPECT_TRUE(released.load());
    EXPECT_TRUE(workspace.finishedLoading());
    EXPECT_TRUE(infos.count("app.icon"));
    releaser.join();
}

// Four threads call every accessor while the worker is held.
TEST_F(PackageWorkspaceTest, EveryAccessorOnEveryThreadWaitsAndSeesOneObject) {
    Gate gate;
    SWPackageWorkspace workspace(appList(), [&] { gate.enter(); });
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<SWCSAddonList>> lists(4);
    std::vector<size_t> counts(4);
    std::atomic<int> done{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            lists[i] = workspace.CSAddonList();
            counts[i] = workspace.dependenciesForPkgId("cyc.one").size();
            EXPECT_TRUE(workspace.prefBundleList());
            EXPECT_TRUE(workspace.packageList());
            done.fetch_add(1);
        });
    gate.waitUntilEntered();
    // No thread has got past its first accessor while the worker is held.
    EXPECT_EQ(done.load(), 0);
    gate.release();
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < 4; ++i) {
        // Pointer equality: every thread got the very same list object.
        EXPECT_EQ(lists[i], lists[0]);
        // Two is the count of the cycle's add-ons, TwoTweak and OneTweak.
        EXPECT_EQ(counts[i], 2u);
    }
}

TEST_F(PackageWorkspaceTest, AFailedWorkerReleasesTheAccessorsAndCanBeRunAgain) {
    std::atomic<int> runs{0};
    // The first run throws; any later run returns normally.
    SWPackageWorkspace workspace(appList(), [&] {
        if (runs.fetch_add(1) == 0) throw std::runtime_error("held up");
    });
    // After a failed run the accessors come back empty rather than blocking, and loading counts as
    // not finished.
    EXPECT_TRUE(workspace.packageInfoByPkgId().empty());
    EXPECT_FALSE(workspace.finishedLoading());
    // Starts a second run, which the next accessor waits for.
    workspace.aggregateInBackground();
    EXPECT_FALSE(workspace.packageInfoByPkgId().empty());
    EXPECT_TRUE(workspace.finishedLoading());
    // Finished: nothing more is started.
    workspace.aggregateInBackground();
    // A finished workspace starts no further run, so the hook ran exactly twice.
    EXPECT_TRUE(workspace.finishedLoading());
    EXPECT_EQ(runs.load(), 2);
}

TEST_F(PackageWorkspaceTest, DestructionWaitsForTheWorker) {
    Gate gate;
    std::atomic<bool> destroyed{false};
    auto workspace = std::make_unique<SWPackageWorkspace>(appList(), [&] { gate.enter(); });
    // The worker is inside the hook before the reset begins.
    gate.waitUntilEntered();
    std::thread destroyer([&] {
        workspace.reset();
        destroyed.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The reset is still blocked after 100 ms, because the worker is held.
    EXPECT_FALSE(destroyed.load());
    gate.release();
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
}

}  // namespace
