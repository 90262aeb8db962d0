// The package-source clearer inside a device: the package tool's list folder
// and Cydia's in the mobile user's caches.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/NSFileManager.h"
#include "Model/SWAptSourcesClearer.h"
#include "TestSupport.h"

namespace {

const std::string kAptLists = "/var/lib/apt/lists";
const std::string kCydiaCaches = "/var/mobile/Library/Caches/com.saurik.Cydia";
const std::string kCydiaLists = kCydiaCaches + "/lists";

// Uses lstat, so a link counts as present whatever its target, and it is the link itself that is
// looked at, not what it points to.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Gives path to user and group 501 without following a link, so a link planted in place of a
// folder is itself owned by that user.
void mobileOwns(const std::string& path) { ASSERT_EQ(lchown(path.c_str(), 501, 501), 0) << path; }

// Each list folder ends up without its plain files, while the file in its subfolder, the link and
// the fifo stay, and the file the link points to keeps its content.
TEST(AptSourcesClearer, RegularFilesGoFoldersLinksAndOthersStay) {
    ASSERT_TRUE(SWTest::insideDevice());
    EXPECT_EQ(SWAptSourcesClearer::listsDirs(), (std::vector<std::string>{kAptLists, kCydiaLists}));
    // Lies outside both list folders: if a link were followed, the file's content would change.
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
    // Set after the writes, so that Cydia's caches and lists folders belong to the mobile user, as
    // on a device.
    mobileOwns(kCydiaCaches);
    mobileOwns(kCydiaLists);

    EXPECT_TRUE(SWAptSourcesClearer().clear());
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
    // Removes what the clearer left, so that the second clear below meets an empty apt lists
    // folder and no Cydia caches folder at all.
    NSFileManager::removeItemAtPath(kCydiaCaches);
    NSFileManager::removeItemAtPath(kAptLists + "/partial");
    for (const char* name : {"link", "fifo"}) unlink((kAptLists + "/" + name).c_str());

    // Nothing to clear is no error.
    EXPECT_TRUE(SWAptSourcesClearer().clear());
}

TEST(AptSourcesClearer, AnswersNoWhenAListStays) {
    // A list the system cannot remove (its folder is read-only here) is a
    // failure, and the other folder is cleared all the same.
    ASSERT_TRUE(SWTest::insideDevice());
    NSFileManager::createDirectoryAtPath(kCydiaLists, true);
    SWTest::writeFile(kCydiaLists + "/repo.example.com_._Packages", "Package: a\n");
    NSFileManager::createDirectoryAtPath(kAptLists, true);
    // A tmpfs over the apt lists folder, remounted read-only only after the list is written, so
    // that the file exists but cannot be removed.
    ASSERT_EQ(mount("tmpfs", kAptLists.c_str(), "tmpfs", 0, "size=64k,mode=0755"), 0);
    SWTest::writeFile(kAptLists + "/repo.example.com_._Release", "Origin: b\n");
    ASSERT_EQ(mount(nullptr, kAptLists.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_FALSE(SWAptSourcesClearer().clear());
    EXPECT_TRUE(exists(kAptLists + "/repo.example.com_._Release"));
    // Cydia's list is gone although the apt folder failed first in listsDirs' order: clear goes on
    // past a failure.
    EXPECT_FALSE(exists(kCydiaLists + "/repo.example.com_._Packages"));
    // Unmounting drops the tmpfs and its file, and the folder beneath shows again.
    ASSERT_EQ(umount(kAptLists.c_str()), 0);
    NSFileManager::removeItemAtPath(kCydiaCaches);
}

TEST(AptSourcesClearer, TheMobileUsersLinksAreNotFollowed) {
    // Cydia's folders are the mobile user's: a link in place of either leads
    // nowhere, so root's files behind it stay.
    SWTest::TemporaryDirectory root;
    NSFileManager::createDirectoryAtPath(root / "lists", false);
    SWTest::writeFile(root / "lists/passwd", "root:x:0:0");
    NSFileManager::createDirectoryAtPath(kCydiaCaches, true);
    mobileOwns(kCydiaCaches);
    // Two rounds: first the lists folder, then the whole caches folder is a link; in the second,
    // the lists path also leads into root's "lists" through the link.
    for (const auto& [link, target] : {std::pair{kCydiaLists, root / "lists"}, std::pair{kCydiaCaches, root.path()}}) {
        SCOPED_TRACE(link);
        // Removes what the round before left at that path, the folder or its link.
        NSFileManager::removeItemAtPath(link);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        mobileOwns(link);
        // Lists that could not be reached are not cleared, and say so.
        EXPECT_FALSE(SWAptSourcesClearer().clear());
        // Root's file behind the link is unchanged, so nothing was removed through it.
        EXPECT_EQ(SWTest::readFile(root / "lists/passwd"), "root:x:0:0");
    }
    NSFileManager::removeItemAtPath(kCydiaCaches);
}

}  // namespace
