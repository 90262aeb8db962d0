// The one read of files that others may have placed: what is not a regular
// file reached through no link but root's, or is larger than its kind
// allows, is unreadable, and nothing waits for a writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/NSFileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"
#include "TestSupport.h"

namespace {

TEST(SWFileRead, ReadsRegularFilesWhole) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "file", "content");
    EXPECT_EQ(SWReadRegularFile(dir / "file", SWFileKind::Text), "content");
    SWTest::writeFile(dir / "empty", "");
    EXPECT_EQ(SWReadRegularFile(dir / "empty", SWFileKind::Text), "");
    EXPECT_EQ(SWReadRegularFile(dir / "missing", SWFileKind::Text), std::nullopt);
    // The kernel's own files report no size and are read all the same.
    auto comm = SWReadRegularFile("/proc/self/comm", SWFileKind::Text);
    ASSERT_TRUE(comm);
    EXPECT_FALSE(comm->empty());
}

TEST(SWFileRead, WhatIsNoRegularFileIsUnreadableWithoutWaiting) {
    SWTest::TemporaryDirectory dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    for (const char* name : {"fifo", "folder"}) {
        SCOPED_TRACE(name);
        // A FIFO without a writer would hold a blocking open for ever.
        EXPECT_EQ(SWReadRegularFile(dir / name, SWFileKind::PropertyList), std::nullopt);
        EXPECT_FALSE(SWOpenRegularFile(dir / name));
        EXPECT_EQ(PlistValue::readFile(dir / name), std::nullopt);
        EXPECT_EQ(NSFileManager::contentsAtPath(dir / name), std::nullopt);
    }
    EXPECT_EQ(SWReadRegularFile("/dev/null", SWFileKind::Text), std::nullopt);
}

TEST(SWFileRead, FilesLargerThanTheirKindAllowsAreNotRead) {
    SWTest::TemporaryDirectory dir;
    const size_t limit = SWFileReadLimit(SWFileKind::PropertyList);
    EXPECT_GE(limit, size_t{1} << 20);
    EXPECT_LE(limit, size_t{64} << 20);
    // Sparse: the size is claimed, not stored. Terabytes would end in a failed
    // reservation if the size were believed.
    for (off_t size : {static_cast<off_t>(limit) + 1, off_t{8} << 40}) {
        SCOPED_TRACE(size);
        int fd = open((dir / "sparse").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        bool truncated = ftruncate(fd, size) == 0;
        close(fd);
        if (!truncated) continue;  // a file system without files that large
        EXPECT_EQ(SWReadRegularFile(dir / "sparse", SWFileKind::PropertyList), std::nullopt);
        EXPECT_EQ(PlistValue::readFile(dir / "sparse"), std::nullopt);
    }
    SWTest::writeFile(dir / "limit", std::string(SWFileReadLimit(SWFileKind::Text), 'x'));
    auto whole = SWReadRegularFile(dir / "limit", SWFileKind::Text);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), SWFileReadLimit(SWFileKind::Text));
    SWTest::writeFile(dir / "over", std::string(SWFileReadLimit(SWFileKind::Text) + 1, 'x'));
    EXPECT_EQ(SWReadRegularFile(dir / "over", SWFileKind::Text), std::nullopt);
}

TEST(SWFileRead, OnlyLinksThatRootOwnsInAFolderOfRootsAreReadThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "owners can only be set by root";
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "secret", "root's");
    ASSERT_EQ(mkdir((dir / "root").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "mobile").c_str(), 0755), 0);
    ASSERT_EQ(chown((dir / "mobile").c_str(), 501, 501), 0);
    ASSERT_EQ(chown(dir.path().c_str(), 0, 0), 0);
    for (const char* folder : {"root", "mobile"}) {
        ASSERT_EQ(symlink((dir / "secret").c_str(), (dir / folder + "/root-link").c_str()), 0);
        ASSERT_EQ(symlink((dir / "secret").c_str(), (dir / folder + "/user-link").c_str()), 0);
        ASSERT_EQ(lchown((dir / folder + "/user-link").c_str(), 501, 501), 0);
    }
    EXPECT_EQ(SWReadRegularFile(dir / "root/root-link", SWFileKind::Text), "root's");
    EXPECT_EQ(SWReadRegularFile(dir / "root/user-link", SWFileKind::Text), std::nullopt);
    // A folder of another user's: the link may have been hard-linked in.
    EXPECT_EQ(SWReadRegularFile(dir / "mobile/root-link", SWFileKind::Text), std::nullopt);
    EXPECT_EQ(SWReadRegularFile(dir / "mobile/user-link", SWFileKind::Text), std::nullopt);
}

