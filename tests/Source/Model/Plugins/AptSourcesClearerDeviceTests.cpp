// The package-source clearer inside a device: the package tool's list folder
// and Cydia's in the mobile user's caches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/NSFileManager.h"
#include "Model/SWAptSourcesClearer.h"
#include "TestSupport.h"

namespace {

const std::string kAptLists = "/var/lib/apt/lists";
const std::string kCydiaCaches = "/var/mobile/Library/Caches/com.saurik.Cydia";
const std::string kCydiaLists = kCydiaCaches + "/lists";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

void mobileOwns(const std::string& path) { ASSERT_EQ(lchown(path.c_str(), 501, 501), 0) << path; }

TEST(AptSourcesClearer, RegularFilesGoFoldersLinksAndOthersStay) {
    ASSERT_TRUE(SWTest::insideDevice());
    EXPECT_EQ(SWAptSourcesClearer::listsDirs(), (std::vector<std::string>{kAptLists, kCydiaLists}));
    SWTest::TemporaryDirectory outside;
    SWTest::writeFile(outside / "keep", "k");
    NSFileManager::createDirectoryAtPath(kCydiaLists, true);
    for (const std::string& folder : {kAptLists, kCydiaLists}) {
        SWTest::writeFile(folder + "/repo.example.com_._Packages", "Package: a\n");
        SWTest::writeFile(folder + "/repo.example.com_._Release", "Origin: b\n");
        SWTest::writeFile(folder + "/lock", "");
        NSFileManager::createDirectoryAtPath(folder + "/partial", false);
        SWTest::writeFile(folder + "/partial/repo.example.com_._Packages.xz", "xz");
        ASSERT_EQ(symlink((outside / "keep").c_str(), (folder + "/link").c_str()), 0);
        ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0644), 0);
    }
    mobileOwns(kCydiaCaches);
    mobileOwns(kCydiaLists);

    SWAptSourcesClearer().clear();
    for (const std::string& folder : {kAptLists, kCydiaLists}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(exists(folder + "/repo.example.com_._Packages"));
        EXPECT_FALSE(exists(folder + "/repo.example.com_._Release"));
        EXPECT_FALSE(exists(folder + "/lock"));
        EXPECT_TRUE(exists(folder + "/partial/repo.example.com_._Packages.xz"));
        EXPECT_TRUE(exists(folder + "/link"));
        EXPECT_TRUE(exists(folder + "/fifo"));
    }
    EXPECT_EQ(SWTest::readFile(outside / "keep"), "k");
    NSFileManager::removeItemAtPath(kCydiaCaches);
    NSFileManager::removeItemAtPath(kAptLists + "/partial");
    for (const char* name : {"link", "fifo"}) unlink((kAptLists + "/" + name).c_str());

    // Nothing to clear is no error.
    SWAptSourcesClearer().clear();
}

TEST(AptSourcesClearer, TheMobileUsersLinksAreNotFollowed) {
    // Cydia's folders are the mobile user's: a link in place of either leads
    // nowhere, so root's files behind it stay.
    SWTest::TemporaryDirectory root;
    NSFileManager::createDirectoryAtPath(root / "lists", false);
    SWTest::writeFile(root / "lists/passwd", "root:x:0:0");
    NSFileManager::createDirectoryAtPath(kCydiaCaches, true);
    mobileOwns(kCydiaCaches);
    for (const auto& [link, target] : {std::pair{kCydiaLists, root / "lists"}, std::pair{kCydiaCaches, root.path()}}) {
        SCOPED_TRACE(link);
        NSFileManager::removeItemAtPath(link);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        mobileOwns(link);
        SWAptSourcesClearer().clear();
        EXPECT_EQ(SWTest::readFile(root / "lists/passwd"), "root:x:0:0");
    }
    NSFileManager::removeItemAtPath(kCydiaCaches);
}

}  // namespace
