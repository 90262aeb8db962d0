/*
 * Works out a wallpaper's image files once and turns them into a thumbnail or the full image.
 * images() fills a shared cache under a once-flag from the subclass's retrieveImagePaths, and
 * every path accessor reads that one result whichever thread asks first. thumbnail() opens the
 * thumbnail file and reads it only after its byte size and header dimensions pass the limits; it
 * then crops the centred square and draws it with the shared corner radius, border and colour. The
 * extension sets, border colour and placeholder are built on first use and never freed.
 */
#include "Model/Items/Deletable/SWWallpaper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "Categories/UIImage+Tools.h"
#include "CoreGraphics/CGImageSource.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"

using namespace NSStringPathAdditions;

namespace {

constexpr const char* kThumbnailMarker = ".thumbnail";
constexpr CGFloat kCornerRadius = 7;
constexpr CGFloat kBorderWidth = 1;

bool hasImageExtension(const std::string& path) {
    return SWWallpaper::imageExtensions().contains(pathExtension(path));
}

// Only a positive integer counts; a missing key, a non-integer, zero or a negative value gives
// nullopt, which makes thumbnailSourceImage give up.
std::optional<uint64_t> headerNumber(const PlistValue& properties, const char* key) {
    const PlistValue* value = properties.objectForKey(key);
    if (!value || !value->isInteger() || value->integerValue() <= 0) return std::nullopt;
    return static_cast<uint64_t>(value->integerValue());
}

}  // namespace

SWWallpaper::SWWallpaper(std::vector<std::string> paths, std::string identifier)
    : SWDeletableItem(std::move(paths), std::move(identifier)) {
    // The title is taken from the identifier, not from the paths:
    // "/Library/Wallpaper/Sky.wallpaper" gives "Sky".
    setTitle(stringByDeletingPathExtension(lastPathComponent(this->identifier())));
}

SWWallpaper::SWWallpaper(const std::string& path) : SWWallpaper(std::vector<std::string>{path}, path) {}

const SWWallpaper::ImageCache& SWWallpaper::images() const {
    // Concurrent first callers block until one fills the cache; a nullopt from retrieveImagePaths
    // becomes an empty list.
    std::call_once(imagesOnce_, [this] {
        images_.imagePaths = retrieveImagePaths().value_or(std::vector<std::string>{});
        for (const auto& path : images_.imagePaths) {
            // The first thumbnail and the first other image in list order win: ["a.jpg",
            // "a.thumbnail.jpg"] gives wallpaper "a.jpg" and thumbnail "a.thumbnail.jpg".
            if (pathIsThumbnail(path)) {
                if (!images_.thumbnailPath) images_.thumbnailPath = path;
            } else if (!images_.wallpaperPath) {
                images_.wallpaperPath = path;
            }
        }
        // With only thumbnails the wallpaper is the thumbnail; with no images both stay empty.
        if (!images_.wallpaperPath) images_.wallpaperPath = images_.thumbnailPath;
    });
    return images_;
}

const std::vector<std::string>& SWWallpaper::imagePaths() const { return images().imagePaths; }
const std::optional<std::string>& SWWallpaper::thumbnailPath() const { return images().thumbnailPath; }
const std::optional<std::string>& SWWallpaper::wallpaperPath() const { return images().wallpaperPath; }

const std::set<std::string>& SWWallpaper::imageExtensions() {
    // Allocated and never deleted, so the reference stays valid even during static destruction.
    static const auto* extensions = new std::set<std::string>{"png", "jpg", "jpeg", "heic"};
    return *extensions;
}

const std::set<std::string>& SWWallpaper::allowedExtensions() {
    static const auto* extensions = [] {
        auto* set = new std::set<std::string>(imageExtensions());
        set->insert({"m4v", "mp4"});
        return set;
    }();
    return *extensions;
}

bool SWWallpaper::pathIsThumbnail(const std::string& path) {
    // Only the last component is searched, so a folder named "x.thumbnail" does not make its files
    // thumbnails.
    return lastPathComponent(path).find(kThumbnailMarker) != std::string::npos;
}

