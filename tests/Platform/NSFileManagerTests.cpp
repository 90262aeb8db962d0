#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/NSFileManager.h"
#include "TestSupport.h"

namespace {

TEST(NSFileManager, RemovalNeverFollowsLinks) {
    SWTest::TemporaryDirectory outside;
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(outside / "keep", "precious");
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(dir / "tree/sub", true));
    SWTest::writeFile(dir / "tree/sub/file", "x");
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "tree/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "toplink").c_str()), 0);

    EXPECT_TRUE(NSFileManager::removeItemAtPath(dir / "toplink"));
    EXPECT_TRUE(NSFileManager::removeItemAtPath(dir / "tree"));
    struct stat st;
    EXPECT_NE(lstat((dir / "tree").c_str(), &st), 0);
    EXPECT_NE(lstat((dir / "toplink").c_str(), &st), 0);
    EXPECT_EQ(SWTest::readFile(outside / "keep"), "precious");
    EXPECT_TRUE(NSFileManager::removeItemAtPath(dir / "never-there"));
}

TEST(NSFileManager, AtomicWriteReplacesALinkInsteadOfWritingThroughIt) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "target", "old");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "file").c_str()), 0);
    ASSERT_TRUE(NSFileManager::writeAtomically(dir / "file", "new"));
    EXPECT_EQ(SWTest::readFile(dir / "target"), "old");
    EXPECT_EQ(SWTest::readFile(dir / "file"), "new");
    struct stat st;
    ASSERT_EQ(lstat((dir / "file").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(NSStringPathAdditions, Components) {
    using namespace NSStringPathAdditions;
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
    } cases[] = {
        {"/var/mobile/junk.txt", "junk.txt", "/var/mobile", "txt"},
        {"/var/mobile/", "mobile", "/var", ""},
        {"/", "/", "/", ""},
        {"file", "file", "", ""},
        {"/a/.hidden", ".hidden", "/a", ""},
        {"/a/b.tar.gz", "b.tar.gz", "/a", "gz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lastPathComponent(c.path), c.last);
        EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.parent);
        EXPECT_EQ(pathExtension(c.path), c.extension);
    }
    EXPECT_EQ(stringByAppendingPathComponent("/", "var"), "/var");
    EXPECT_EQ(stringByAppendingPathComponent("/var/", "/mobile"), "/var/mobile");
    EXPECT_EQ(stringByAppendingPathExtension("/a/b", "SweeporaBackup"), "/a/b.SweeporaBackup");
    EXPECT_EQ(stringByDeletingPathExtension("/a/b.tar.gz"), "/a/b.tar");
}

}  // namespace
