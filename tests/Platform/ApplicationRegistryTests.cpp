// The application registry and the container manager read what make-device
// installs, in the layout of the image's iOS version (8 and later).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "DeviceApps.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "MobileContainerManager/MCMContainer.h"
#include "MobileCoreServices/LSApplicationWorkspace.h"
#include "AppFixtures.h"
#include "TestSupport.h"

namespace {

using SWTest::install;
using SWTest::userApp;

// Every file the tests make goes through this image rooted at "/", so they change the real file
// system of the device they run inside.
const DeviceImage kDevice("/");

// Empty string when the product version cannot be read; DeviceApps is then given "" as the
// version.
std::string iosVersion() { return SWSystemProductVersion().value_or(""); }

// Searches the full installed-applications listing rather than the direct lookup, so a test can
// check what the listing itself includes or leaves out; null when there is no workspace or no
// match.
std::shared_ptr<LSApplicationProxy> listed(const std::string& identifier) {
    auto* workspace = LSApplicationWorkspace::defaultWorkspace();
    if (!workspace) return nullptr;
    for (auto& proxy : workspace->allInstalledApplications()) {
        if (proxy->bundleIdentifier() == identifier) return proxy;
    }
    return nullptr;
}

class ApplicationRegistry : public ::testing::Test {
protected:
    // Runs once for the whole suite: it requires a device of iOS 8 or later, installs the default
    // applications for its version and records each installation in installed_; any failure stops
    // the suite with the error text.
    static void SetUpTestSuite() {
        ASSERT_TRUE(SWTest::insideDevice());
        ASSERT_GE(NSFoundationVersionNumber(), kSWFoundationVersion_iOS_8_0);
        std::string error;
        ASSERT_TRUE(DeviceApps(kDevice, iosVersion()).install(DeviceApps::defaultApps(iosVersion()), error, &installed_))
            << error;
    }
    // Finds the recorded installation by identifier; a miss is reported as a test failure that
    // names the identifier.
    static const DeviceInstalledApp& installed(const std::string& identifier) {
        auto it = std::find_if(installed_.begin(), installed_.end(),
                               [&](const auto& app) { return app.identifier == identifier; });
        EXPECT_NE(it, installed_.end()) << identifier;
        return *it;
    }
    // Filled once by SetUpTestSuite and read by every test through installed().
    static inline std::vector<DeviceInstalledApp> installed_;
};

TEST_F(ApplicationRegistry, ListsEveryKindWithItsContainers) {
    const auto& chrome = installed("com.google.chrome.ios");
    // From iOS 9.2 on the expected bundle folder is kMCMAppBundleFolder, before that the legacy
    // one; the recorded container must start with that folder plus "/".
    std::string bundleFolder = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_9_2
                                   ? kMCMAppBundleFolder
                                   : kMCMLegacyAppBundleFolder;
    ASSERT_TRUE(chrome.bundleContainer);
    // rfind(prefix, 0) only looks for a match at position 0, so comparing with 0 is a starts-with
    // test.
    EXPECT_EQ(chrome.bundleContainer->rfind(bundleFolder + "/", 0), 0u) << *chrome.bundleContainer;

    auto proxy = listed("com.google.chrome.ios");
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->applicationType(), "User");
    EXPECT_EQ(proxy->bundleURL(), chrome.bundlePath);
    EXPECT_EQ(proxy->bundleContainerURL(), chrome.bundleContainer);
    EXPECT_EQ(proxy->dataContainerURL(), chrome.dataContainer);
    EXPECT_EQ(proxy->bundleExecutable(), "Chrome");
    EXPECT_EQ(proxy->localizedName(), "Chrome");
    EXPECT_EQ(proxy->groupContainerURLs(), chrome.groupContainers);
    // Exactly two extensions are expected; each must report the data container recorded under its
    // identifier and a bundle inside the application's PlugIns folder.
    ASSERT_EQ(proxy->plugInKitPlugins().size(), 2u);
    for (const auto& plugin : proxy->plugInKitPlugins()) {
        ASSERT_TRUE(plugin->bundleIdentifier());
        EXPECT_EQ(plugin->dataContainerURL(), chrome.pluginContainers.at(*plugin->bundleIdentifier()));
        EXPECT_EQ(plugin->bundleURL()->rfind(chrome.bundlePath + "/PlugIns/", 0), 0u);
    }

