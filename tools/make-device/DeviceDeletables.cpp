/*
 * Plants a fixed set of user-deletable items into a DeviceImage: dictionary assets and bundles,
 * wallpapers with thumbnails, and preference lists. Each planted path is recorded with the Keep
 * tag. A Planter carries the image, the caller's item list and the first error, and each of its
 * writers writes an item, records it and gives paths in the mobile user's home to uid and gid 501.
 * plant runs the three groups in order and turns the Planter's first failure into its answer.
 */
#include "DeviceDeletables.h"

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreGraphics/CGImage.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"

using namespace NSStringPathAdditions;

namespace DeviceDeletables {

namespace {

constexpr uid_t kMobile = 501;
// The trailing slash matters: the home folder itself does not start with this prefix, so ownership
// changes stop below it.
constexpr const char* kHome = "/private/var/mobile/";

class Planter {
public:
    Planter(const DeviceImage& image, std::vector<DevicePlantedItem>& items) : image_(image), items_(items) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Records the path and its parents inside the mobile user's home as the
    // user's own.
    void keep(const std::string& path) {
        // The add helpers answer "" when they fail, so an empty path counts as a failure and is
        // not listed.
        if (path.empty()) {
            fail("cannot write a deletable item");
            return;
        }
        own(path);
        items_.push_back({path, {DevicePlantTag::Keep}});
    }
    void file(const std::string& path, const std::string& contents = "") {
        // Empty contents are replaced by a line naming the path, so default files are never empty
        // and differ from one another.
        if (!image_.writeFile(path, contents.empty() ? "planted at " + path + "\n" : contents)) fail(path);
        keep(path);
    }
    void picture(const std::string& path, int width, int height) {
        if (!addPicture(image_, path, width, height)) fail(path);
        keep(path);
    }
    void folder(const std::string& path) {
        if (!image_.makeDirectory(path)) fail(path);
        keep(path);
    }
    void link(const std::string& path, const std::string& target) {
        if (!image_.makeLink(path, target)) fail(path);
        keep(path);
    }
    void plist(const std::string& path, const PlistValue& value) {
        if (!image_.writePlist(path, value, PlistValue::Format::Binary)) fail(path);
        keep(path);
    }

private:
    // What lies in the mobile user's home is the user's: the item, all
    // below it and the folders above it.
    void own(const std::string& path) {
        if (!path.starts_with(kHome)) return;
        // Entries below the path are listed from the image's host copy, and each one gets the
        // mobile user's ownership.
        if (auto below = NSFileManager::subpathsOfDirectoryAtPath(image_.hostPath(path))) {
            for (const auto& relative : *below) image_.chown(path + "/" + relative, kMobile, kMobile);
        }
        // Walks upward one component at a time while inside the home:
        // "/private/var/mobile/Library/Preferences/a.plist" changes a.plist, Preferences and
        // Library, then stops at "/private/var/mobile", which lacks the trailing slash.
        for (std::string p = path; p.starts_with(kHome) && p.size() > std::string(kHome).size();
             p = stringByDeletingLastPathComponent(p))
            image_.chown(p, kMobile, kMobile);
    }
    void fail(const std::string& path) {
        // Only the first failure is kept, so the reported path is the earliest one that could not
        // be written.
        if (error_.empty()) error_ = "cannot write " + path;
    }

