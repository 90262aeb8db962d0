// Deletable items on the host: the base item's checks and kept size, the
// wallpaper grouping, the dictionary removal path, the thumbnail's square
// and the limits on what a thumbnail decodes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DeviceDeletables.h"
#include "DeviceImage.h"
#include "Foundation/NSException.h"
#include "Model/Items/Deletable/SWDLDictionaryList.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "Model/Items/Deletable/SWWallpaper.h"
#include "Model/Items/Deletable/SWWallpaperList.h"
#include "Categories/UIImage+Tools.h"
#include "TestSupport.h"

namespace {

using Groups = std::vector<std::pair<std::string, std::vector<std::string>>>;

TEST(DeletableItem, RequiresAnIdentifierAndAPath) {
    // The constructor throws NSException when given no paths or an empty identifier.
    EXPECT_THROW(SWDeletableItem({}, "id"), NSException);
    EXPECT_THROW(SWDeletableItem({"/a"}, ""), NSException);
    // With a single path, that path serves as identifier, title and the only entry in paths().
    SWDeletableItem item("/var/mobile/x.plist");
    EXPECT_EQ(item.identifier(), "/var/mobile/x.plist");
    EXPECT_EQ(item.title(), "/var/mobile/x.plist");
    EXPECT_EQ(item.paths(), std::vector<std::string>{"/var/mobile/x.plist"});
}

TEST(DeletableItem, SizeIsMeasuredOnceOverEveryPath) {
    SWTest::TemporaryDirectory folder;
    SWTest::writeFile(folder / "a", std::string(1024, 'a'));
    SWTest::writeFile(folder / "b", std::string(512, 'b'));
    SWDeletableItem item({folder / "a", folder / "b", folder / "missing"}, "ab");
    std::string size = item.humanReadableSize();
    // 1024 + 512 = 1536 bytes, and 1536 / 1024 = 1.50, so the text shows "1.50"; the missing path
    // adds nothing and does not fail the measurement.
    EXPECT_NE(size.find("1.50"), std::string::npos) << size;
    SWTest::writeFile(folder / "a", std::string(100000, 'a'));
    // The file grew to 100000 bytes, yet the text is unchanged: the size is measured on the first
    // call and kept.
    EXPECT_EQ(item.humanReadableSize(), size);
}

TEST(PreferenceFile, TitleFromTheFileName) {
    // The cases pin the rule. ".plist" is dropped. Three or more dotted parts lose the first two,
    // and two parts lose the first, so ".hidden" keeps "hidden". What is left joins with
    // underscores, e.g. a.b.c.d.e becomes c_d_e.
    for (const auto& [path, title] : std::vector<std::pair<std::string, std::string>>{
             {"/p/com.example.app.settings.plist", "app_settings"},
             {"/p/com.example.app.plist", "app"},
             {"/p/com.example.plist", "example"},
             {"/p/example.plist", "example"},
             {"/p/a.b.c.d.e.plist", "c_d_e"},
             {"/p/.hidden.plist", "hidden"},
             {"/p/libactivator.plist", "libactivator"},
         }) {
        EXPECT_EQ(SWPreferenceFile::titleForPath(path), title) << path;
        // The static helper and a constructed item's title() must agree for every path.
        EXPECT_EQ(SWPreferenceFile(path).title(), title) << path;
    }
}

TEST(PreferenceFileList, WhichNamesAreListed) {
    // A differently cased "COM.APPLE" name is listed while "com.apple.springboard.plist" is not.
    // Other rejected names include a wrong extension, an unexpanded build placeholder and
    // ".GlobalPreferences.plist".
    for (const char* name : {"com.googleapps.plist", "com.example.app.plist", "example.plist", "COM.APPLE.x.plist",
                             "google.com.plist"})
        EXPECT_TRUE(SWPreferenceFileList::isListedName(name)) << name;
    for (const char* name : {"com.apple.springboard.plist", "group.com.apple.foo.plist", "com.google.Maps.plist",
                             "com.example.plist.bak", "com.example.txt", "${PRODUCT_NAME}.plist", "addaily.plist",
                             ".GlobalPreferences.plist", "UITextInputContextIdentifiers.plist", "kbd.plist"})
        EXPECT_FALSE(SWPreferenceFileList::isListedName(name)) << name;
    // The exclusion list holds exactly 13 names. Known files map a file name to a fixed title,
    // e.g. WinterBoard's file to "winterboard".
    EXPECT_EQ(SWPreferenceFileList::excludedPreferenceFiles().size(), 13u);
    EXPECT_EQ(SWPreferenceFileList::knownPreferenceFiles().at("com.saurik.WinterBoard.plist"), "winterboard");
}

struct GroupingCase {
    const char* name;
    // The files are given already sorted, as groupFiles expects them.
    std::vector<std::string> files;  // sorted
    Groups groups;
};

class WallpaperGrouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(WallpaperGrouping, GroupsFilesByTheirThumbnailsName) {
    EXPECT_EQ(SWWallpaperList::groupFiles(GetParam().files), GetParam().groups);
}

const std::string W = "/Library/Wallpaper/";

// The name lambda makes each case's name the test's suffix, so names must stay letters, digits and
// underscores, as googletest requires. Across the cases, a group starts only at a thumbnail, and a
// file joins it when the thumbnail's base name is followed by a dot, "@" or "~". "10.jpg" without
// a thumbnail is dropped, and "default" and "-poster" thumbnails start no group.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallpaperGrouping,
    ::testing::Values(
        GroupingCase{"OneAndTenAreTwoWallpapers",
                     {W + "1.jpg", W + "1.m4v", W + "1.thumbnail.jpg", W + "10.jpg", W + "10.thumbnail.jpg"},
                     {{W + "1", {W + "1.jpg", W + "1.m4v", W + "1.thumbnail.jpg"}},
                      {W + "10", {W + "10.jpg", W + "10.thumbnail.jpg"}}}},
        GroupingCase{"TenWithoutThumbnailStaysOutOfOne",
                     {W + "1.jpg", W + "1.thumbnail.jpg", W + "10.jpg"},
                     {{W + "1", {W + "1.jpg", W + "1.thumbnail.jpg"}}}},
        GroupingCase{"StrayFileBeforeDoesNotBlock",
                     {W + "0000.jpg", W + "1.jpg", W + "1.thumbnail.jpg", W + "2.jpg", W + "2.thumbnail.jpg"},
                     {{W + "1", {W + "1.jpg", W + "1.thumbnail.jpg"}}, {W + "2", {W + "2.jpg", W + "2.thumbnail.jpg"}}}},
        GroupingCase{"StrayFileBetweenDoesNotBlock",
                     {W + "1.jpg", W + "1.thumbnail.jpg", W + "1a.jpg", W + "1b.thumbnail.jpg"},
                     {{W + "1", {W + "1.jpg", W + "1.thumbnail.jpg"}}, {W + "1b", {W + "1b.thumbnail.jpg"}}}},
        GroupingCase{"ScaleAndDeviceMarksBelong",
                     {W + "100.thumbnail@2x~iphone.png", W + "100@2x~iphone.png"},
                     {{W + "100", {W + "100.thumbnail@2x~iphone.png", W + "100@2x~iphone.png"}}}},
        GroupingCase{"DefaultAndPosterStartNoGroup",
                     {W + "Bloom-poster.thumbnail.png", W + "default.jpg", W + "default.thumbnail.jpg"},
                     {}},
        GroupingCase{"ThumbnailOnly", {W + "Sketch.thumbnail.png"}, {{W + "Sketch", {W + "Sketch.thumbnail.png"}}}},
        GroupingCase{"RepeatedNameIsOneWallpaper",
                     {W + "5.thumbnail.jpg", W + "5.thumbnail@2x.jpg"},
                     {{W + "5", {W + "5.thumbnail.jpg", W + "5.thumbnail@2x.jpg"}}}},
        GroupingCase{"LongerNameWins",
                     {W + "a.b.jpg", W + "a.b.thumbnail.jpg", W + "a.jpg", W + "a.thumbnail.jpg"},
                     {{W + "a.b", {W + "a.b.jpg", W + "a.b.thumbnail.jpg"}}, {W + "a", {W + "a.jpg", W + "a.thumbnail.jpg"}}}},
        GroupingCase{"LetterAfterTheNameIsAnotherWallpaper",
                     {W + "Fish.thumbnail.png", W + "Fishbowl.png", W + "Fishé.png"},
                     {{W + "Fish", {W + "Fish.thumbnail.png"}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WallpaperList, SortsAsThePlatformComparesTexts) {
    // UTF-16 order puts U+FF01 after U+1F600 (a surrogate pair), which byte
    // order does not.
    std::vector<std::string> paths{"/b", "/\xEF\xBC\x81", "/\xF0\x9F\x98\x80", "/B", "/a"};
    SWWallpaperList::sortPaths(paths);
    // Uppercase "B" sorts before "a" and "b". The astral emoji sorts before U+FF01 because its
    // leading surrogate is the smaller UTF-16 code unit.
    EXPECT_EQ(paths, (std::vector<std::string>{"/B", "/a", "/b", "/\xF0\x9F\x98\x80", "/\xEF\xBC\x81"}));
}

TEST(Wallpaper, TitlesAndImagePaths) {
    SWFileWallpaper loose({W + "1.jpg", W + "1.m4v", W + "1.thumbnail.jpg"}, W + "1");
    EXPECT_EQ(loose.title(), "1");
    // imagePaths leaves out the .m4v video.
    EXPECT_EQ(loose.imagePaths(), (std::vector<std::string>{W + "1.jpg", W + "1.thumbnail.jpg"}));
    EXPECT_EQ(loose.thumbnailPath(), W + "1.thumbnail.jpg");
    // wallpaperPath picks the non-thumbnail image.
    EXPECT_EQ(loose.wallpaperPath(), W + "1.jpg");

    SWFileWallpaper only({W + "Sketch.thumbnail.png"}, W + "Sketch");
    // A lone thumbnail serves as both the wallpaper image and the thumbnail.
    EXPECT_EQ(only.wallpaperPath(), W + "Sketch.thumbnail.png");
    EXPECT_EQ(only.thumbnailPath(), W + "Sketch.thumbnail.png");

    SWFileWallpaper video({W + "2.m4v"}, W + "2");
    EXPECT_TRUE(video.imagePaths().empty());
    // A video-only wallpaper has no image paths, an empty wallpaperPath and no thumbnail.
    EXPECT_FALSE(video.wallpaperPath());
    EXPECT_EQ(video.thumbnail(), nullptr);

    SWDirWallpaper folder(W + "Collections/Blooms/1100.wallpaper");
    // A directory wallpaper takes its title from the folder name without ".wallpaper".
    EXPECT_EQ(folder.title(), "1100");
    EXPECT_TRUE(SWWallpaper::pathIsThumbnail("/x/a.thumbnail@2x.png"));
    // Only the file name decides whether a path is a thumbnail; a ".thumbnail" folder does not
    // count.
    EXPECT_FALSE(SWWallpaper::pathIsThumbnail("/x.thumbnail/a.png"));
}

TEST(Wallpaper, ThumbnailTakesTheLargestCentredSquare) {
    struct Case {
        CGSize size;
        CGRect crop;
    };
    // The side is min(width, height) and the origin centres it at (width - side) / 2, with no
    // rounding. For 301x200 that gives x = 101 / 2 = 50.5; for 1x500 it gives y = 499 / 2 = 249.5.
    for (const auto& c : std::vector<Case>{{{300, 200}, {50, 0, 200, 200}},
                                          {{200, 300}, {0, 50, 200, 200}},
                                          {{100, 100}, {0, 0, 100, 100}},
                                          {{301, 200}, {50.5, 0, 200, 200}},
                                          {{1, 500}, {0, 249.5, 1, 1}}}) {
        CGRect crop = SWWallpaper::thumbnailCropRect(c.size);
        EXPECT_EQ(crop.origin.x, c.crop.origin.x) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(crop.origin.y, c.crop.origin.y) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(crop.size.width, c.crop.size.width) << c.size.width << "x" << c.size.height;
        EXPECT_EQ(crop.size.height, c.crop.size.height) << c.size.width << "x" << c.size.height;
    }
}

TEST(Wallpaper, ThumbnailOfAPictureIsItsMiddleAtSixtyPoints) {
    SWTest::TemporaryDirectory folder;
    DeviceImage host("/");
    // Thirds red, green, blue: the centred square of 300 x 200 is mostly green.
    ASSERT_TRUE(DeviceDeletables::addPicture(host, folder / "w.thumbnail.png", 300, 200));
    auto source = SWWallpaper::thumbnailSourceImage(folder / "w.thumbnail.png");
    ASSERT_TRUE(source);
    // Cropping the 300x200 picture by that rect gives a 200x200 square before any scaling.
    auto square = UIImageTools::crop(source, SWWallpaper::thumbnailCropRect(source->size()));
    ASSERT_TRUE(square);
    EXPECT_EQ(square->size().width, 200);
    EXPECT_EQ(square->size().height, 200);
    // thumbnailFromImage scales the centred square to kThumbnailSide on each side.
    auto thumbnail = SWWallpaper::thumbnailFromImage(source);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->size().width, SWWallpaper::kThumbnailSide);
    EXPECT_EQ(thumbnail->size().height, SWWallpaper::kThumbnailSide);
    // The placeholder has the same side, so rows look alike with or without a readable picture.
    auto placeholder = SWWallpaper::thumbnailPlaceholder();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->size().width, SWWallpaper::kThumbnailSide);
}

// A PNG signature and header announcing the size, and nothing after.
std::string pngHeader(uint32_t width, uint32_t height) {
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
    bytes += std::string("\x08\x06\0\0\0", 5);
    bytes += std::string(4, '\0');
    return bytes;
}

TEST(Wallpaper, ThumbnailsDecodeOnlyWithinTheirLimits) {
    SWTest::TemporaryDirectory folder;
    DeviceImage host("/");
    ASSERT_TRUE(DeviceDeletables::addPicture(host, folder / "small.png", 30, 20));
    EXPECT_TRUE(SWWallpaper::thumbnailSourceImage(folder / "small.png"));

    // More pixels than a thumbnail may have, as the header says.
    SWTest::writeFile(folder / "wide.png", pngHeader(4000, 4000));
    // There is no pixel data at all, so the rejection comes from the dimensions in the header
    // alone.
    EXPECT_FALSE(SWWallpaper::thumbnailSourceImage(folder / "wide.png"));
    // More bytes than a thumbnail may have: a real small picture padded.
    std::string padded = SWTest::readFile(folder / "small.png");
    // A real, decodable small picture padded to one byte past the cap is rejected on file size
    // alone.
    padded.resize(SWWallpaper::kMaximumThumbnailFileBytes + 1, '\0');
    SWTest::writeFile(folder / "large.png", padded);
    EXPECT_FALSE(SWWallpaper::thumbnailSourceImage(folder / "large.png"));
    // A FIFO in place of the file does not hold the reader.
    ASSERT_EQ(mkfifo((folder / "fifo.thumbnail.png").c_str(), 0644), 0);
    EXPECT_FALSE(SWWallpaper::thumbnailSourceImage(folder / "fifo.thumbnail.png"));
    // A missing file gives no image rather than an error.
    EXPECT_FALSE(SWWallpaper::thumbnailSourceImage(folder / "missing.png"));
}

TEST(DictionaryList, DownloadedBundlesGoWithTheirAssetFolderOnly) {
    const std::string A = "/var/mobile/Library/Assets/";
    const std::string T = A + "com_apple_MobileAsset_DictionaryServices_dictionary2/";
    struct Case {
        std::string bundle;
        std::string removed;
    };
    // The whole ".asset" folder goes only when the bundle sits exactly at <type
    // folder>/<name>.asset/AssetData/<bundle> under Library/Assets. Deeper nesting, a bundle
    // directly in the type folder, a look-alike "AssetsX" folder or a path outside Assets each
    // remove only the bundle itself.
    for (const auto& c : std::vector<Case>{
             {T + "ab.asset/AssetData/NOAD.dictionary", T + "ab.asset"},
             // Not two levels below an asset folder: the bundle alone.
             {T + "ab.asset/AssetData/Extra/NOAD.dictionary", T + "ab.asset/AssetData/Extra/NOAD.dictionary"},
             {T + "NOAD.dictionary", T + "NOAD.dictionary"},
             // The type folder itself named like an asset is never removed whole.
             {A + "com_apple_MobileAsset_DictionaryServices_dictionary.asset/x/NOAD.dictionary",
              A + "com_apple_MobileAsset_DictionaryServices_dictionary.asset/x/NOAD.dictionary"},
             // Whole components: a folder merely beginning with "Assets".
             {"/var/mobile/Library/AssetsX/t/ab.asset/AssetData/N.dictionary",
              "/var/mobile/Library/AssetsX/t/ab.asset/AssetData/N.dictionary"},
             {"/Library/Dictionaries/x.asset/y/W.dictionary", "/Library/Dictionaries/x.asset/y/W.dictionary"},
         }) {
        EXPECT_EQ(SWDLDictionaryList::removalPathForDictionaryAtPath(c.bundle), c.removed) << c.bundle;
    }
}

}  // namespace
