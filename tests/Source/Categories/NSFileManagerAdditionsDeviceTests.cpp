// File-system queries inside a device: links, sizes, removal, accounts and
// mount points. Runs only in the device sandbox (it mounts file systems of
// its own there).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Categories/NSFileManager+Additions.h"
#include "Foundation/NSFileManager.h"
#include "TestSupport.h"

namespace {

using namespace NSFileManagerAdditions;

// Each test runs in a fresh temporary directory; SetUp stops any test outside the device sandbox,
// and TearDown detaches every tmpfs mounted through mountSmallFileSystem, newest first so a mount
// nested inside another goes before its parent.
class FileSystemQueries : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SWTest::insideDevice()) << "runs only inside a device sandbox"; }

    void TearDown() override {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    }

    // A small tmpfs of its own, mounted in the sandbox's mount namespace.
    bool mountSmallFileSystem(const std::string& path) {
        NSFileManager::createDirectoryAtPath(path, true);
        // Only a successful mount is recorded, so TearDown never unmounts a path this fixture did
        // not mount; the 1 MiB cap gives every such file system the same size.
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") != 0) return false;
        mounts_.push_back(path);
        return true;
    }

    // A failed ASSERT here returns only from this helper, not from the test that called it.
    static void link(const std::string& target, const std::string& path) {
        ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
    }

    // lstat reports a link itself rather than its target; on failure the zeroed struct comes back,
    // so size, owner and mode all read as 0.
    static struct stat lstatOf(const std::string& path) {
        struct stat st {};
        lstat(path.c_str(), &st);
        return st;
    }

    // True for a dangling link too, since lstat does not follow it.
    static bool present(const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    SWTest::TemporaryDirectory dir;
    std::vector<std::string> mounts_;
};

TEST_F(FileSystemQueries, SizesOfItemsFoldersAndLinks) {
    NSFileManager::createDirectoryAtPath(dir / "empty", false);
    NSFileManager::createDirectoryAtPath(dir / "one", false);
    SWTest::writeFile(dir / "one/file", std::string(100, 'x'));
    NSFileManager::createDirectoryAtPath(dir / "nested/sub", true);
    SWTest::writeFile(dir / "nested/top", std::string(20, 'x'));
    SWTest::writeFile(dir / "nested/sub/inner", std::string(10, 'x'));
    link(dir / "one/file", dir / "link-to-file");
    link(dir / "one", dir / "link-to-folder");
    link(dir / "gone", dir / "dangling");
    // A link inside a folder counts as the link; the walk never follows it.
    NSFileManager::createDirectoryAtPath(dir / "with-link", false);
    SWTest::writeFile(dir / "big", std::string(5000, 'x'));
    link(dir / "big", dir / "with-link/big");

    // A folder sums what it holds, subfolder entries included but not its own entry: nested is 20
    // + 10 plus sub's lstat size. A link counts as its lstat size, the length of its target path's
    // text, so link-to-file expects the length of dir / "one/file", and dangling and with-link are
    // sized the same way; a missing path is 0.
    struct Case {
        const char* name;
        uint64_t size;
    } cases[] = {
        {"empty", 0},
        {"one", 100},
        {"nested", 30 + static_cast<uint64_t>(lstatOf(dir / "nested/sub").st_size)},
        {"one/file", 100},
        {"link-to-file", (dir / "one/file").size()},
        {"link-to-folder", (dir / "one").size()},
        {"dangling", (dir / "gone").size()},
        {"with-link", (dir / "big").size()},
        {"missing", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizeOfItemAtPath(dir / c.name), c.size);
    }
}

TEST_F(FileSystemQueries, ExistenceWithAndWithoutFollowingLinks) {
    SWTest::writeFile(dir / "file", "x");
    NSFileManager::createDirectoryAtPath(dir / "folder", false);
    link(dir / "file", dir / "link-to-file");
    link(dir / "folder", dir / "link-to-folder");
    link(dir / "gone", dir / "dangling");

    struct Case {
        const char* name;
        bool traverse;
        bool exists;
        bool isDirectory;
    } cases[] = {
        {"file", false, true, false},           {"file", true, true, false},
        {"folder", false, true, true},          {"folder", true, true, true},
        {"link-to-file", false, true, false},   {"link-to-file", true, true, false},
        {"link-to-folder", false, true, false}, {"link-to-folder", true, true, true},
        {"dangling", false, true, false},       {"dangling", true, false, false},
        {"missing", false, false, false},       {"missing", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << (c.traverse ? " following" : " not following"));
        bool isDirectory = !c.isDirectory;  // must be overwritten where it exists or is reported absent
        EXPECT_EQ(fileExistsAtPath(dir / c.name, &isDirectory, c.traverse), c.exists);
        // The flag goes unchecked only when a following query reports absence, that is dangling
        // and missing with traverse on.
        if (c.exists || !c.traverse) {
            EXPECT_EQ(isDirectory, c.isDirectory);
        }
        // A null flag pointer must give the same answer.
        EXPECT_EQ(fileExistsAtPath(dir / c.name, nullptr, c.traverse), c.exists);
    }
    // An empty path is rejected without touching the flag, unlike a missing path, which sets it to
    // false.
    bool untouched = true;
    EXPECT_FALSE(fileExistsAtPath("", &untouched, false));
    EXPECT_TRUE(untouched);
}

