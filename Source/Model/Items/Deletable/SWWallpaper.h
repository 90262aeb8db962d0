#pragma once
// A stored wallpaper: its image files (the full image and a ".thumbnail"
// image, sometimes videos beside them), either loose files sharing a name
// (SWFileWallpaper, below iOS 13) or one folder "NAME.wallpaper"
// (SWDirWallpaper). The title is the identifier's last component without
// its extension.
//
// The image paths are worked out once and kept; the thumbnail may be asked
// for from the image cache's loading queue while the main thread asks for
// the paths, so that happens under a once-flag.

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model/Items/Deletable/SWDeletableItem.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

class SWWallpaper : public SWDeletableItem {
public:
    SWWallpaper(std::vector<std::string> paths, std::string identifier);
    explicit SWWallpaper(const std::string& path);

    // Thumbnails are drawn only from image files of at most this many bytes
    // and pixels (as the file's header gives them): a thumbnail is small, and
    // a list of them must not decode full-size pictures.
    static constexpr size_t kMaximumThumbnailFileBytes = size_t{8} << 20;
    static constexpr uint64_t kMaximumThumbnailPixels = 8'400'000;
    // The thumbnail's side in points.
    static constexpr CGFloat kThumbnailSide = 60;

    const std::vector<std::string>& imagePaths() const;
    // The first image whose file name contains ".thumbnail".
    const std::optional<std::string>& thumbnailPath() const;
    // The first image whose file name does not; the thumbnail when every
    // image is one.
    const std::optional<std::string>& wallpaperPath() const;

    // The subclass's image files; nothing in this class.
    virtual std::optional<std::vector<std::string>> retrieveImagePaths() const { return std::nullopt; }

    // The largest centred square of the thumbnail image, drawn at 60 x 60
    // points with rounded corners and a border; nil without a thumbnail file
    // that can be read and decoded within the limits above.
    std::shared_ptr<UIImage> thumbnail() const;
    // The full image as it is.
    std::shared_ptr<UIImage> image() const;

    // "png", "jpg", "jpeg", "heic".
    static const std::set<std::string>& imageExtensions();
    // The image extensions, "m4v" and "mp4".
    static const std::set<std::string>& allowedExtensions();
    static bool pathIsThumbnail(const std::string& path);
    // A 60 x 60 square of faint black with the thumbnails' corners and
    // border.
    static std::shared_ptr<UIImage> thumbnailPlaceholder();
    static const UIColor& borderColor();

    // The largest centred square of an image of the size (in points).
    static CGRect thumbnailCropRect(CGSize size);
    // The thumbnail drawing on its own: the largest centred square of the
    // image, at 60 x 60 points with the corners and border.
    static std::shared_ptr<UIImage> thumbnailFromImage(const std::shared_ptr<UIImage>& image);
    // The image file at the path when it fits the thumbnail limits.
    static std::shared_ptr<UIImage> thumbnailSourceImage(const std::string& path);

private:
    struct ImageCache {
        std::vector<std::string> imagePaths;
        std::optional<std::string> thumbnailPath;
        std::optional<std::string> wallpaperPath;
    };
    const ImageCache& images() const;

    mutable std::once_flag imagesOnce_;
    mutable ImageCache images_;
};

// Loose files: every file of the group (images, thumbnails, videos); the
// identifier is the group's shared beginning.
class SWFileWallpaper : public SWWallpaper {
public:
    using SWWallpaper::SWWallpaper;
    // The paths with an image extension, in path order.
    std::optional<std::vector<std::string>> retrieveImagePaths() const override;
};

// One folder with the extension "wallpaper", which is its only path.
class SWDirWallpaper : public SWWallpaper {
public:
    using SWWallpaper::SWWallpaper;
    // The folder's direct entries with an image extension, in name order.
    std::optional<std::vector<std::string>> retrieveImagePaths() const override;
};
