// The application registry and the container manager read what make-device
// installs, in the layout of the image's iOS version (8 and later).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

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

const DeviceImage kDevice("/");

std::string iosVersion() { return SWSystemProductVersion().value_or(""); }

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
    static void SetUpTestSuite() {
        ASSERT_TRUE(SWTest::insideDevice());
        ASSERT_GE(NSFoundationVersionNumber(), kSWFoundationVersion_iOS_8_0);
        std::string error;
        ASSERT_TRUE(DeviceApps(kDevice, iosVersion()).install(DeviceApps::defaultApps(iosVersion()), error, &installed_))
            << error;
    }
    static const DeviceInstalledApp& installed(const std::string& identifier) {
        auto it = std::find_if(installed_.begin(), installed_.end(),
                               [&](const auto& app) { return app.identifier == identifier; });
        EXPECT_NE(it, installed_.end()) << identifier;
        return *it;
    }
    static inline std::vector<DeviceInstalledApp> installed_;
};

TEST_F(ApplicationRegistry, ListsEveryKindWithItsContainers) {
    const auto& chrome = installed("com.google.chrome.ios");
    std::string bundleFolder = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_9_2
                                   ? kMCMAppBundleFolder
                                   : kMCMLegacyAppBundleFolder;
    ASSERT_TRUE(chrome.bundleContainer);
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
    EXPECT_EQ(facebook->groupContainerURLs().at("group.com.facebook.family"),
              messenger->groupContainerURLs().at("group.com.facebook.family"));

    // System applications: no bundle container, and their data container
    // only through the container manager.
    auto safari = listed("com.apple.mobilesafari");
    ASSERT_TRUE(safari);
    EXPECT_EQ(safari->applicationType(), "System");
    EXPECT_EQ(safari->bundleURL(), "/Applications/MobileSafari.app");
    EXPECT_FALSE(safari->bundleContainerURL());
    EXPECT_FALSE(safari->dataContainerURL());
    auto container = MCMAppDataContainer::containerWithIdentifier("com.apple.mobilesafari");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->url(), installed("com.apple.mobilesafari").dataContainer);

    auto springBoard = listed("com.apple.springboard");
    ASSERT_TRUE(springBoard);
    EXPECT_EQ(springBoard->applicationType(), "CoreServices");

    // Every extension of every application.
    auto plugins = LSApplicationWorkspace::defaultWorkspace()->installedPlugins();
    EXPECT_TRUE(std::any_of(plugins.begin(), plugins.end(), [](const auto& plugin) {
        return plugin->bundleIdentifier() == "com.burbn.instagram.shareextension";
    }));
}

TEST_F(ApplicationRegistry, ReadsBothInfoFormsAndLooksUpByIdentifier) {
    auto xml = userApp("com.example.xmlinfo", "XMLInfo");
    xml.infoFormat = PlistValue::Format::XML;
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
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("com.example.nothing"), nullptr);

    // A user application of the same identifier as a system one comes first.
    auto shadow = userApp("com.apple.calculator", "CalculatorPlus");
    auto shadowApp = install(shadow);
    auto calculator = LSApplicationProxy::applicationProxyForIdentifier("com.apple.calculator");
    ASSERT_TRUE(calculator);
    EXPECT_EQ(calculator->bundleURL(), shadowApp.bundlePath);
}

TEST_F(ApplicationRegistry, LinksNamedLikeApplicationsOrContainersAreNotFollowed) {
    std::string bundleFolder = MCMContainer::folderForClass(MCMContainerClass::AppBundle);
    ASSERT_TRUE(SWTest::makeLinkedApplicationOutsideContainers(kDevice, bundleFolder));
    ASSERT_TRUE(kDevice.makeLink(std::string(kMCMAppDataFolder) + "/0BAD0000-0000-4000-8000-000000000002",
                                 SWTest::kLinkedApplicationFolder));
    // A real container whose application is a link.
    auto real = install(userApp("com.example.realcontainer", "Real"));
    ASSERT_TRUE(NSFileManager::removeItemAtPath(real.bundlePath));
    ASSERT_TRUE(kDevice.makeLink(real.bundlePath, std::string(SWTest::kLinkedApplicationFolder) + "/Linked.app"));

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
    const std::string metadata = std::string("/") + kMCMMetadataFileName;
    const std::string own = data + "/00000000-0000-4000-8000-00000000000A";
    const std::string second = data + "/00000000-0000-4000-8000-00000000000B";
    for (const std::string& decoy : {own, second}) {
        ASSERT_TRUE(kDevice.makeDirectory(decoy));
        ASSERT_TRUE(kDevice.chown(decoy, 501, 501));
    }
    ASSERT_TRUE(kDevice.writePlist(own + metadata, PlistValue::Dictionary{{kMCMMetadataIdentifierKey, "com.example.diary"}}));
    ASSERT_TRUE(kDevice.chown(own + metadata, 501, 501));
    ASSERT_EQ(::link((real + metadata).c_str(), (second + metadata).c_str()), 0);

    // While root's file has a second name, neither folder is the
    // application's: nothing of it is cleaned, nothing of another's either.
    EXPECT_EQ(MCMAppDataContainer::containerWithIdentifier("com.example.diary"), nullptr);
    ASSERT_EQ(::unlink((second + metadata).c_str()), 0);
    auto container = MCMAppDataContainer::containerWithIdentifier("com.example.diary");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->url(), real);
}

TEST_F(ApplicationRegistry, ContainerManagerSeesNewContainersAndAnswersMissingOnes) {
    std::string error;
    EXPECT_EQ(MCMAppDataContainer::containerWithIdentifier("com.example.later", &error), nullptr);
    EXPECT_FALSE(error.empty());
    auto later = install(userApp("com.example.later", "Later"));
    auto container = MCMAppDataContainer::containerWithIdentifier("com.example.later");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->url(), later.dataContainer);
    EXPECT_EQ(container->identifier(), "com.example.later");
    EXPECT_TRUE(MCMContainer::loadFramework());
    EXPECT_FALSE(MCMContainer::loadFramework("/System/Library/PrivateFrameworks/Nothing.framework"));
}

TEST_F(ApplicationRegistry, NoRegistryWithoutItsFramework) {
    std::string moved = std::string(kLSFrameworkPath) + ".away";
    ASSERT_EQ(::rename(kLSFrameworkPath, moved.c_str()), 0);
    EXPECT_EQ(LSApplicationWorkspace::defaultWorkspace(), nullptr);
    EXPECT_EQ(LSApplicationProxy::applicationProxyForIdentifier("com.apple.Maps"), nullptr);
    ASSERT_EQ(::rename(moved.c_str(), kLSFrameworkPath), 0);
    EXPECT_NE(LSApplicationWorkspace::defaultWorkspace(), nullptr);
}

}  // namespace
