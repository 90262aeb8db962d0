// Stored wallpapers inside a populated device: loose files grouped by their
// thumbnails (below iOS 13) and ".wallpaper" folders (from iOS 13), their
// images and thumbnails, and deletions that take one wallpaper and nothing
// of another.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "DeviceDeletables.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Deletable/SWWallpaperList.h"

namespace {

// Rooted at / because these tests run inside the device image; it writes the links and files the
// tests plant.
const DeviceImage kDevice("/");
// L is the loose wallpaper folder and C the collections folder, each with a trailing slash so
// names can be appended directly.
const std::string L = std::string(DeviceDeletables::kLooseWallpaperFolder) + "/";
const std::string C = std::string(DeviceDeletables::kWallpaperCollections) + "/";

// lstat examines a link itself, so a link counts as existing even if its target is gone.
bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A std::map keyed by identifier, so the comparison ignores the list's own order.
std::map<std::string, std::vector<std::string>> itemsByIdentifier(SWWallpaperList& list) {
    std::map<std::string, std::vector<std::string>> items;
    for (const auto& item : list.allItems()) items[item->identifier()] = item->paths();
    return items;
}

// Returns nullptr when no wallpaper has the identifier; callers ASSERT_TRUE before using the
// result.
std::shared_ptr<SWWallpaper> wallpaper(SWWallpaperList& list, const std::string& identifier) {
    for (const auto& item : list.wallpapers())
        if (item->identifier() == identifier) return item;
    return nullptr;
}

// Linear search over allItems, returning NSNotFound when the identifier is absent.
NSUInteger indexOf(SWWallpaperList& list, const std::string& identifier) {
    auto all = list.allItems();
    for (NSUInteger i = 0; i < all.size(); ++i)
        if (all[i]->identifier() == identifier) return i;
    return NSNotFound;
}

class WallpaperList : public ::testing::Test {
protected:
    // Undoes the version each test forces, so that test's layout does not carry into the next one.
    void TearDown() override { SWSetFoundationVersionNumberForTesting(-1); }
};

TEST_F(WallpaperList, BelowIOS13LooseFilesAreGroupedByTheirThumbnails) {
    // Forcing the iOS 11 version selects the layout in which loose files are grouped by their
    // thumbnails.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_11_0);
    SWWallpaperList list;
    // Each identifier is the shared file stem: "100" gathers its "@2x~iphone" image and thumbnail.
    // Sketch and 1200 show that a thumbnail alone still makes a wallpaper.
    std::map<std::string, std::vector<std::string>> expected{
        {L + "1", {L + "1.jpg", L + "1.m4v", L + "1.thumbnail.jpg"}},
        {L + "10", {L + "10.jpg", L + "10.thumbnail.jpg"}},
        {L + "100", {L + "100.thumbnail@2x~iphone.png", L + "100@2x~iphone.png"}},
        {L + "Sketch", {L + "Sketch.thumbnail.png"}},
        // The folders' files are loose files to this layout.
        {C + "Blooms/1100.wallpaper/1100", {C + "Blooms/1100.wallpaper/1100.png", C + "Blooms/1100.wallpaper/1100.thumbnail.png"}},
        {C + "Blooms/1200.wallpaper/1200", {C + "Blooms/1200.wallpaper/1200.thumbnail.png"}},
        {C + "Lines/1300.wallpaper/1300",
         {C + "Lines/1300.wallpaper/1300.jpg", C + "Lines/1300.wallpaper/1300.mp4",
          C + "Lines/1300.wallpaper/1300.thumbnail.jpg"}},
    };
    // The map is compared whole, so other files in the loose folder, such as notes.txt and
    // default.jpg from the deletion test, are expected to form no wallpaper.
    EXPECT_EQ(itemsByIdentifier(list), expected);
    // In the order of the sorted files.
    EXPECT_EQ(list.itemAtIndex(0)->identifier(), C + "Blooms/1100.wallpaper/1100");
    // The collection paths sort ahead of the loose ones, so the three collection wallpapers take
    // indexes 0 to 2 and L + "1" is at index 3.
    EXPECT_EQ(list.itemAtIndex(3)->identifier(), L + "1");

    auto sketch = wallpaper(list, L + "Sketch");
    ASSERT_TRUE(sketch);
    EXPECT_EQ(sketch->title(), "Sketch");
    // With no full image, the thumbnail serves as the wallpaper path.
    EXPECT_EQ(sketch->wallpaperPath(), L + "Sketch.thumbnail.png");
    EXPECT_TRUE(sketch->image());

    auto hundred = wallpaper(list, L + "100");
    ASSERT_TRUE(hundred);
    auto thumbnail = hundred->thumbnail();
    ASSERT_TRUE(thumbnail);
    // The thumbnail of the "@2x~iphone" group is expected to measure 60 by 60.
    EXPECT_EQ(thumbnail->size().width, 60);
    EXPECT_EQ(thumbnail->size().height, 60);
    EXPECT_FALSE(hundred->humanReadableSize().empty());
}

TEST_F(WallpaperList, DeletingOneWallpaperNeverTouchesAnother) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_11_0);
    SWWallpaperList list;
    size_t count = list.numberOfItems();
    NSUInteger one = indexOf(list, L + "1");
    ASSERT_NE(one, NSNotFound);
    list.deleteItemAtIndex(one);
    EXPECT_EQ(list.numberOfItems(), count - 1);
    // Every file of the group goes, including the video.
    for (const char* gone : {"1.jpg", "1.m4v", "1.thumbnail.jpg"}) EXPECT_FALSE(exists(L + gone)) << gone;
    // Files whose names only begin with "1", such as the "10" and "100" groups, and files in no
    // group are expected to survive.
    for (const char* kept : {"10.jpg", "10.thumbnail.jpg", "100@2x~iphone.png", "0000.jpg", "default.jpg",
                             "default.thumbnail.jpg", "Bloom-poster.thumbnail.png", "notes.txt"})
        EXPECT_TRUE(exists(L + kept)) << kept;
    // Rereading the folder shows the deletion reached the disk and not just the list.
    list.reloadItems();
    EXPECT_EQ(list.numberOfItems(), count - 1);
    EXPECT_NE(indexOf(list, L + "10"), NSNotFound);
}

