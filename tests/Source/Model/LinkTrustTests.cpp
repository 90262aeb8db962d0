// Links of root's that the mobile user may have put in folders of its own
// (by hard-linking one of root's links there): up to iOS 9.1 the bundle
// containers and the caches lie in the mobile user's home. Neither a step
// nor the application list goes through such a link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "DeviceApps.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/SWAppList.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWCore.h"
#include "TestSupport.h"

namespace {

const std::string kPhotos = "/private/var/mobile/Media/DCIM/100APPLE";

// Puts a link owned by root at path (in a folder the mobile user owns).
void plantRootLink(const std::string& path, const std::string& target) {
    std::string folder = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(folder, true));
    ASSERT_EQ(chown(folder.c_str(), 501, 501), 0);
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(lchown(path.c_str(), 0, 0), 0);
}

TEST(LinkTrust, NoStepGoesThroughRootsLinkInTheMobileUsersCaches) {
    ASSERT_TRUE(SWTest::insideDevice());
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(kPhotos + "/Persistent", true));
    SWTest::writeFile(kPhotos + "/Persistent/IMG_0001.JPG", "photo");
    SWTest::writeFile(kPhotos + "/IMG_0002.JPG", "photo");
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(kPhotos + "/MapTiles", true));
    SWTest::writeFile(kPhotos + "/MapTiles/MapTiles.sqlitedb", "photo");
    const std::string caches = "/private/var/mobile/Library/Caches";
    plantRootLink(caches + "/com.apple.springboard.sharedimagecache", kPhotos);
    plantRootLink(caches + "/Maps", kPhotos);

    SWCore core(nullptr);
    core.setAnalyze(false);
    core.run([&] { SWCoreSteps::cleanCacheFiles(core); }, nullptr);
    for (const char* photo : {"/Persistent/IMG_0001.JPG", "/IMG_0002.JPG", "/MapTiles/MapTiles.sqlitedb"})
        EXPECT_EQ(SWTest::readFile(kPhotos + photo), "photo") << photo;
}

TEST(LinkTrust, TheApplicationListTakesNoBundleBehindRootsLinkInTheMobileUsersFolder) {
    ASSERT_TRUE(SWTest::insideDevice());
    ASSERT_GE(NSFoundationVersionNumber(), kSWFoundationVersion_iOS_8_0);
    std::string error;
    const DeviceImage device("/");
    DeviceApps installer(device, SWSystemProductVersion().value_or(""));
    DeviceAppSpec spec;
    spec.identifier = "com.example.behind";
    spec.name = "Behind";
    ASSERT_TRUE(installer.install(spec, error)) << error;
    // The bundle containers moved among the photos, and a link of root's in
    // their place.
    const std::string bundles = "/private/var/mobile/Containers/Bundle";
    const std::string moved = "/private/var/mobile/Media/DCIM/Bundle";
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath("/private/var/mobile/Media/DCIM", true));
    ASSERT_EQ(std::rename(bundles.c_str(), moved.c_str()), 0);
    plantRootLink(bundles, moved);

    auto list = std::make_shared<SWAppList>();
    EXPECT_EQ(list->appWithIdentifier("com.example.behind"), nullptr);
}

}  // namespace
