// Togglable files inside a device: the layouts a switch meets on disk, the
// moves it makes as root, and the package lists it keeps in step.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Model/Items/Togglable/SWTogglablePkgFile.h"
#include "TestSupport.h"

namespace {

// The kinds of thing a test puts at either path of the switch.
enum class Item { None, File, Folder, DanglingLink, FolderLink, Twin };

// Names a kind for SCOPED_TRACE; the last return is reached only for a value outside the enum.
const char* describe(Item item) {
    switch (item) {
        case Item::None: return "none";
        case Item::File: return "file";
        case Item::Folder: return "folder";
        case Item::DanglingLink: return "dangling link";
        case Item::FolderLink: return "link to a folder";
        case Item::Twin: return "hard link to the other path";
    }
    return "?";
}

// Twin hard-links to other, so other must exist first: the tests make the enabled path before the
// disabled one and use Twin only for the disabled path. An ASSERT here returns only from make, not
// from the test.
void make(const std::string& path, Item item, const std::string& contents, const std::string& other) {
    switch (item) {
        case Item::None: break;
        case Item::File: SWTest::writeFile(path, contents); break;
        case Item::Folder: ASSERT_EQ(mkdir(path.c_str(), 0755), 0); break;
        case Item::DanglingLink: ASSERT_EQ(symlink("/nowhere/at/all", path.c_str()), 0); break;
        case Item::FolderLink: ASSERT_EQ(symlink("/private/var/tmp", path.c_str()), 0); break;
        case Item::Twin: ASSERT_EQ(link(other.c_str(), path.c_str()), 0); break;
    }
}

// What lies at a path: its kind, and a file's contents.
std::string seen(const std::string& path) {
    struct stat st;
    // lstat keeps a link from being followed, so a moved link is seen as a link with its target;
    // the buffer is zero-filled and readlink is given one byte less, so the text stays terminated.
    if (lstat(path.c_str(), &st) != 0) return "none";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISLNK(st.st_mode)) {
        char target[256] = {};
        readlink(path.c_str(), target, sizeof target - 1);
        return std::string("link to ") + target;
    }
    // "file " and then the contents, so a moved file shows which side it came from, E or D.
    return "file " + SWTest::readFile(path);
}

// A file type with its own extensions; initWithIdentifier<Addon> uses them to derive the second
// path from the one given.
class Addon : public SWTogglableFile {
public:
    using SWTogglableFile::SWTogglableFile;
    static std::optional<std::string> enabledExtension() { return "dylib"; }
    static std::optional<std::string> disabledExtension() { return "disabled"; }
};