TEST(SWFileRead, APrefixIsTheFilesStartAndSaysWhetherMoreFollowed) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "log", "0123456789");
    struct Case {
        size_t maxBytes;
        const char* bytes;
        bool cut;
    } cases[] = {{4, "0123", true}, {9, "012345678", true}, {10, "0123456789", false}, {64, "0123456789", false},
                 {0, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        auto prefix = SWReadRegularFilePrefix(dir / "log", c.maxBytes);
        ASSERT_TRUE(prefix);
        EXPECT_EQ(prefix->bytes, c.bytes);
        EXPECT_EQ(prefix->cut, c.cut);
        EXPECT_EQ(prefix->fileSize, 10u);
    }
    SWTest::writeFile(dir / "empty", "");
    auto empty = SWReadRegularFilePrefix(dir / "empty", 0);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->cut);

    // A sparse file claiming terabytes costs no more than the bytes asked for.
    int fd = open((dir / "sparse").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    bool truncated = ftruncate(fd, off_t{8} << 40) == 0;
    close(fd);
    if (truncated) {
        auto sparse = SWReadRegularFilePrefix(dir / "sparse", 4096);
        ASSERT_TRUE(sparse);
        EXPECT_EQ(sparse->bytes.size(), 4096u);
        EXPECT_TRUE(sparse->cut);
    }

    // Nothing that is not a regular file, and no wait for a FIFO's writer.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    for (const char* name : {"fifo", "missing", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SWReadRegularFilePrefix(dir / name, 4096), std::nullopt);
    }
    EXPECT_EQ(SWReadRegularFilePrefix("/dev/zero", 4096), std::nullopt);
}

TEST(SWFileRead, APrefixIsReadThroughNoFolderLinkOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "owners can only be set by root";
    SWTest::TemporaryDirectory dir;
    ASSERT_EQ(chown(dir.path().c_str(), 0, 0), 0);
    ASSERT_EQ(mkdir((dir / "root").c_str(), 0700), 0);
    SWTest::writeFile(dir / "root/junk.txt", "root's");
    ASSERT_EQ(mkdir((dir / "mobile").c_str(), 0755), 0);
    ASSERT_EQ(chown((dir / "mobile").c_str(), 501, 501), 0);
    // The mobile user puts a link to root's folder where its own log folder was.
    ASSERT_EQ(symlink((dir / "root").c_str(), (dir / "mobile/Logs").c_str()), 0);
    ASSERT_EQ(lchown((dir / "mobile/Logs").c_str(), 501, 501), 0);
    EXPECT_EQ(SWReadRegularFilePrefix(dir / "mobile/Logs/junk.txt", 4096), std::nullopt);
    // And a link to root's file in place of the log itself.
    ASSERT_EQ(mkdir((dir / "mobile/Real").c_str(), 0755), 0);
    ASSERT_EQ(chown((dir / "mobile/Real").c_str(), 501, 501), 0);
    ASSERT_EQ(symlink((dir / "root/junk.txt").c_str(), (dir / "mobile/Real/junk.txt").c_str()), 0);
    EXPECT_EQ(SWReadRegularFilePrefix(dir / "mobile/Real/junk.txt", 4096), std::nullopt);
    EXPECT_EQ(SWReadRegularFilePrefix(dir / "root/junk.txt", 4096)->bytes, "root's");
}

TEST(SWSafePath, FoldersBeneathAreReachedThroughNoLinkAtAll) {
    SWTest::TemporaryDirectory dir;
    ASSERT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "a/b").c_str(), 0755), 0);
    SWTest::writeFile(dir / "a/file", "x");
    ASSERT_EQ(symlink("a", (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink("b", (dir / "a/linkB").c_str()), 0);
    SWFileDescriptor base(open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(base);

    SWFileDescriptor folder = SWSafePath::openDirectoryBeneath(base.get(), "a/b");
    ASSERT_TRUE(folder);
    struct stat opened, expected;
    ASSERT_EQ(fstat(folder.get(), &opened), 0);
    ASSERT_EQ(stat((dir / "a/b").c_str(), &expected), 0);
    EXPECT_EQ(opened.st_ino, expected.st_ino);

    const std::pair<const char*, bool> refused[] = {
        // path, whether nothing stands there
        {"link/b", false},    // a link on the way
        {"a/linkB", false},   // a link at the end
        {"a/file", false},    // no folder
        {"a/missing", true},
        {"a/../..", false},   // above the folder
        {"/", false},
        {"", true},
    };
    for (const auto& [path, missing] : refused) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_FALSE(SWSafePath::openDirectoryBeneath(base.get(), path));
        EXPECT_EQ(errno == ENOENT, missing) << errno;
    }
}

}  // namespace
