// The fonts-folder mover inside a device, over a pair of file systems of the
// test's own: a small tmpfs at "/System/Library" (the system partition) and
// one at "/private/var" (the data partition), mounted in the sandbox's mount
// namespace and taken away after each test. Every move there crosses file
// systems, so the fonts are copied and the old copy removed.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <set>

#include <fmt/format.h>

#include "Categories/NSFileManager+Additions.h"
#include "Categories/NSString+ByteFormatter.h"
#include "Foundation/NSFileManager.h"
#include "Model/SWFontsFolderMover.h"
#include "TestSupport.h"

namespace {

// The test's two mount points and the fonts' paths on each; every path a move touches lies on one
// of these two tmpfs mounts.
const std::string kSystemLibrary = "/System/Library";
const std::string kData = "/private/var";
const std::string kFonts = "/System/Library/Fonts";
const std::string kDataFonts = "/private/var/Fonts";
// A font large enough that the fonts folder's size must exceed it, which
// BothWaysAcrossTwoFileSystems checks.
const std::string kHelvetica = std::string(70000, 'h');

// Every item below a folder: type, mode, owner, group, modification time and
// content or link text, by relative path. The folder's own times are left
// out: its entries change as the test goes.
using Snapshot = std::map<std::string, std::string>;

// Records root/relative and, for a folder, everything below it, using lstat so links are described
// by their own text and never followed. An entry is the octal mode, then uid:gid, then (except for
// the root, keyed ".") the modification time as seconds.nanoseconds with nine digits, then a
// regular file's content or " -> " and a link's target.
void snapshotInto(const std::string& root, const std::string& relative, Snapshot& out) {
    std::string path = relative.empty() ? root : root + "/" + relative;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    std::string entry = fmt::format("{:o} {}:{}", st.st_mode, st.st_uid, st.st_gid);
    if (!relative.empty()) entry += fmt::format(" {}.{:09}", st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode)) entry += " " + SWTest::readFile(path);
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        // A failed readlink (n of -1) records an empty target instead of reading the buffer.
        entry += " -> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    out[relative.empty() ? "." : relative] = entry;
    if (!S_ISDIR(st.st_mode)) return;
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    while (struct dirent* d = readdir(dir)) {
        std::string name = d->d_name;
        if (name == "." || name == "..") continue;
        snapshotInto(root, relative.empty() ? name : relative + "/" + name, out);
    }
    closedir(dir);
}

Snapshot snapshot(const std::string& root) {
    Snapshot out;
    snapshotInto(root, "", out);
    return out;
}

// Holds only the folder's direct entries, unlike snapshot; a folder that cannot be opened gives an
// empty set, which tests use to assert that nothing was left behind.
std::set<std::string> names(const std::string& folder) {
    std::set<std::string> result;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* d = readdir(dir)) {
            std::string name = d->d_name;
            if (name != "." && name != "..") result.insert(name);
        }
        closedir(dir);
    }
    return result;
}

// Gives one string per item for direct comparison: "none", "link <target>", "folder" or "file
// <content>"; links are reported, not followed.
std::string kindOf(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "none";
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        return "link " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    if (S_ISDIR(st.st_mode)) return "folder";
    return "file " + SWTest::readFile(path);
}

void removeAll(const std::string& path) { NSFileManager::removeItemAtPath(path); }

// Empties a folder, hidden entries included.
void clearFolder(const std::string& folder) {
    // Each case of a looped test plants into the same mounts, so the loops clear both roots before
    // the next case.
    for (const auto& name : names(folder)) removeAll(folder + "/" + name);
}