TEST(TogglableFileTest, LayoutsStatesAndApplying) {
    // The moves are made as root inside a device; outside one, the test stops here.
    ASSERT_TRUE(SWTest::insideDevice());
    // made: whether an item is created; state: the wish and the disk state at start;
    // currentIsEnabled: which path is current; applied: the result of asking for the other state;
    // the last two: what seen() reports afterwards, "" where no item is made.
    const struct {
        Item enabled, disabled;
        bool made;
        bool state;
        bool currentIsEnabled;
        bool applied;  // after asking for the other state
        std::string enabledAfter, disabledAfter;
    } cases[] = {
        {Item::File, Item::None, true, true, true, true, "none", "file E"},
        {Item::None, Item::File, true, false, false, true, "file D", "none"},
        {Item::File, Item::File, true, true, true, true, "none", "file E"},  // the file at the target gives way
        {Item::Folder, Item::File, true, false, false, false, "folder", "file D"},  // never replaces a folder
        {Item::File, Item::Folder, true, true, true, false, "file E", "folder"},
        {Item::Folder, Item::None, false, false, false, false, "", ""},
        {Item::None, Item::None, false, false, false, false, "", ""},
        {Item::DanglingLink, Item::None, true, true, true, true, "none", "link to /nowhere/at/all"},
        {Item::FolderLink, Item::None, true, true, true, true, "none", "link to /private/var/tmp"},
        {Item::None, Item::FolderLink, true, false, false, true, "link to /private/var/tmp", "none"},
        // One file under both names: only the target's name is left.
        {Item::File, Item::Twin, true, true, true, true, "none", "file E"},
    };
    // Example: a file E alone at the enabled path starts enabled, and disabling moves it, leaving
    // "none" and "file E". A folder at the enabled path is never replaced, so with a file D beside
    // it the item is disabled and the move fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("enabled: ") + describe(c.enabled) + ", disabled: " + describe(c.disabled));
        SWTest::TemporaryDirectory dir;
        const std::string enabled = dir / "Tweak.dylib", disabled = dir / "Tweak.disabled";
        make(enabled, c.enabled, "E", disabled);
        make(disabled, c.disabled, "D", enabled);
        // Both paths are passed directly; with only a folder or with nothing at all, no item is
        // made.
        auto item = SWTogglableFile::initWithIdentifier(NSStringPathAdditions::lastPathComponent(enabled), enabled, disabled);
        ASSERT_EQ(item != nullptr, c.made);
        if (!item) continue;
        EXPECT_EQ(item->enabledState(), c.state);
        EXPECT_EQ(item->currentEnabledState(), c.state);
        EXPECT_EQ(item->currentPath(), c.currentIsEnabled ? enabled : disabled);
        // Nothing was asked, so applying does nothing and returns false.
        EXPECT_FALSE(item->applyChanges()) << "nothing asked";
        // discardChanges also returns false while wish and disk agree.
        EXPECT_FALSE(item->discardChanges());

        const std::string enabledBefore = seen(enabled), disabledBefore = seen(disabled);
        item->setEnabledState(!c.state);
        // setEnabledState leaves the disk alone.
        EXPECT_EQ(seen(enabled), enabledBefore) << "setting only records the wish";
        EXPECT_EQ(seen(disabled), disabledBefore);
        EXPECT_EQ(item->applyChanges(), c.applied);
        EXPECT_EQ(seen(enabled), c.enabledAfter);
        EXPECT_EQ(seen(disabled), c.disabledAfter);
        // A failed move keeps the wish; it is not reset to the disk state.
        EXPECT_EQ(item->enabledState(), !c.state) << "applying never changes the wish";
        // After success, disk and wish agree; after failure they differ, and discardChanges then
        // returns true.
        EXPECT_EQ(item->currentEnabledState() == item->enabledState(), c.applied);
        EXPECT_EQ(item->discardChanges(), !c.applied);
    }
}

TEST(TogglableFileTest, ExtensionsNameTheTwoPaths) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "Clock.disabled", "D");
    // Given the disabled path, Addon derives the enabled one by swapping the extension:
    // Clock.disabled gives Clock.dylib.
    auto addon = SWTogglableFile::initWithIdentifier<Addon>("Clock", dir / "Clock.disabled");
    ASSERT_NE(addon, nullptr);
    EXPECT_EQ(addon->enabledPath(), dir / "Clock.dylib");
    EXPECT_EQ(addon->disabledPath(), dir / "Clock.disabled");
    EXPECT_FALSE(addon->enabledState());
    EXPECT_NE(SWTogglableFile::initWithIdentifier<Addon>("Clock", dir / "Clock.dylib"), nullptr);
    // A path with some other extension, or with none, gives no item.
    EXPECT_EQ(SWTogglableFile::initWithIdentifier<Addon>("Clock", dir / "Clock.plist"), nullptr);
    EXPECT_EQ(SWTogglableFile::initWithIdentifier<Addon>("Clock", dir / "Clock"), nullptr);
    EXPECT_EQ(SWTogglableFile::initWithIdentifier<>("Clock", dir / "Clock.disabled"), nullptr) << "the base names none";
}

