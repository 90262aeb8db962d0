#pragma once
// The small images that list screens show beside their rows: application
// icons, icons of packages and preference bundles, wallpaper thumbnails.
// Images are produced from URLs of three kinds, kept in memory, and loaded
// in the background one at a time, so that scrolling never waits for the
// disk:
//
//   "SWAppId://<bundle identifier>/"  the application's icon, or the
//                                     placeholder application icon
//   "SWIcon:///<absolute path>"       the image file, redrawn at 29 x 29
//                                     points when it has another size
//   "file:///<absolute path>"         the image file as it is
//
// (NSURL+SWImageCache.h builds the first two.) A loader registered for a URL
// takes precedence over these rules, and re-creates the image after a
// memory warning has emptied the cache. Files are read as every file others
// may place is read: without blocking, regular files only, within the
// image size and pixel limits.
//
// Threads: the memory cache and the loader table each have one mutex, never
// held while a loader runs. Background loads run on one serial queue, in
// the order asked; completions run on the main queue. A load still queued
// keeps what it needs alive, so the cache may go away before it runs.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "CoreGraphics/CGGeometry.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIImage.h"

class SWAppList;

inline constexpr const char* kSWImageLoadQueueLabel = "com.fernhollow.imageLoadQueue";
// The size, in points, that "SWIcon" images are drawn at.
inline constexpr CGFloat kSWImageCacheIconSide = 29;

// Answers an image, or nullptr when it has none.
using SWImageLoader = std::function<std::shared_ptr<UIImage>()>;
using SWImageCompletion = std::function<void(std::shared_ptr<UIImage>)>;

class SWImageCache {
public:
    // The application list is not used.
    explicit SWImageCache(std::shared_ptr<SWAppList> appList);
    ~SWImageCache();
    SWImageCache(const SWImageCache&) = delete;
    SWImageCache& operator=(const SWImageCache&) = delete;

    // The image, loaded on this thread when it is not cached; nullptr when
    // none can be produced (nothing is then cached or registered).
    std::shared_ptr<UIImage> imageWithURL(const NSURL& url);
    // A cached image at once (the completion is then not called); otherwise
    // the placeholder at once, and later, on the main queue, the completion
    // (when given) with the loaded image or nullptr.
    std::shared_ptr<UIImage> imageWithURL(const NSURL& url, std::shared_ptr<UIImage> placeholder,
                                          SWImageCompletion completion);
    // Loads the image into the cache on this thread.
    void cacheImageWithURL(const NSURL& url);
    // Drops the cached image; a registered loader stays.
    void removeCachedImageWithURL(const NSURL& url);
    bool hasCachedImageWithURL(const NSURL& url) const;

    // Registers (replaces) the loader of a URL.
    void setLoader(SWImageLoader loader, const NSURL& url);
    bool hasLoaderForURL(const NSURL& url) const;

    // The platform's icon of the application, or the placeholder
    // application icon when it has none; never cached.
    std::shared_ptr<UIImage> iconForAppWithIdentifier(const std::string& identifier) const;
    // With cache: through the cache by the identifier's "SWAppId" URL;
    // without: iconForAppWithIdentifier.
    std::shared_ptr<UIImage> iconForAppWithIdentifier(const std::string& identifier, bool cache);
    // With cache: imageWithURL with the placeholder application icon;
    // without: the placeholder at once and the icon, found on the load
    // queue, handed to the completion on the main queue.
    std::shared_ptr<UIImage> iconForAppWithIdentifier(const std::string& identifier, bool cache,
                                                      SWImageCompletion completion);

    // The loader that a URL's scheme gives, or none ("SWAppId" without a
    // host, a path that is not absolute, a "file" URL of another host, an
    // unknown scheme).
    static SWImageLoader loaderForScheme(const NSURL& url);

private:
    // What queued loads and the memory-warning observer share with the
    // cache.
    struct Store {
        mutable std::mutex imagesMutex;
        std::unordered_map<std::string, std::shared_ptr<UIImage>> images;  // by URL text
        mutable std::mutex loadersMutex;
        std::unordered_map<std::string, SWImageLoader> loaders;  // by URL text

        std::shared_ptr<UIImage> cachedImage(const std::string& key) const;
        std::shared_ptr<UIImage> imageWithURL(const NSURL& url);
    };

    const std::shared_ptr<Store> store_ = std::make_shared<Store>();
    const dispatch_queue_t loadQueue_;
    NSObserverToken memoryWarningObserver_;
};