// A failing gtest ASSERT inside a void helper marks the test failed but returns only from the
// helper, so the caller carries on.
void makeFolder(const std::string& path, mode_t mode = 0755) { ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path; }
void makeLink(const std::string& target, const std::string& path) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}
void setTime(const std::string& path, time_t seconds) {
    // times[0] is the access time and times[1] the modification time. Its nonzero nanoseconds make
    // a copy that keeps only whole seconds differ in the snapshot, and AT_SYMLINK_NOFOLLOW stamps
    // a link itself.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A fonts folder as a device has it, with the owners, modes and times a copy
// must keep.
void plantFonts(const std::string& fonts) {
    makeFolder(fonts);
    makeFolder(fonts + "/Core");
    SWTest::writeFile(fonts + "/Core/Helvetica.ttc", kHelvetica);
    SWTest::writeFile(fonts + "/Core/Courier.ttc", "courier");
    makeFolder(fonts + "/Cache");
    SWTest::writeFile(fonts + "/Cache/fonts.cache", "cache");
    makeFolder(fonts + "/AppFonts", 0700);
    SWTest::writeFile(fonts + "/AppFonts/Private.ttf", "private");
    // The owner is set before the mode because chown may clear set-user-ID and set-group-ID bits,
    // which the following chmod then sets.
    ASSERT_EQ(chown((fonts + "/AppFonts/Private.ttf").c_str(), 501, 0), 0);
    chmod((fonts + "/AppFonts/Private.ttf").c_str(), 04711);
    // A relative link, so it resolves to the Helvetica font wherever the fonts folder sits,
    // including behind the link on the data partition.
    makeLink("Core/Helvetica.ttc", fonts + "/Latest.ttc");
    ASSERT_EQ(lchown((fonts + "/Latest.ttc").c_str(), 0, 501), 0);
    ASSERT_EQ(mkfifo((fonts + "/Core/fifo").c_str(), 0640), 0);
    // Times are set last, after every entry exists, because adding an entry changes its folder's
    // modification time; the fonts folder's own time is not set, and snapshot leaves the root's
    // time out.
    for (const char* name : {"Core/Helvetica.ttc", "Core/Courier.ttc", "Core/fifo", "Cache/fonts.cache",
                             "AppFonts/Private.ttf", "Latest.ttc", "Core", "Cache", "AppFonts"})
        setTime(fonts + "/" + name, 1300000000);
}

// The fonts can be read where the system looks for them.
void expectFontsUsable() {
    // Reads through kFonts, so it passes whether the fonts are a folder there or sit behind the
    // link; the second read checks that Latest.ttc still resolves.
    EXPECT_EQ(SWTest::readFile(kFonts + "/Core/Helvetica.ttc"), kHelvetica);
    EXPECT_EQ(SWTest::readFile(kFonts + "/Latest.ttc"), kHelvetica);
}

class FontsFolderMoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body.
        ASSERT_TRUE(SWTest::insideDevice()) << "runs only inside a device sandbox";
        ASSERT_TRUE(mountFileSystem(kSystemLibrary));
        ASSERT_TRUE(mountFileSystem(kData));
    }

    void TearDown() override {
        // Unmounts in reverse order with MNT_DETACH, which detaches even a busy mount, discarding
        // everything the test wrote so the next test starts from empty file systems.
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    }

    bool mountFileSystem(const std::string& path) {
        // A 4 MB tmpfs whose root has mode 0755; the path is recorded only after a successful
        // mount, so TearDown unmounts only what this test mounted.
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0) return false;
        mounts_.push_back(path);
        return true;
    }

    static void shrink(const std::string& path) {
        // Remounts with size=64k, below the planted fonts plus a 200000-byte Large.ttc, so a copy
        // onto it fails with ENOSPC.
        ASSERT_EQ(mount(nullptr, path.c_str(), nullptr, MS_REMOUNT, "size=64k"), 0) << path;
    }

    // The fonts moved to the data partition, as a move leaves them.
    static void plantFontsOnData() {
        // The absolute link text "/var/Fonts" matches what kindOf reports after a move to data, so
        // a planted state compares like a moved one.
        plantFonts(kDataFonts);
        makeLink("/var/Fonts", kFonts);
    }

    // Mount points in the order they were mounted, unmounted in reverse by TearDown.
    std::vector<std::string> mounts_;
};