const UIColor& SWWallpaper::borderColor() {
    static const auto* color = new UIColor(0, 0.5);
    return *color;
}

std::shared_ptr<UIImage> SWWallpaper::thumbnailPlaceholder() {
    static const auto* placeholder = new std::shared_ptr<UIImage>(
        UIImageTools::resize(UIImageTools::imageWithSize({kThumbnailSide, kThumbnailSide}, UIColor(0, 0.1)),
                             {kThumbnailSide, kThumbnailSide}, kCornerRadius, kBorderWidth, borderColor()));
    return *placeholder;
}

CGRect SWWallpaper::thumbnailCropRect(CGSize size) {
    // Example: 1200 x 800 gives side 800 and the rect (200, 0, 800, 800).
    CGFloat side = std::min(size.width, size.height);
    return CGRectMake((size.width - side) / 2, (size.height - side) / 2, side, side);
}

std::shared_ptr<UIImage> SWWallpaper::thumbnailFromImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    auto square = UIImageTools::crop(image, thumbnailCropRect(image->size()));
    if (!square) return nullptr;
    return UIImageTools::resize(square, {kThumbnailSide, kThumbnailSide}, kCornerRadius, kBorderWidth, borderColor());
}

std::shared_ptr<UIImage> SWWallpaper::thumbnailSourceImage(const std::string& path) {
    SWFileDescriptor file = SWOpenRegularFile(path);
    struct stat st;
    // The size comes from the opened descriptor itself, so the limit applies to the very file that
    // is read later.
    if (!file || fstat(file.get(), &st) != 0 || static_cast<uint64_t>(st.st_size) > kMaximumThumbnailFileBytes)
        return nullptr;
    // The header's size first, from a descriptor of the same file.
    int headerFd = dup(file.get());
    if (headerFd < 0) return nullptr;
    CGImageSourceRef source = std::make_unique<CGImageSource>(headerFd);
    auto properties = CGImageSourceCopyPropertiesAtIndex(source, 0);
    if (!properties) return nullptr;
    auto width = headerNumber(*properties, kCGImagePropertyPixelWidth);
    auto height = headerNumber(*properties, kCGImagePropertyPixelHeight);
    // Dividing instead of multiplying keeps width times height from overflowing; the test is
    // equivalent. 4000 x 3000: 8,400,000 / 3000 = 2800 < 4000, so it is rejected; 3000 x 2800
    // passes exactly.
    if (!width || !height || *width > kMaximumThumbnailPixels / *height) return nullptr;
    // At most the byte limit is read, from the same descriptor that was checked.
    auto data = SWReadOpenRegularFile(file.get(), kMaximumThumbnailFileBytes);
    if (!data) return nullptr;
    return UIImage::imageWithData(*data);
}

std::shared_ptr<UIImage> SWWallpaper::thumbnail() const {
    const auto& path = thumbnailPath();
    if (!path) return nullptr;
    return thumbnailFromImage(thumbnailSourceImage(*path));
}

std::shared_ptr<UIImage> SWWallpaper::image() const {
    const auto& path = wallpaperPath();
    // The full image is loaded without the thumbnail limits.
    return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}

std::optional<std::vector<std::string>> SWFileWallpaper::retrieveImagePaths() const {
    std::vector<std::string> images;
    for (const auto& path : paths()) {
        // Videos and other files are dropped; the remaining paths keep the order of paths().
        if (hasImageExtension(path)) images.push_back(path);
    }
    return images;
}

std::optional<std::vector<std::string>> SWDirWallpaper::retrieveImagePaths() const {
    std::vector<std::string> images;
    // Every failure gives an empty list, never nullopt, so the cache is filled either way.
    if (paths().empty()) return images;
    const std::string& folder = paths().front();
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    SWDirectoryListing listing;
    if (!fd || !listing.read(fd.get())) return images;
    for (size_t i = 0; i < listing.size(); ++i) {
        std::string name = listing.name(i);
        // Only direct entries are taken, joined to the folder; the sort that follows is plain byte
        // order.
        if (hasImageExtension(name)) images.push_back(stringByAppendingPathComponent(folder, name));
    }
    std::sort(images.begin(), images.end());
    return images;
}