TEST(TogglableFileTest, TheTargetsFolderIsMadeWhereSomethingElseStands) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "Tweak.dylib", "E");
    SWTest::writeFile(dir / "Off", "a file where the folder belongs");
    // The target's path runs through Off, which is a file and not the target's direct folder.
    auto item = SWTogglableFile::initWithIdentifier("Tweak", dir / "Tweak.dylib", dir / "Off/Deeper/Tweak.disabled");
    ASSERT_NE(item, nullptr);
    item->setEnabledState(false);
    // Off lies two levels above the target, so it is not replaced, the move fails, and Off stays
    // as it was.
    EXPECT_FALSE(item->applyChanges()) << "only the folder that holds the target is replaced";
    EXPECT_EQ(seen(dir / "Off"), "file a file where the folder belongs");

    // Here Off directly holds the target, so the file standing there is replaced by a folder and
    // the move succeeds.
    auto shallow = SWTogglableFile::initWithIdentifier("Tweak", dir / "Tweak.dylib", dir / "Off/Tweak.disabled");
    shallow->setEnabledState(false);
    EXPECT_TRUE(shallow->applyChanges());
    EXPECT_EQ(seen(dir / "Off/Tweak.disabled"), "file E");

    // The file now lies at Off/Tweak.disabled from the step above; enabling moves it to A/B and
    // makes both folders.
    auto missing = SWTogglableFile::initWithIdentifier("Tweak", dir / "A/B/Tweak.dylib", dir / "Off/Tweak.disabled");
    missing->setEnabledState(true);
    EXPECT_TRUE(missing->applyChanges()) << "missing folders are made";
    EXPECT_EQ(seen(dir / "A/B/Tweak.dylib"), "file E");
}

TEST(TogglableFileTest, NoUsersLinkLeadsTheMove) {
    // The mobile user's link in place of the target's folder is replaced by
    // a real folder; the folder it pointed to is not written.
    SWTest::TemporaryDirectory dir;
    const std::string outside = dir / "outside";
    mkdir(outside.c_str(), 0755);
    SWTest::writeFile(dir / "Tweak.dylib", "E");
    ASSERT_EQ(symlink(outside.c_str(), (dir / "Off").c_str()), 0);
    // The link is owned by uid 501, the mobile user of the comment above.
    lchown((dir / "Off").c_str(), 501, 501);
    auto item = SWTogglableFile::initWithIdentifier("Tweak", dir / "Tweak.dylib", dir / "Off/Tweak.disabled");
    ASSERT_NE(item, nullptr);
    item->setEnabledState(false);
    EXPECT_TRUE(item->applyChanges());
    EXPECT_EQ(seen(dir / "Off"), "folder");
    EXPECT_EQ(seen(dir / "Off/Tweak.disabled"), "file E");
    // The folder the link pointed to receives nothing.
    EXPECT_EQ(seen(outside + "/Tweak.disabled"), "none");

    // A file reached through the user's link is not moved at all.
    SWTest::writeFile(outside + "/Other.dylib", "O");
    ASSERT_EQ(symlink(outside.c_str(), (dir / "Linked").c_str()), 0);
    lchown((dir / "Linked").c_str(), 501, 501);
    // The enabled path runs through a link owned by uid 501.
    auto through = SWTogglableFile::initWithIdentifier("Other", dir / "Linked/Other.dylib", dir / "Other.disabled");
    ASSERT_NE(through, nullptr);
    through->setEnabledState(false);
    // The move is refused: the file stays where the link led, and nothing appears at the disabled
    // path.
    EXPECT_FALSE(through->applyChanges());
    EXPECT_EQ(seen(outside + "/Other.dylib"), "file O");
    EXPECT_EQ(seen(dir / "Other.disabled"), "none");
}

TEST(TogglableFileTest, AFailedMoveKeepsTheWish) {
    // Two mounts of the sandbox: a rename between them fails.
    const std::string enabled = "/Library/TogglableTest/Tweak.dylib";
    // Written through the device image under /Library, while dir lies on the other mount.
    ASSERT_TRUE(DeviceImage("/").writeFile(enabled, "E"));
    SWTest::TemporaryDirectory dir;
    auto item = SWTogglableFile::initWithIdentifier("Tweak", enabled, dir / "Tweak.disabled");
    ASSERT_NE(item, nullptr);
    item->setEnabledState(false);
    // The rename across mounts fails, so applyChanges returns false and the file stays.
    EXPECT_FALSE(item->applyChanges());
    EXPECT_EQ(seen(enabled), "file E");
    // The wish stays disabled while the disk stays enabled; discardChanges brings the wish back to
    // the disk.
    EXPECT_FALSE(item->enabledState());
    EXPECT_TRUE(item->currentEnabledState());
    EXPECT_TRUE(item->discardChanges());
    EXPECT_TRUE(item->enabledState());
    // Removes the folder made for this test.
    NSFileManager::removeItemAtPath("/Library/TogglableTest");
}