TEST_F(FontsFolderMoverTest, BothWaysAcrossTwoFileSystems) {
    plantFonts(kFonts);
    const Snapshot fonts = snapshot(kFonts);
    SWFontsFolderMover mover;
    EXPECT_EQ(mover.currentFolderPath(), kFonts);
    EXPECT_EQ(mover.folderLocation(), SWFontsFolderLocationSystem);
    EXPECT_EQ(mover.folderSize(), NSFileManagerAdditions::sizeOfItemAtPath(kFonts));
    EXPECT_GT(mover.folderSize(), kHelvetica.size());
    EXPECT_EQ(mover.humanReadableFolderSize(),
              NSStringByteFormatter::humanReadableStringFromBytes(mover.folderSize(), 0, 0));

    // The error starts out holding a value, so the test can see that a successful move resets it
    // to nullopt.
    std::optional<NSError> error = NSError("stale", 1);
    ASSERT_TRUE(mover.moveFolderWithError(&error)) << error->localizedDescription();
    EXPECT_EQ(error, std::nullopt);
    // A move to data leaves a link at the system path and an identical copy on the data partition,
    // owners, modes and times included.
    EXPECT_EQ(kindOf(kFonts), "link /var/Fonts");
    EXPECT_EQ(snapshot(kDataFonts), fonts);
    expectFontsUsable();
    EXPECT_EQ(mover.currentFolderPath(), kDataFonts);
    EXPECT_EQ(mover.folderLocation(), SWFontsFolderLocationData);
    EXPECT_EQ(mover.folderSize(), NSFileManagerAdditions::sizeOfItemAtPath(kDataFonts));
    // Nothing of the move is left over on either side.
    EXPECT_EQ(names(kSystemLibrary), std::set<std::string>{"Fonts"});
    EXPECT_EQ(names(kData), std::set<std::string>{"Fonts"});

    // Calling the same mover again moves the fonts back, since it now finds them on the data
    // partition.
    ASSERT_TRUE(mover.moveFolderWithError(&error)) << error->localizedDescription();
    EXPECT_EQ(kindOf(kFonts), "folder");
    EXPECT_EQ(snapshot(kFonts), fonts);
    EXPECT_EQ(names(kSystemLibrary), std::set<std::string>{"Fonts"});
    // After moving back, the data partition is left empty.
    EXPECT_EQ(names(kData), std::set<std::string>{});
    EXPECT_EQ(mover.folderLocation(), SWFontsFolderLocationSystem);
}