    // Two applications of one group share its container.
    auto facebook = listed("com.facebook.Facebook");
    auto messenger = listed("com.facebook.Messenger");
    ASSERT_TRUE(facebook && messenger);
    // The same group key on both applications must give the same container path.
    EXPECT_EQ(facebook->groupContainerURLs().at("group.com.facebook.family"),
              messenger->groupContainerURLs().at("group.com.facebook.family"));

    // System applications: no bundle container, and their data container
    // only through the container manager.
    auto safari = listed("com.apple.mobilesafari");
    ASSERT_TRUE(safari);
    EXPECT_EQ(safari->applicationType(), "System");
    EXPECT_EQ(safari->bundleURL(), "/Applications/MobileSafari.app");
    // The proxy reports neither container for a system application; its data container is found by
    // identifier through MCMAppDataContainer and must match what the installation recorded.
    EXPECT_FALSE(safari->bundleContainerURL());
    EXPECT_FALSE(safari->dataContainerURL());
    auto container = MCMAppDataContainer::containerWithIdentifier("com.apple.mobilesafari");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->url(), installed("com.apple.mobilesafari").dataContainer);

    // A third application type, "CoreServices", besides User and System.
    auto springBoard = listed("com.apple.springboard");
    ASSERT_TRUE(springBoard);
    EXPECT_EQ(springBoard->applicationType(), "CoreServices");

    // Every extension of every application.
    auto plugins = LSApplicationWorkspace::defaultWorkspace()->installedPlugins();
    // installedPlugins covers extensions of all applications, not only of the one checked above,
    // so another application's share extension must appear.
    EXPECT_TRUE(std::any_of(plugins.begin(), plugins.end(), [](const auto& plugin) {
        return plugin->bundleIdentifier() == "com.burbn.instagram.shareextension";
    }));
}

TEST_F(ApplicationRegistry, ReadsBothInfoFormsAndLooksUpByIdentifier) {
    auto xml = userApp("com.example.xmlinfo", "XMLInfo");
    xml.infoFormat = PlistValue::Format::XML;
    // Without a display name, localizedName has to fall back to the bundle name, checked below.
    xml.displayName.reset();
    auto app = install(xml);
    auto proxy = LSApplicationProxy::applicationProxyForIdentifier("com.example.xmlinfo");
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->bundleURL(), app.bundlePath);
    EXPECT_EQ(proxy->localizedName(), "XMLInfo");  // the bundle name when there is no display name
    EXPECT_EQ(proxy->applicationType(), "User");

    auto maps = LSApplicationProxy::applicationProxyForIdentifier("com.apple.Maps");
    ASSERT_TRUE(maps);
    EXPECT_EQ(maps->bundleURL(), "/Applications/Maps.app");
    // An unknown identifier gives null rather than an empty proxy.
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("com.example.nothing"), nullptr);

    // A user application of the same identifier as a system one comes first.
    auto shadow = userApp("com.apple.calculator", "CalculatorPlus");
    // A user application installed under a system identifier; the lookup must then answer the user
    // application's bundle path.
    auto shadowApp = install(shadow);
    auto calculator = LSApplicationProxy::applicationProxyForIdentifier("com.apple.calculator");
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->bundleURL(), shadowApp.bundlePath);
}