TEST_F(FileSystemQueries, RemovalThroughLinks) {
    // Following a link to a file removes the file and then the link.
    SWTest::writeFile(dir / "target", "x");
    link(dir / "target", dir / "link");
    std::optional<NSError> error;
    EXPECT_TRUE(removeItemAtPath(dir / "link", true, &error));
    EXPECT_FALSE(error.has_value());
    EXPECT_FALSE(present(dir / "target"));
    EXPECT_FALSE(present(dir / "link"));

    // Without following, only the link goes.
    SWTest::writeFile(dir / "kept", "x");
    link(dir / "kept", dir / "plain-link");
    EXPECT_TRUE(removeItemAtPath(dir / "plain-link", false));
    EXPECT_TRUE(present(dir / "kept"));
    EXPECT_FALSE(present(dir / "plain-link"));

    // A link to a folder never takes the folder's tree with it.
    NSFileManager::createDirectoryAtPath(dir / "tree/deep", true);
    SWTest::writeFile(dir / "tree/deep/file", "precious");
    link(dir / "tree", dir / "tree-link");
    // Each reset makes the next check prove that this call set the error.
    error.reset();
    // Following a link to a folder fails with EISDIR before anything is removed, so the tree's
    // file and the link both survive.
    EXPECT_FALSE(removeItemAtPath(dir / "tree-link", true, &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), EISDIR);
    EXPECT_EQ(SWTest::readFile(dir / "tree/deep/file"), "precious");
    EXPECT_TRUE(present(dir / "tree-link"));

    // A folder itself (no link) is removed whole either way.
    EXPECT_TRUE(removeItemAtPath(dir / "tree", true));
    EXPECT_FALSE(present(dir / "tree"));

    // A dangling link and a missing item report their error.
    link(dir / "gone", dir / "dangling");
    error.reset();
    // With following on, a dangling link fails with ENOENT and is not removed as a plain link
    // instead.
    EXPECT_FALSE(removeItemAtPath(dir / "dangling", true, &error));
    EXPECT_TRUE(present(dir / "dangling"));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), ENOENT);
    error.reset();
    EXPECT_FALSE(removeItemAtPath(dir / "missing", false, &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), ENOENT);
}