TEST_F(FontsFolderMoverTest, ALinkedCacheTravelsWithTheFonts) {
    // Each case points the fonts' "Cache" at a different target with a different owner, then
    // checks whether the move copied what the link leads to or carried the link over as it is.
    struct Case {
        const char* name;
        std::string link;        // what "Cache" leads to
        std::string folder;      // the folder behind it, planted when not empty
        uid_t linkOwner;
        std::string movedCache;  // "Cache" on the data partition afterwards
        bool folderStays;
    };
    // A root-owned link to a folder on the data partition or inside the fonts is replaced by a
    // copy of that folder, and the folder is gone afterwards. A link owned by 501, one leading
    // above the fonts, or one leading nowhere is copied as it is, and any folder behind it stays.
    const Case cases[] = {
        {"on the data partition", "/var/FontCache", kData + "/FontCache", 0, "folder", false},
        {"beside it in the fonts folder", "CacheStore", kFonts + "/CacheStore", 0, "folder", false},
        // Not followed: the link travels as it is.
        {"the mobile user's link", "/var/FontCache", kData + "/FontCache", 501, "link /var/FontCache", true},
        {"a folder above the fonts", "..", "", 0, "link ..", true},
        {"nothing", "/var/Missing", "", 0, "link /var/Missing", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plantFonts(kFonts);
        // The planted Cache folder is replaced by a link to this case's target.
        removeAll(kFonts + "/Cache");
        if (!c.folder.empty()) {
            makeFolder(c.folder);
            SWTest::writeFile(c.folder + "/fonts.cache", "linked cache");
        }
        makeLink(c.link, kFonts + "/Cache");
        ASSERT_EQ(lchown((kFonts + "/Cache").c_str(), c.linkOwner, c.linkOwner), 0);

        std::optional<NSError> error;
        ASSERT_TRUE(SWFontsFolderMover().moveFolderWithError(&error)) << error->localizedDescription();
        EXPECT_EQ(kindOf(kDataFonts + "/Cache"), c.movedCache);
        if (c.movedCache == "folder") {
            EXPECT_EQ(SWTest::readFile(kDataFonts + "/Cache/fonts.cache"), "linked cache");
        }
        if (!c.folder.empty()) {
            // Only cases with a planted folder can tell whether it survived the move.
            EXPECT_EQ(kindOf(c.folder) == "folder", c.folderStays);
        }
        expectFontsUsable();
        EXPECT_EQ(names(kSystemLibrary), std::set<std::string>{"Fonts"});

        clearFolder(kSystemLibrary);
        clearFolder(kData);
    }
}

TEST_F(FontsFolderMoverTest, WhatStandsAtTheDataPathIsMergedOrMovedAsideNeverLost) {
    plantFonts(kFonts);
    const Snapshot fonts = snapshot(kFonts);

    // A folder left by an earlier move: its new entries join the fonts; one
    // whose name the fonts already have stays with the folder, which is then
    // moved aside whole.
    makeFolder(kDataFonts);
    SWTest::writeFile(kDataFonts + "/Extra.ttf", "extra");
    makeFolder(kDataFonts + "/Core");
    SWTest::writeFile(kDataFonts + "/Core/Old.ttc", "old");
    std::optional<NSError> error;
    ASSERT_TRUE(SWFontsFolderMover().moveFolderWithError(&error)) << error->localizedDescription();
    // After the merge, Extra.ttf sits among the moved fonts while FontsOLD holds only Core with
    // Old.ttc.
    EXPECT_EQ(kindOf(kDataFonts + "/Extra.ttf"), "file extra");
    EXPECT_EQ(SWTest::readFile(kDataFonts + "/Core/Helvetica.ttc"), kHelvetica);
    EXPECT_EQ(kindOf(kData + "/FontsOLD/Core/Old.ttc"), "file old");
    EXPECT_EQ(names(kData + "/FontsOLD"), std::set<std::string>{"Core"});
    expectFontsUsable();

    // Back: the folder left at "/var/FontsOLD" is no business of the move.
    ASSERT_TRUE(SWFontsFolderMover().moveFolderWithError(&error)) << error->localizedDescription();
    // FontsOLD stays on the data partition; Extra.ttf came along to the system path and is removed
    // before the tree is compared with the original.
    EXPECT_EQ(names(kData), std::set<std::string>{"FontsOLD"});
    removeAll(kData + "/FontsOLD");
    removeAll(kFonts + "/Extra.ttf");
    EXPECT_EQ(snapshot(kFonts), fonts);

    // An empty leftover folder is removed; a file is moved aside; a link removed.
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::string aside;
    };
    const Case cases[] = {
        {"an empty folder", [] { makeFolder(kDataFonts); }, "none"},
        {"a file", [] { SWTest::writeFile(kDataFonts, "a file"); }, "file a file"},
        {"a link", [] { makeLink("/var/Elsewhere", kDataFonts); }, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        ASSERT_TRUE(SWFontsFolderMover().moveFolderWithError(&error)) << error->localizedDescription();
        // Whatever stood at the data path, it ends up holding exactly the moved fonts.
        EXPECT_EQ(snapshot(kDataFonts), fonts);
        EXPECT_EQ(kindOf(kData + "/FontsOLD"), c.aside);
        ASSERT_TRUE(SWFontsFolderMover().moveFolderWithError(&error)) << error->localizedDescription();
        // Removes the file set aside in the file case, so each case starts without a FontsOLD.
        unlink((kData + "/FontsOLD").c_str());
    }

    // Nothing is moved over what an earlier move set aside.
    SWTest::writeFile(kDataFonts, "new");
    SWTest::writeFile(kData + "/FontsOLD", "older");
    const Snapshot data = snapshot(kData);
    // With FontsOLD already taken by a file, the file at the data path has nowhere to go, so the
    // move fails with EEXIST and both trees match their snapshots.
    ASSERT_FALSE(SWFontsFolderMover().moveFolderWithError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), EEXIST);
    EXPECT_EQ(snapshot(kData), data);
    EXPECT_EQ(snapshot(kFonts), fonts);
}