TEST_F(ApplicationRegistry, LinksNamedLikeApplicationsOrContainersAreNotFollowed) {
    std::string bundleFolder = MCMContainer::folderForClass(MCMContainerClass::AppBundle);
    // The helper builds a linked application relative to the bundle folder, and a data-folder link
    // with a container-style name points at the same outside folder.
    ASSERT_TRUE(SWTest::makeLinkedApplicationOutsideContainers(kDevice, bundleFolder));
    ASSERT_TRUE(kDevice.makeLink(std::string(kMCMAppDataFolder) + "/0BAD0000-0000-4000-8000-000000000002",
                                 SWTest::kLinkedApplicationFolder));
    // A real container whose application is a link.
    auto real = install(userApp("com.example.realcontainer", "Real"));
    // The genuine container's application is removed and replaced by a link into the outside
    // folder, so the container is real but its .app is not.
    ASSERT_TRUE(NSFileManager::removeItemAtPath(real.bundlePath));
    ASSERT_TRUE(kDevice.makeLink(real.bundlePath, std::string(SWTest::kLinkedApplicationFolder) + "/Linked.app"));

    // Neither the listing, the direct lookup nor the container manager may report either linked
    // application, including the one whose container is genuine.
    EXPECT_EQ(listed("com.example.linked"), nullptr);
    EXPECT_EQ(listed("com.example.realcontainer"), nullptr);
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("com.example.linked"), nullptr);
    EXPECT_EQ(MCMAppDataContainer::containerWithIdentifier("com.example.linked"), nullptr);
}

// The container's owner may add folders beside it, sorting first, whose
// metadata names an installed application: its own file, or a second name
// of the real container's. Only root's metadata with one name counts, so the
// application keeps its real container.
TEST_F(ApplicationRegistry, AContainerNamedByTheUsersOwnMetadataIsNoneOfTheApplications) {
    auto diary = install(userApp("com.example.diary", "Diary"));
    const std::string data = kMCMAppDataFolder;
    ASSERT_TRUE(diary.dataContainer);
    const std::string real = *diary.dataContainer;
    // Appended to folder paths to name each folder's metadata file.
    const std::string metadata = std::string("/") + kMCMMetadataFileName;
    const std::string own = data + "/00000000-0000-4000-8000-00000000000A";
    const std::string second = data + "/00000000-0000-4000-8000-00000000000B";
    // Both decoy folders are made and handed to uid and gid 501 rather than root.
    for (const std::string& decoy : {own, second}) {
        ASSERT_TRUE(kDevice.makeDirectory(decoy));
        ASSERT_TRUE(kDevice.chown(decoy, 501, 501));
    }
    // The first decoy gets a metadata file of its own naming the diary application.
    ASSERT_TRUE(kDevice.writePlist(own + metadata, PlistValue::Dictionary{{kMCMMetadataIdentifierKey, "com.example.diary"}}));
    ASSERT_TRUE(kDevice.chown(own + metadata, 501, 501));
    // ::link makes a hard link: the second decoy's metadata is the very file of the real
    // container, which then has two names.
    ASSERT_EQ(::link((real + metadata).c_str(), (second + metadata).c_str()), 0);

    // While root's file has a second name, neither folder is the
    // application's: nothing of it is cleaned, nothing of another's either.
    EXPECT_EQ(MCMAppDataContainer::containerWithIdentifier("com.example.diary"), nullptr);
    // With the second name gone, the real container's metadata has one name again and the lookup
    // answers it; the decoy with its own file is still ignored.
    ASSERT_EQ(::unlink((second + metadata).c_str()), 0);
    auto container = MCMAppDataContainer::containerWithIdentifier("com.example.diary");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->url(), real);
}