    const DeviceImage& image_;
    std::vector<DevicePlantedItem>& items_;
    std::string error_;
};

bool writeContents(const DeviceImage& image, const std::string& bundle, const std::string& contents) {
    std::string info = bundle + "/Contents/Info.plist";
    // "folder" makes Info.plist a directory, and "none" writes only the body with no Info.plist;
    // any other value writes both.
    if (contents == "folder") return image.makeDirectory(info);
    if (contents == "none") return image.writeFile(bundle + "/Contents/Body.data", "definitions\n");
    // Identifier and name come from the bundle's folder name: "Slang.dictionary" gives
    // "com.apple.dictionary.Slang.dictionary" and "Slang".
    PlistValue::Dictionary plist{{"CFBundleIdentifier", "com.apple.dictionary." + lastPathComponent(bundle)},
                                 {"CFBundleName", stringByDeletingPathExtension(lastPathComponent(bundle))}};
    return image.writePlist(info, PlistValue(plist), PlistValue::Format::Binary) &&
           image.writeFile(bundle + "/Contents/Body.data", "definitions of " + bundle + "\n");
}

void plantDictionaries(Planter& p, const DeviceImage& image) {
    // The four assets share one type folder, and two of them hold bundles without a readable
    // Info.plist; the bundles go to the system folder and to the mobile user's dictionary folder.
    const std::string type = kDictionaryAssetType;
    p.keep(addDictionaryAsset(image, type, "2b7c4e0d9a31f5e6", "New Oxford American Dictionary.dictionary"));
    p.keep(addDictionaryAsset(image, type, "8f12aa09c3d4e5b6", "Oxford Dictionary of English.dictionary"));
    p.keep(addDictionaryAsset(image, type, "0c0ffee000000001", "Unfinished.dictionary", "none"));
    p.keep(addDictionaryAsset(image, type, "0c0ffee000000002", "Folded.dictionary", "folder"));
    p.keep(addDictionaryBundle(image, "/Library/Dictionaries", "Wordbook.dictionary"));
    p.keep(addDictionaryBundle(image, "/private/var/mobile/Library/Dictionaries", "Slang.dictionary"));
    p.keep(addDictionaryBundle(image, "/private/var/mobile/Library/Dictionaries", "Draft.dictionary", "none"));
}

void plantWallpapers(Planter& p) {
    const std::string loose = kLooseWallpaperFolder;
    // A picture of no wallpaper that sorts before the others.
    p.picture(loose + "/0000.jpg", 64, 96);
    for (const char* name : {"1", "10"}) {
        p.picture(loose + "/" + name + ".jpg", 64, 96);
        p.picture(loose + "/" + name + ".thumbnail.jpg", 30, 45);
    }
    p.file(loose + "/1.m4v", "a moving wallpaper\n");
    p.picture(loose + "/100@2x~iphone.png", 64, 96);
    // This thumbnail is larger than its picture: 300 by 200 against 64 by 96.
    p.picture(loose + "/100.thumbnail@2x~iphone.png", 300, 200);
    p.picture(loose + "/default.jpg", 64, 96);
    p.picture(loose + "/default.thumbnail.jpg", 30, 45);
    p.picture(loose + "/Bloom-poster.thumbnail.png", 30, 45);
    p.picture(loose + "/Sketch.thumbnail.png", 40, 60);
    p.file(loose + "/notes.txt");

    const std::string collections = kWallpaperCollections;
    // Collection wallpapers lie in "<collection>/<n>.wallpaper" folders: 1200 has only a
    // thumbnail, 1300 adds a movie, and loose.png sits outside any .wallpaper folder.
    p.picture(collections + "/Blooms/1100.wallpaper/1100.png", 64, 96);
    p.picture(collections + "/Blooms/1100.wallpaper/1100.thumbnail.png", 30, 45);
    p.picture(collections + "/Blooms/1200.wallpaper/1200.thumbnail.png", 30, 45);
    p.picture(collections + "/Lines/1300.wallpaper/1300.jpg", 64, 96);
    p.picture(collections + "/Lines/1300.wallpaper/1300.thumbnail.jpg", 30, 45);
    p.file(collections + "/Lines/1300.wallpaper/1300.mp4", "a moving wallpaper\n");
    p.picture(collections + "/Lines/loose.png", 64, 96);
}

void plantPreferences(Planter& p) {
    const std::string mobile = kMobilePreferences;
    // Every list holds the same one-key dictionary; only the names and places vary.
    PlistValue settings(PlistValue::Dictionary{{"enabled", true}});
    // Applications, add-ons and unknown owners.
    for (const char* name : {"com.facebook.Facebook", "com.atebits.Tweetie2", "com.example.statusbarclock",
                             "com.example.quietmode", "com.saurik.WinterBoard", "com.flipswitch.autolock",
                             "com.unknown.maker.tool.settings", "example", "com.googleapps"})
        p.plist(mobile + "/" + name + ".plist", settings);
    // Never listed.
    for (const char* name : {"group.com.apple.foo", "com.google.Maps", "com.google.chrome.ios", "addaily", "${PRODUCT_NAME}",
                             "UITextInputContextIdentifiers"})
        p.plist(mobile + "/" + name + ".plist", settings);
    // Three entries have preference-like names but are not property-list files: a folder, a text
    // file and a link to the hosts file.
    p.folder(mobile + "/com.example.folder.plist");
    p.file(mobile + "/com.example.notes.txt");
    p.link(mobile + "/com.example.linked.plist", "/private/etc/hosts");
    p.plist(std::string(kRootPreferences) + "/com.example.batteryd.plist", settings);
    p.plist(kActivatorSettings, settings);
}

}  // namespace

std::string addDictionaryAsset(const DeviceImage& image, const std::string& typeFolder, const std::string& asset,
                               const std::string& bundleName, const std::string& contents) {
    // The asset's Info.plist is XML holding the properties, and the bundle lies under "AssetData";
    // the answer is the asset folder, not the bundle.
    std::string folder = typeFolder + "/" + asset + ".asset";
    PlistValue::Dictionary properties{{"DictionaryPackageName", bundleName},
                                      {"DictionaryIdentifier", "com.apple.dictionary." + asset},
                                      {"_CompatibilityVersion", int64_t{9}}};
    PlistValue::Dictionary info{{"MobileAssetProperties", properties}};
    if (!image.writePlist(folder + "/Info.plist", PlistValue(info), PlistValue::Format::XML)) return "";
    std::string bundle = folder + "/AssetData/" + bundleName;
    if (!writeContents(image, bundle, contents)) return "";
    return folder;
}

std::string addDictionaryBundle(const DeviceImage& image, const std::string& folder, const std::string& bundleName,
                                const std::string& contents) {
    std::string bundle = folder + "/" + bundleName;
    // Answers the bundle path itself, or "" when writeContents fails.
    return writeContents(image, bundle, contents) ? bundle : "";
}

bool addPicture(const DeviceImage& image, const std::string& path, int width, int height) {
    // The format has no alpha. The three vertical stripes, red, green and blue, each span a third
    // of the width plus one pixel, so rounding leaves no gap: width 64 gives stripes from 0, 21.33
    // and 42.67, each 22.33 wide.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    const double colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
        cairo_rectangle(cr, width * i / 3.0, 0, width / 3.0 + 1, height);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Flushing makes the drawing visible in the surface's pixel data before it is read into an
    // image.
    cairo_surface_flush(surface);
    CGImageRef picture = SWCGImageCreateWithSurface(surface);
    // When the conversion fails, the answer is false and nothing is written.
    return picture && image.writeFile(path, SWCGImagePNGData(*picture));
}

bool plant(const DeviceImage& image, std::vector<DevicePlantedItem>& items, std::string& error) {
    // The Planter appends to the caller's items, so earlier entries are kept and a failed run
    // still lists what it planted.
    Planter p(image, items);
    plantDictionaries(p, image);
    plantWallpapers(p);
    plantPreferences(p);
    if (!p.ok()) error = p.error();
    return p.ok();
}

}  // namespace DeviceDeletables