TEST_F(FontsFolderMoverTest, AMissingCacheChangesNothing) {
    plantFonts(kFonts);
    removeAll(kFonts + "/Cache");
    makeFolder(kDataFonts);
    SWTest::writeFile(kDataFonts + "/Extra.ttf", "extra");
    // With Cache gone, the move fails with ENOENT naming that path; the folder already at the data
    // path is neither merged nor moved aside.
    const Snapshot system = snapshot(kSystemLibrary), data = snapshot(kData);
    std::optional<NSError> error;
    ASSERT_FALSE(SWFontsFolderMover().moveFolderWithError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(error->code(), ENOENT);
    EXPECT_EQ(error->userInfo().at(NSFilePathErrorKey), kFonts + "/Cache");
    EXPECT_EQ(snapshot(kSystemLibrary), system);
    EXPECT_EQ(snapshot(kData), data);
}

TEST_F(FontsFolderMoverTest, WithoutAFontsFolderToMoveNothingIsTouched) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        SWFontsFolderLocation location;
    };
    // Each case must fail with the same error, compared whole, and leave both partitions
    // unchanged. A 501-owned link to real fonts on data still counts as no fonts folder, and fonts
    // behind a link on the system partition report the system location yet refuse to move.
    const Case cases[] = {
        {"nothing there", [] {}, SWFontsFolderLocationNone},
        {"a file", [] { SWTest::writeFile(kFonts, "x"); }, SWFontsFolderLocationNone},
        {"a dangling link", [] { makeLink("/var/Fonts", kFonts); }, SWFontsFolderLocationNone},
        {"the mobile user's link",
         [] {
             plantFonts(kDataFonts);
             makeLink("/var/Fonts", kFonts);
             lchown(kFonts.c_str(), 501, 501);
         },
         SWFontsFolderLocationNone},
        // Fonts behind a link elsewhere on the system partition: moving them
        // would leave that link where the new one belongs.
        {"a link on the system partition",
         [] {
             plantFonts(kSystemLibrary + "/FontsReal");
             makeLink("FontsReal", kFonts);
         },
         SWFontsFolderLocationSystem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        const Snapshot system = snapshot(kSystemLibrary), data = snapshot(kData);
        SWFontsFolderMover mover;
        EXPECT_EQ(mover.folderLocation(), c.location);
        std::optional<NSError> error;
        ASSERT_FALSE(mover.moveFolderWithError(&error));
        EXPECT_EQ(error, NSError("Sweepora", -1));
        EXPECT_EQ(snapshot(kSystemLibrary), system);
        EXPECT_EQ(snapshot(kData), data);
        clearFolder(kSystemLibrary);
        clearFolder(kData);
    }
}

TEST_F(FontsFolderMoverTest, LocationsByPath) {
    // Data means strictly inside /var or /private/var at any depth; /var itself and names that
    // merely begin with "var" count as the system partition, and no path at all gives None.
    EXPECT_EQ(SWFontsFolderMover::locationForFolderAtPath(std::nullopt), SWFontsFolderLocationNone);
    for (const char* path : {"/var/Fonts", "/private/var/Fonts", "/var/mobile/Fonts"})
        EXPECT_EQ(SWFontsFolderMover::locationForFolderAtPath(std::string(path)), SWFontsFolderLocationData) << path;
    for (const char* path : {"/System/Library/Fonts", "/var", "/variable/Fonts", "/private/varied"})
        EXPECT_EQ(SWFontsFolderMover::locationForFolderAtPath(std::string(path)), SWFontsFolderLocationSystem) << path;
}

// Makes one change of the move fail.
class FailingMover : public SWFontsFolderMover {
public:
    using SWFontsFolderMover::Change;
    // Change names one step of the move; the injectedFailure hook reports ENOTRECOVERABLE only for
    // the chosen step and 0 for every other.
    explicit FailingMover(Change change) : change_(change) {}

protected:
    int injectedFailure(Change change) override { return change == change_ ? ENOTRECOVERABLE : 0; }

private:
    Change change_;
};