// The mobile user may move root's metadata files between its containers
// and rename the folders, so that the folder names and the metadata's UUIDs
// still agree. Each identifier still answers the folder its metadata was
// written for, and every folder involved is disputed (none is cleaned).
TEST_F(ApplicationRegistry, MetadataMovedBetweenContainersNamesTheFoldersItWasWrittenFor) {
    const std::string metadata = std::string("/") + kMCMMetadataFileName;
    // Exchanges two paths by three renames through a.aside; a failed ASSERT inside this lambda
    // returns from the lambda only.
    auto swap = [](const std::string& a, const std::string& b) {
        ASSERT_EQ(::rename(a.c_str(), (a + ".aside").c_str()), 0) << a;
        ASSERT_EQ(::rename(b.c_str(), a.c_str()), 0) << b;
        ASSERT_EQ(::rename((a + ".aside").c_str(), b.c_str()), 0) << a;
    };
    // Collects the disputed folders of a class into a set, so comparisons ignore order.
    auto disputed = [](MCMContainerClass containerClass) {
        auto folders = MCMContainer::disputedContainersOfClass(containerClass);
        return std::set<std::string>(folders.begin(), folders.end());
    };
    // Four cases: data and group containers, each with only the metadata swapped or with the
    // folders renamed as well.
    const struct {
        const char* name;
        MCMContainerClass containerClass;
        bool renameFolders;
    } cases[] = {
        {"data", MCMContainerClass::AppData, false},
        {"data, folders renamed", MCMContainerClass::AppData, true},
        {"group", MCMContainerClass::SharedData, false},
        {"group, folders renamed", MCMContainerClass::SharedData, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Applications of their own, whose folders no listing has read yet.
        const std::string suffix = std::to_string(round++);
        // The round number keeps every case's identifiers apart, e.g. com.example.kept0 in the
        // first case and com.example.kept3 in the last.
        DeviceAppSpec kept = userApp("com.example.kept" + suffix, "Kept" + suffix);
        DeviceAppSpec other = userApp("com.example.other" + suffix, "Other" + suffix);
        kept.groups = {"group.com.example.kept" + suffix};
        other.groups = {"group.com.example.other" + suffix};
        auto keptApp = install(kept), otherApp = install(other);
        const bool data = c.containerClass == MCMContainerClass::AppData;
        // Data cases use the application's identifier and data container; group cases use the
        // group identifier and that group's container.
        const std::string keptIdentifier = data ? kept.identifier : kept.groups[0];
        const std::string otherIdentifier = data ? other.identifier : other.groups[0];
        std::string keptFolder = data ? *keptApp.dataContainer : keptApp.groupContainers.at(keptIdentifier);
        std::string otherFolder = data ? *otherApp.dataContainer : otherApp.groupContainers.at(otherIdentifier);
        // Before any change nothing of this class is disputed.
        EXPECT_TRUE(disputed(c.containerClass).empty());

        // Kept's metadata now sits in other's folder and the other way round.
        swap(keptFolder + metadata, otherFolder + metadata);
        // Renaming swaps the folders too, so each path again holds the metadata of its own old
        // name; the std::swap then moves keptFolder to the path where kept's original folder now
        // is, which the expectations below follow.
        if (c.renameFolders) {
            swap(keptFolder, otherFolder);
            std::swap(keptFolder, otherFolder);
        }
        auto keptContainer = MCMContainer::containerWithIdentifier(c.containerClass, keptIdentifier);
        auto otherContainer = MCMContainer::containerWithIdentifier(c.containerClass, otherIdentifier);
        ASSERT_TRUE(keptContainer && otherContainer);
        EXPECT_EQ(keptContainer->url(), keptFolder);
        EXPECT_EQ(otherContainer->url(), otherFolder);
        // Both folders must be disputed in every case, whichever way they were rearranged.
        EXPECT_EQ(disputed(c.containerClass), (std::set<std::string>{keptFolder, otherFolder}));
        // Only data containers belong to an application proxy, whose data container must agree
        // with the container manager's answer.
        if (data) {
            auto proxy = LSApplicationProxy::applicationProxyForIdentifier(kept.identifier);
            ASSERT_TRUE(proxy);
            EXPECT_EQ(proxy->dataContainerURL(), keptFolder);
        }

        // Put back, nothing is disputed any more.
        swap(keptFolder + metadata, otherFolder + metadata);
        // Swapping the metadata back restores the state, so both the renamed and the unrenamed
        // layouts end with no disputes.
        EXPECT_TRUE(disputed(c.containerClass).empty());
    }
}

// Two folders whose metadata name one identifier, and metadata recording a
// folder that is not there: every folder involved is disputed.
TEST_F(ApplicationRegistry, AnIdentifierClaimedTwiceOrForAFolderGoneIsDisputed) {
    const std::string metadata = std::string("/") + kMCMMetadataFileName;
    const std::string data = kMCMAppDataFolder;
    auto twice = install(userApp("com.example.twice", "Twice"));
    ASSERT_TRUE(twice.dataContainer);
    // A second folder whose metadata claims twice's identifier as well.
    const std::string second = data + "/00000000-0000-4000-8000-0000000000C1";
    ASSERT_TRUE(kDevice.makeDirectory(second));
    ASSERT_TRUE(kDevice.writePlist(second + metadata, PlistValue::Dictionary{{kMCMMetadataIdentifierKey, "com.example.twice"}}));
    // A folder whose metadata names an identifier no application has, together with a folder inode
    // entry.
    const std::string gone = data + "/00000000-0000-4000-8000-0000000000C2";
    ASSERT_TRUE(kDevice.makeDirectory(gone));
    ASSERT_TRUE(kDevice.writePlist(gone + metadata, PlistValue::Dictionary{{kMCMMetadataIdentifierKey, "com.example.gone"},
                                                                          {kMCMMetadataFolderInodeKey, 1}}));

    // All three folders are disputed: both claimants of one identifier and the folder with the
    // inode entry.
    auto folders = MCMContainer::disputedContainersOfClass(MCMContainerClass::AppData);
    EXPECT_EQ(std::set<std::string>(folders.begin(), folders.end()),
              (std::set<std::string>{*twice.dataContainer, second, gone}));
    auto container = MCMAppDataContainer::containerWithIdentifier("com.example.twice");
    ASSERT_TRUE(container);
    // Of two folders claiming one identifier, the lookup answers the one whose path compares lower
    // as a string.
    EXPECT_EQ(container->url(), std::min(*twice.dataContainer, second));
    // The identifier of the folder with the inode entry yields no container at all.
    EXPECT_EQ(MCMAppDataContainer::containerWithIdentifier("com.example.gone"), nullptr);
    // Removing both extra folders clears every dispute, including the one on twice's own
    // container.
    for (const auto& folder : {second, gone}) EXPECT_TRUE(NSFileManager::removeItemAtPath(folder));
    EXPECT_TRUE(MCMContainer::disputedContainersOfClass(MCMContainerClass::AppData).empty());
}

TEST_F(ApplicationRegistry, ContainerManagerSeesNewContainersAndAnswersMissingOnes) {
    std::string error;
    // Asking before the installation gives null and fills the optional error string.
    EXPECT_EQ(MCMAppDataContainer::containerWithIdentifier("com.example.later", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Installed after a failed lookup, the container is found at once: the earlier miss is not
    // remembered.
    auto later = install(userApp("com.example.later", "Later"));
    auto container = MCMAppDataContainer::containerWithIdentifier("com.example.later");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->url(), later.dataContainer);
    EXPECT_EQ(container->identifier(), "com.example.later");
    // With no argument loadFramework succeeds; a path to a framework that is not there gives
    // false.
    EXPECT_TRUE(MCMContainer::loadFramework());
    EXPECT_FALSE(MCMContainer::loadFramework("/System/Library/PrivateFrameworks/Nothing.framework"));
}

TEST_F(ApplicationRegistry, NoRegistryWithoutItsFramework) {
    std::string moved = std::string(kLSFrameworkPath) + ".away";
    // Moving the framework aside must make both the workspace and the proxy lookup null; the
    // renames are asserted since a failed restore would leave the framework missing for later
    // tests.
    ASSERT_EQ(::rename(kLSFrameworkPath, moved.c_str()), 0);
    EXPECT_EQ(LSApplicationWorkspace::defaultWorkspace(), nullptr);
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("com.apple.Maps"), nullptr);
    ASSERT_EQ(::rename(moved.c_str(), kLSFrameworkPath), 0);
    // Once the framework is back the workspace is available again, so the earlier null was not
    // kept for the process.
    EXPECT_NE(LSApplicationWorkspace::defaultWorkspace(), nullptr);
}

}  // namespace