TEST_F(WallpaperList, FromIOS13EachWallpaperIsAFolder) {
    // From iOS 13 each ".wallpaper" folder is one item, and the loose folder contributes nothing.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    SWWallpaperList list;
    std::vector<std::string> identifiers;
    for (const auto& item : list.allItems()) identifiers.push_back(item->identifier());
    EXPECT_EQ(identifiers, (std::vector<std::string>{C + "Blooms/1100.wallpaper", C + "Blooms/1200.wallpaper",
                                                     C + "Lines/1300.wallpaper"}));
    auto lines = wallpaper(list, C + "Lines/1300.wallpaper");
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->title(), "1300");
    // imagePaths leaves out the .mp4 and lists the image before its thumbnail.
    EXPECT_EQ(lines->imagePaths(), (std::vector<std::string>{C + "Lines/1300.wallpaper/1300.jpg",
                                                             C + "Lines/1300.wallpaper/1300.thumbnail.jpg"}));
    EXPECT_EQ(lines->wallpaperPath(), C + "Lines/1300.wallpaper/1300.jpg");
    EXPECT_TRUE(lines->thumbnail());
    auto thumbnailOnly = wallpaper(list, C + "Blooms/1200.wallpaper");
    ASSERT_TRUE(thumbnailOnly);
    // A folder with only a thumbnail uses it as the wallpaper.
    EXPECT_EQ(thumbnailOnly->wallpaperPath(), C + "Blooms/1200.wallpaper/1200.thumbnail.png");

    // The whole folder goes; the sibling folder and a loose file directly in a collection stay.
    list.deleteItemAtIndex(indexOf(list, C + "Blooms/1100.wallpaper"));
    EXPECT_FALSE(exists(C + "Blooms/1100.wallpaper"));
    EXPECT_TRUE(exists(C + "Blooms/1200.wallpaper/1200.thumbnail.png"));
    EXPECT_TRUE(exists(C + "Lines/loose.png"));
    EXPECT_EQ(list.numberOfItems(), 2u);
}

TEST_F(WallpaperList, LinksAreNeitherWalkedNorFollowedWhenDeleting) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    // A folder wallpaper that is a link, and a link inside a wallpaper
    // folder to a file outside.
    ASSERT_TRUE(kDevice.makeLink(C + "Linked.wallpaper", "/Library/Dictionaries"));
    // The inner link points at a file of the loose folder, which must survive deleting its folder.
    ASSERT_TRUE(kDevice.makeLink(C + "Lines/1300.wallpaper/outside.png", "/Library/Wallpaper/iPhone/10.jpg"));
    SWWallpaperList list;
    // A ".wallpaper" entry that is itself a link is not listed at all.
    EXPECT_EQ(indexOf(list, C + "Linked.wallpaper"), NSNotFound);
    list.deleteItemAtIndex(indexOf(list, C + "Lines/1300.wallpaper"));
    EXPECT_FALSE(exists(C + "Lines/1300.wallpaper"));
    EXPECT_TRUE(exists(L + "10.jpg"));
    // The target folder of the linked entry is untouched.
    EXPECT_TRUE(exists("/Library/Dictionaries/Wordbook.dictionary/Contents/Info.plist"));
    // Removes only the link that this test planted.
    unlink((C + "Linked.wallpaper").c_str());
}

TEST_F(WallpaperList, AWallpaperThatCannotBeRemovedStaysListed) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    // A collection on a file system that has become read-only.
    const std::string locked = C + "Locked";
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(locked, true));
    // A small tmpfs is mounted over the collection, filled, and then remounted read-only, so
    // removing the wallpaper inside it fails.
    ASSERT_EQ(mount("tmpfs", locked.c_str(), "tmpfs", 0, "size=64k,mode=0755"), 0);
    ASSERT_TRUE(kDevice.writeFile(locked + "/1400.wallpaper/1400.jpg", "jpeg"));
    ASSERT_EQ(mount(nullptr, locked.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    SWWallpaperList list;
    size_t count = list.numberOfItems();
    NSUInteger index = indexOf(list, locked + "/1400.wallpaper");
    ASSERT_NE(index, NSNotFound);
    // A failed removal returns false, and the item keeps its index and the count is unchanged.
    EXPECT_FALSE(list.deleteItemAtIndex(index));
    EXPECT_EQ(list.numberOfItems(), count);
    EXPECT_EQ(indexOf(list, locked + "/1400.wallpaper"), index);
    EXPECT_TRUE(exists(locked + "/1400.wallpaper/1400.jpg"));
    // Beyond the list nothing is deleted either.
    EXPECT_FALSE(list.deleteItemAtIndex(count));
    // Unmounting drops the tmpfs and the files on it, so the listed folder no longer exists.
    // Deleting it is then expected to succeed and shrink the list.
    ASSERT_EQ(umount(locked.c_str()), 0);
    EXPECT_TRUE(list.deleteItemAtIndex(index));
    EXPECT_EQ(list.numberOfItems(), count - 1);
    // Removes the empty folder the tmpfs was mounted on.
    NSFileManager::removeItemAtPath(locked);
}

}  // namespace