TEST(TogglablePkgFileTest, ThePackagesListFollowsTheSwitch) {
    SWTest::TemporaryDirectory dir;
    const std::string enabled = dir / "Clock.dylib", disabled = dir / "Clock.disabled";
    SWTest::writeFile(enabled, "E");
    const std::string list = "/var/lib/dpkg/info/com.example.clock.list";
    // A line that is not plain ASCII, which the rewrite must keep byte for byte.
    const std::string latin = "/Library/Caf\xe9.plist\n";
    SWTest::writeFile(list, "/.\n" + enabled + "\n" + latin);
    // Gives the list an old, fixed modification time, checked after the rewrites.
    const struct timespec old[2] = {{1400000000, 0}, {1400000000, 0}};
    utimensat(AT_FDCWD, list.c_str(), old, 0);

    auto item = SWTogglableFile::initWithIdentifier<SWTogglablePkgFile>("Clock", enabled, disabled);
    ASSERT_NE(item, nullptr);
    // dpkg keeps a package's files in /var/lib/dpkg/info/<identifier>.list, the file written
    // above.
    item->setPackage(std::make_shared<SWPackage>("com.example.clock"));
    item->setEnabledState(false);
    EXPECT_TRUE(item->applyChanges());
    // Disabling appends the disabled path as a new line; the lines already there stay.
    EXPECT_EQ(SWTest::readFile(list), "/.\n" + enabled + "\n" + latin + disabled + "\n");
    item->setEnabledState(true);
    EXPECT_TRUE(item->applyChanges());
    // Enabling removes the line it added; the enabled path was listed already and is not added
    // twice.
    EXPECT_EQ(SWTest::readFile(list), "/.\n" + enabled + "\n" + latin);
    struct stat st;
    ASSERT_EQ(stat(list.c_str(), &st), 0);
    // Both rewrites keep the list's modification time.
    EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);

    // Without a package, or when the move fails, no list is touched.
    item->setPackage(nullptr);
    item->setEnabledState(false);
    // Without a package the file still moves; only the list is left alone.
    EXPECT_TRUE(item->applyChanges());
    EXPECT_EQ(SWTest::readFile(list), "/.\n" + enabled + "\n" + latin);
    item->setPackage(std::make_shared<SWPackage>("com.example.clock"));
    // The file now lies at the disabled path; a folder at the enabled path makes the move back
    // fail.
    mkdir(enabled.c_str(), 0755);
    item->setEnabledState(true);
    EXPECT_FALSE(item->applyChanges());
    EXPECT_EQ(SWTest::readFile(list), "/.\n" + enabled + "\n" + latin);

    // Disabling a file whose two names are one file lists the disabled path.
    rmdir(enabled.c_str());
    // The enabled path becomes a second name of the disabled file.
    ASSERT_EQ(link(disabled.c_str(), enabled.c_str()), 0);
    auto twin = SWTogglableFile::initWithIdentifier<SWTogglablePkgFile>("Clock", enabled, disabled);
    ASSERT_NE(twin, nullptr);
    twin->setPackage(std::make_shared<SWPackage>("com.example.clock"));
    twin->setEnabledState(false);
    EXPECT_TRUE(twin->applyChanges());
    // Only the disabled name is left, and the list gains the disabled path, as after a plain move.
    EXPECT_EQ(seen(enabled), "none");
    EXPECT_EQ(SWTest::readFile(list), "/.\n" + enabled + "\n" + latin + disabled + "\n");
    // Removes the list file this test created.
    unlink(list.c_str());
}

}  // namespace
