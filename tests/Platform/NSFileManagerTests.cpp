/*
 * Tests the file layer against real temporary folders and path strings. Removal and atomic writes
 * must act on a symbolic link itself and never on what it points to, checked with lstat.
 * SWSmallestNames is fed names one by one, from a live directory listing or from fixed lists, and
 * must keep only the limit's worth of byte-wise smallest names. takeSorted hands them over in
 * order and leaves nothing kept. The path helpers are checked on absolute, relative, root,
 * trailing-slash and dotted names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWFileDescriptor.h"
#include "Foundation/SWSmallestNames.h"
#include "TestSupport.h"

namespace {

// One link sits at the top of the folder and one inside the tree being removed. Both point at a
// folder whose file must survive.
TEST(NSFileManager, RemovalNeverFollowsLinks) {
    SWTest::TemporaryDirectory outside;
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(outside / "keep", "precious");
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(dir / "tree/sub", true));
    SWTest::writeFile(dir / "tree/sub/file", "x");
    // symlink returns 0 on success, and the ASSERT stops the test if the link could not be made.
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "tree/link").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "toplink").c_str()), 0);

    EXPECT_TRUE(NSFileManager::removeItemAtPath(dir / "toplink"));
    EXPECT_TRUE(NSFileManager::removeItemAtPath(dir / "tree"));
    struct stat st;
    // lstat does not follow links, so a nonzero result means the entry itself is gone, not just
    // its target.
    EXPECT_NE(lstat((dir / "tree").c_str(), &st), 0);
    EXPECT_NE(lstat((dir / "toplink").c_str(), &st), 0);
    EXPECT_EQ(SWTest::readFile(outside / "keep"), "precious");
    // Removing a path that does not exist still reports success.
    EXPECT_TRUE(NSFileManager::removeItemAtPath(dir / "never-there"));
}

// Writing through a link's path must replace the link with a regular file holding the new text.
// The link's target keeps "old".
TEST(NSFileManager, AtomicWriteReplacesALinkInsteadOfWritingThroughIt) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "target", "old");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "file").c_str()), 0);
    ASSERT_TRUE(NSFileManager::writeAtomically(dir / "file", "new"));
    EXPECT_EQ(SWTest::readFile(dir / "target"), "old");
    EXPECT_EQ(SWTest::readFile(dir / "file"), "new");
    struct stat st;
    ASSERT_EQ(lstat((dir / "file").c_str(), &st), 0);
    // lstat reports the entry itself, so S_ISREG proves the path is no longer a link.
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

// The first names of a folder of any size are chosen while it is read:
// never more than the limit are held, whatever the folder holds.
TEST(SWSmallestNames, AFolderOfManyEntriesKeepsNoMoreThanTheLimit) {
    SWTest::TemporaryDirectory dir;
    // 3000 files are created and at most 100 names may be kept.
    const size_t made = 3000, limit = 100;
    std::vector<std::string> names;
    for (size_t i = 0; i < made; ++i) {
        char name[16];
        // 7919 shares no factor with 3000, so (i * 7919) % 3000 visits each of 0 to 2999 exactly
        // once, in scrambled order. For example, i = 1 gives "n01919". Zero-padding to five digits
        // makes byte order match numeric order.
        std::snprintf(name, sizeof name, "n%05zu", (i * 7919) % made);  // made out of order
        names.push_back(name);
        SWTest::writeFile(dir / name, "");
    }
    // O_DIRECTORY makes open fail unless the path is a folder, and SWFileDescriptor holds the
    // descriptor for the listing.
    SWFileDescriptor folder(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    SWSmallestNames first(limit);
    size_t mostKept = 0;
    // The callback runs once per entry. The entry type and inode are ignored. forEachEntry's
    // return value reports whether the listing succeeded.
    ASSERT_TRUE(SWDirectoryListing::forEachEntry(folder.get(), [&](const char* name, unsigned char, ino_t) {
        first.offer(name);
        // mostKept records the peak held at any point, so the check catches a list that grows past
        // the limit and is only trimmed at the end.
        mostKept = std::max(mostKept, first.kept());
    }));
    EXPECT_EQ(mostKept, limit);
    // offered must equal the 3000 files made, so the listing passes no entries beyond the created
    // files.
    EXPECT_EQ(first.offered(), made);
    std::sort(names.begin(), names.end());
    names.resize(limit);
    // takeSorted must return the 100 smallest names in order and leave the collection empty.
    EXPECT_EQ(first.takeSorted(), names);
    EXPECT_EQ(first.kept(), 0u);
}

// Names are compared as raw bytes. Bytes 0x7F and above sort after 'Z' (0x5A) and 'a' (0x61). A
// prefix sorts before its extensions, and a limit of 0 keeps nothing.
TEST(SWSmallestNames, ChoosesByBytes) {
    const struct {
        size_t limit;
        std::vector<std::string> offered;
        std::vector<std::string> kept;
    } cases[] = {
        {3, {"b", "a"}, {"a", "b"}},                                        // fewer than the limit
        {2, {"c", "a", "b", "a"}, {"a", "a"}},                              // a name offered twice counts twice
        {2, {"\xc3\xa9", "Z", "a", "\x7f"}, {"Z", "a"}},                     // bytes, not letters
        {2, {"ab", "a", "abc", "b"}, {"a", "ab"}},                          // a prefix first
        {0, {"a", "b"}, {}},                                                // nothing kept
    };
    for (const auto& c : cases) {
        SWSmallestNames first(c.limit);
        for (const auto& name : c.offered) first.offer(name);
        // offered counts every name given, including duplicates and names that were dropped.
        EXPECT_EQ(first.offered(), c.offered.size());
        EXPECT_EQ(first.takeSorted(), c.kept);
    }
}

// A trailing slash is ignored when taking components. The root is its own last component and its
// own parent. A leading dot does not start an extension, and only the text after the last dot is
// the extension.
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
    // Joining collapses the slash at the seam, so "/var/" plus "/mobile" gives a single slash.
    EXPECT_EQ(stringByAppendingPathComponent("/var/", "/mobile"), "/var/mobile");
    EXPECT_EQ(stringByAppendingPathExtension("/a/b", "SweeporaBackup"), "/a/b.SweeporaBackup");
    EXPECT_EQ(stringByDeletingPathExtension("/a/b.tar.gz"), "/a/b.tar");
}

}  // namespace