// For every step in either direction, a failure must roll everything back: both partitions match
// their snapshots and the fonts stay readable at the system path. The to-data cases plant a file
// at the data path, so clearing the data path has something to undo.
TEST_F(FontsFolderMoverTest, AFailedStepPutsEverythingBack) {
    using Change = FailingMover::Change;
    struct Case {
        const char* name;
        bool toData;
        Change change;
    };
    const Case cases[] = {
        {"to data: staging", true, Change::Stage},
        {"to data: clearing the data path", true, Change::ClearTarget},
        {"to data: placing", true, Change::Place},
        {"to data: setting the system folder aside", true, Change::SetAside},
        {"to data: the link", true, Change::Link},
        {"back: staging", false, Change::Stage},
        {"back: removing the link", false, Change::ClearTarget},
        {"back: placing", false, Change::Place},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.toData) {
            plantFonts(kFonts);
            SWTest::writeFile(kDataFonts, "in the way");
        } else {
            plantFontsOnData();
        }
        const Snapshot system = snapshot(kSystemLibrary), data = snapshot(kData);
        std::optional<NSError> error;
        ASSERT_FALSE(FailingMover(c.change).moveFolderWithError(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
        // The injected errno comes back unchanged as a POSIX error.
        EXPECT_EQ(error->code(), ENOTRECOVERABLE);
        EXPECT_EQ(snapshot(kSystemLibrary), system);
        EXPECT_EQ(snapshot(kData), data);
        expectFontsUsable();
        clearFolder(kSystemLibrary);
        clearFolder(kData);
    }
}

TEST_F(FontsFolderMoverTest, AnOldCopyThatCannotBeRemovedLeavesTheMoveDone) {
    for (bool toData : {true, false}) {
        SCOPED_TRACE(toData ? "to data" : "back");
        toData ? plantFonts(kFonts) : plantFontsOnData();
        std::optional<NSError> error;
        // Failing only the removal of the old copy still reports an error, yet the fonts already
        // sit at their new place and are usable.
        ASSERT_FALSE(FailingMover(FailingMover::Change::RemoveSource).moveFolderWithError(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), ENOTRECOVERABLE);
        EXPECT_EQ(SWFontsFolderMover().folderLocation(),
                  toData ? SWFontsFolderLocationData : SWFontsFolderLocationSystem);
        expectFontsUsable();
        clearFolder(kSystemLibrary);
        clearFolder(kData);
    }
}

TEST_F(FontsFolderMoverTest, APartialCopyIsRemoved) {
    // The data partition is too small for the fonts.
    plantFonts(kFonts);
    // A 200000-byte font pushes the fonts past the shrunken 64k data partition.
    SWTest::writeFile(kFonts + "/Core/Large.ttc", std::string(200000, 'l'));
    shrink(kData);
    const Snapshot system = snapshot(kSystemLibrary);
    std::optional<NSError> error;
    ASSERT_FALSE(SWFontsFolderMover().moveFolderWithError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ENOSPC);
    // The partially written copy is removed, leaving the data partition empty and the system side
    // untouched.
    EXPECT_EQ(names(kData), std::set<std::string>{});
    EXPECT_EQ(snapshot(kSystemLibrary), system);

    // And the system partition for the way back: the link stays.
    removeAll(kFonts);
    // kData was shrunk above, so it is remounted at 4 MB before fonts are planted there.
    ASSERT_EQ(mount(nullptr, kData.c_str(), nullptr, MS_REMOUNT, "size=4m"), 0);
    plantFontsOnData();
    SWTest::writeFile(kDataFonts + "/Core/Large.ttc", std::string(200000, 'l'));
    shrink(kSystemLibrary);
    const Snapshot data = snapshot(kData);
    ASSERT_FALSE(SWFontsFolderMover().moveFolderWithError(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ENOSPC);
    // The failed move back keeps the link at the system path, so the fonts stay usable from the
    // data copy.
    EXPECT_EQ(names(kSystemLibrary), std::set<std::string>{"Fonts"});
    EXPECT_EQ(kindOf(kFonts), "link /var/Fonts");
    EXPECT_EQ(snapshot(kData), data);
    expectFontsUsable();
}

}  // namespace