TEST_F(FileSystemQueries, LinkStaysWhenItsTargetCannotBeRemoved) {
    ASSERT_TRUE(mountSmallFileSystem(dir / "ro"));
    SWTest::writeFile(dir / "ro/file", "x");
    // Remounted read-only after the file is written, so the target exists but cannot be deleted,
    // while the link in dir stays on a writable file system.
    ASSERT_EQ(mount(nullptr, (dir / "ro").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    link(dir / "ro/file", dir / "link");

    std::optional<NSError> error;
    // Removing the target fails with EROFS, and the call returns false with the link still in
    // place.
    EXPECT_FALSE(removeItemAtPath(dir / "link", true, &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), EROFS);
    EXPECT_TRUE(present(dir / "link"));
    EXPECT_TRUE(present(dir / "ro/file"));
}

TEST_F(FileSystemQueries, OwnerAndGroupByTheDevicesAccountNames) {
    SWTest::writeFile(dir / "file", "x");
    // Owner and group start at 501 so each later change shows; giving a file to another user needs
    // root privileges in the sandbox.
    ASSERT_EQ(chown((dir / "file").c_str(), 501, 501), 0);

    std::optional<NSError> error;
    // A nullopt owner keeps uid 501; only the group moves, wheel resolving to gid 0 as the checks
    // below show.
    EXPECT_TRUE(setOwnerOfItemAtPath(dir / "file", std::nullopt, std::string("wheel"), &error));
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(lstatOf(dir / "file").st_uid, 501u);
    EXPECT_EQ(lstatOf(dir / "file").st_gid, 0u);

    EXPECT_TRUE(setOwnerOfItemAtPath(dir / "file", std::string("root"), std::string("mobile")));
    EXPECT_EQ(lstatOf(dir / "file").st_uid, 0u);
    EXPECT_EQ(lstatOf(dir / "file").st_gid, 501u);

    // An unknown user name fails and leaves the owner as it was, uid 0 from the call above.
    EXPECT_FALSE(setOwnerOfItemAtPath(dir / "file", std::string("no-such-user"), std::nullopt, &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(lstatOf(dir / "file").st_uid, 0u);
    EXPECT_FALSE(setOwnerOfItemAtPath(dir / "missing", std::string("mobile"), std::nullopt));

    // A link gets the new owner itself; its target keeps its own.
    SWTest::writeFile(dir / "target", "x");
    link(dir / "target", dir / "link");
    // Only the link's own uid changes; the target keeps the 0:0 it was created with by the test's
    // process.
    EXPECT_TRUE(setOwnerOfItemAtPath(dir / "link", std::string("mobile"), std::string("mobile")));
    EXPECT_EQ(lstatOf(dir / "link").st_uid, 501u);
    EXPECT_EQ(lstatOf(dir / "target").st_uid, 0u);
    EXPECT_EQ(lstatOf(dir / "target").st_gid, 0u);
}

TEST_F(FileSystemQueries, PermissionsNeverChangeThroughALink) {
    SWTest::writeFile(dir / "file", "x");
    ASSERT_EQ(chmod((dir / "file").c_str(), 0600), 0);
    // 420 is decimal for octal 0644, so the mode goes from 0600 to 0644.
    EXPECT_TRUE(setPermissionsOfItemAtPath(dir / "file", 420));
    EXPECT_EQ(lstatOf(dir / "file").st_mode & 07777, 0644u);

    link(dir / "file", dir / "link");
    std::optional<NSError> error;
    // Asked through a link, the call fails with an error and the target's mode stays 0644.
    EXPECT_FALSE(setPermissionsOfItemAtPath(dir / "link", 0777, &error));
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(lstatOf(dir / "file").st_mode & 07777, 0644u);
    EXPECT_FALSE(setPermissionsOfItemAtPath(dir / "missing", 0644));
}

TEST_F(FileSystemQueries, PartitionsAreToldApartByDeviceNotBySize) {
    // Two tmpfs mounts of the same 1 MiB size report equal storage space, so only their device IDs
    // can tell them apart.
    ASSERT_TRUE(mountSmallFileSystem(dir / "a"));
    ASSERT_TRUE(mountSmallFileSystem(dir / "b"));
    ASSERT_EQ(storageSpaceForMountPoint(dir / "a"), storageSpaceForMountPoint(dir / "b"));
    EXPECT_TRUE(areOnSeparateFileSystems(dir / "a", dir / "b"));
    NSFileManager::createDirectoryAtPath(dir / "a/x", false);
    EXPECT_FALSE(areOnSeparateFileSystems(dir / "a", dir / "a/x"));
    // A missing path counts as lying on a separate file system, and its space queries return 0.
    EXPECT_TRUE(areOnSeparateFileSystems(dir / "a", dir / "missing"));
    EXPECT_EQ(storageSpaceForMountPoint(dir / "missing"), 0u);
    EXPECT_EQ(freeSpaceForMountPoint(dir / "missing"), 0u);
}

TEST_F(FileSystemQueries, MountPointsOfTheDevice) {
    // In the sandbox "/" is a file system of its own and "/var" lies on the
    // device image: two partitions.
    EXPECT_EQ(rootMountPoint(), "/");
    EXPECT_EQ(dataMountPoint(), "/var");
    EXPECT_FALSE(hasSinglePartition());
    EXPECT_EQ(allMountPoints(), (std::set<std::string>{"/", "/var"}));

    uint64_t root = freeSpaceForMountPoint("/");
    uint64_t data = freeSpaceForMountPoint("/var");
    uint64_t total = totalFreeSpace();
    ASSERT_GT(root, 0u);
    ASSERT_GT(data, 0u);
    // The image's disk is shared with whatever else runs: allow for drift.
    const uint64_t slack = 256ull << 20;
    EXPECT_LE(total, root + data + slack);
    EXPECT_GE(total + slack, root + data);
    // Total storage, unlike free space, must equal the exact sum of both partitions.
    EXPECT_EQ(totalStorageSpace(), storageSpaceForMountPoint("/") + storageSpaceForMountPoint("/var"));
}

}  // namespace
