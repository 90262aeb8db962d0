/*
 * Produces images for URLs and keeps them in a shared Store, loading missing ones either on the
 * calling thread or on one serial queue. The Store holds two maps keyed by the URL's absolute
 * string: loaded images, and loaders that rebuild them. Store::imageWithURL checks the image map
 * first, then a registered loader, then the loader from loaderForScheme. It runs the loader with
 * no lock held, caches the result and registers a scheme loader it used. Queued work holds the
 * Store through a shared pointer and the memory-warning observer through a weak pointer.
 */
#include "Services/SWImageCache.h"

#include "Categories/NSURL+SWImageCache.h"
#include "Categories/UIImage+AppIcons.h"
#include "Categories/UIImage+Tools.h"
#include "UIKit/UIApplication.h"

namespace {

std::shared_ptr<UIImage> iconOfApp(const std::string& identifier) {
    if (auto icon = UIImageAppIcons::appIconForBundleIdentifier(identifier)) return icon;
    return UIImageAppIcons::placeholderAppIcon();
}

}  // namespace

SWImageCache::SWImageCache(std::shared_ptr<SWAppList>)
    : loadQueue_(dispatch_queue_create(kSWImageLoadQueueLabel, DISPATCH_QUEUE_SERIAL)) {
    // The observer captures only a weak pointer, so the notification never keeps the Store alive,
    // and once the Store is gone a warning does nothing. Only the images are cleared; the loaders
    // stay to rebuild them.
    std::weak_ptr<Store> store = store_;
    memoryWarningObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationDidReceiveMemoryWarningNotification, nullptr, [store](const NSNotification&) {
            if (auto alive = store.lock()) {
                std::lock_guard lock(alive->imagesMutex);
                alive->images.clear();
            }
        });
}

// The observer's token goes with the cache, which stops the observation.
SWImageCache::~SWImageCache() = default;

SWImageLoader SWImageCache::loaderForScheme(const NSURL& url) {
    const std::optional<std::string>& scheme = url.scheme();
    if (!scheme) return nullptr;
    std::optional<std::string> host = url.host();
    // An SWAppId URL needs only a non-empty host; its path is not checked.
    if (*scheme == kSWImageCacheAppIdScheme) {
        if (!host || host->empty()) return nullptr;
        return [identifier = *host] { return iconOfApp(identifier); };
    }
    std::optional<std::string> path = url.path();
    // An icon or file URL needs a path that is present and starts with '/'; a relative or empty
    // one yields no loader.
    if (!path || path->empty() || path->front() != '/') return nullptr;
    if (*scheme == kSWImageCacheIconScheme) {
        // An SWIcon URL that carries any non-empty host is refused.
        if (host && !host->empty()) return nullptr;
        return [path = *path]() -> std::shared_ptr<UIImage> {
            auto image = UIImage::imageWithContentsOfFile(path);
            if (!image) return nullptr;
            const CGSize size = image->size();
            // The size is compared exactly, so any size other than exactly 29 by 29 points is
            // redrawn.
            if (size.width == kSWImageCacheIconSide && size.height == kSWImageCacheIconSide) return image;
            return UIImageTools::resize(image, CGSizeMake(kSWImageCacheIconSide, kSWImageCacheIconSide));
        };
    }
    if (*scheme == "file") {
        // Only this machine's files.
        if (host && !host->empty() && *host != "localhost") return nullptr;
        return [path = *path] { return UIImage::imageWithContentsOfFile(path); };
    }
    return nullptr;
}

std::shared_ptr<UIImage> SWImageCache::Store::cachedImage(const std::string& key) const {
    std::lock_guard lock(imagesMutex);
    auto found = images.find(key);
    return found == images.end() ? nullptr : found->second;
}

std::shared_ptr<UIImage> SWImageCache::Store::imageWithURL(const NSURL& url) {
    const std::string& key = url.absoluteString();
    // A cached image is answered at once, without touching the loader table.
    if (auto image = cachedImage(key)) return image;

    SWImageLoader loader;
    {
        std::lock_guard lock(loadersMutex);
        if (auto found = loaders.find(key); found != loaders.end()) loader = found->second;
    }
    // This records whether the loader came from the table, so that only a loader derived from the
    // scheme is added to the table afterwards.
    const bool registered = static_cast<bool>(loader);
    if (!registered) loader = loaderForScheme(url);
    if (!loader) return nullptr;

    // Runs without either lock: loaders read files and draw.
    std::shared_ptr<UIImage> image = loader();
    // A failed load caches and registers nothing, so the next request tries again.
    if (!image) return nullptr;
    {
        std::lock_guard lock(imagesMutex);
        // A concurrent load of the same URL may have stored an image already; this assignment
        // replaces it.
        images[key] = image;
    }
    if (!registered) {
        // A loader registered from outside meanwhile stays.
        std::lock_guard lock(loadersMutex);
        loaders.try_emplace(key, std::move(loader));
    }
    return image;
}

std::shared_ptr<UIImage> SWImageCache::imageWithURL(const NSURL& url) { return store_->imageWithURL(url); }

std::shared_ptr<UIImage> SWImageCache::imageWithURL(const NSURL& url, std::shared_ptr<UIImage> placeholder,
                                                    SWImageCompletion completion) {
    // Only a cache hit skips the queue. The queued closure copies the Store pointer and the URL,
    // so the load still runs after the cache is destroyed.
    if (auto image = store_->cachedImage(url.absoluteString())) return image;
    dispatch_async(loadQueue_, [store = store_, url, completion = std::move(completion)]() mutable {
        std::shared_ptr<UIImage> image = store->imageWithURL(url);
        // The image has already been cached by the call above, even when no completion waits for
        // it.
        if (!completion) return;
        dispatch_async(dispatch_get_main_queue(),
                       [completion = std::move(completion), image = std::move(image)] { completion(image); });
    });
    return placeholder;
}

void SWImageCache::cacheImageWithURL(const NSURL& url) { store_->imageWithURL(url); }

void SWImageCache::removeCachedImageWithURL(const NSURL& url) {
    std::lock_guard lock(store_->imagesMutex);
    store_->images.erase(url.absoluteString());
}

bool SWImageCache::hasCachedImageWithURL(const NSURL& url) const {
    return store_->cachedImage(url.absoluteString()) != nullptr;
}

void SWImageCache::setLoader(SWImageLoader loader, const NSURL& url) {
    std::lock_guard lock(store_->loadersMutex);
    // An empty loader removes the URL's entry, so the table never holds an empty loader and a
    // lookup's bool test means "registered".
    if (loader) {
        store_->loaders[url.absoluteString()] = std::move(loader);
    } else {
        store_->loaders.erase(url.absoluteString());
    }
}

bool SWImageCache::hasLoaderForURL(const NSURL& url) const {
    std::lock_guard lock(store_->loadersMutex);
    return store_->loaders.count(url.absoluteString()) != 0;
}

std::shared_ptr<UIImage> SWImageCache::iconForAppWithIdentifier(const std::string& identifier) const {
    return iconOfApp(identifier);
}

std::shared_ptr<UIImage> SWImageCache::iconForAppWithIdentifier(const std::string& identifier, bool cache) {
    if (!cache) return iconForAppWithIdentifier(identifier);
    std::optional<NSURL> url = NSURLSWImageCache::appIconURLWithIdentifier(identifier);
    // When no SWAppId URL can be built from the identifier, the icon is fetched directly and not
    // cached.
    return url ? imageWithURL(*url) : iconForAppWithIdentifier(identifier);
}

std::shared_ptr<UIImage> SWImageCache::iconForAppWithIdentifier(const std::string& identifier, bool cache,
                                                                SWImageCompletion completion) {
    std::shared_ptr<UIImage> placeholder = UIImageAppIcons::placeholderAppIcon();
    // Without cache, or without a URL, the icon is found on the load queue and never cached. The
    // closure copies the identifier and does not touch the Store.
    std::optional<NSURL> url = cache ? NSURLSWImageCache::appIconURLWithIdentifier(identifier) : std::nullopt;
    if (url) return imageWithURL(*url, placeholder, std::move(completion));
    dispatch_async(loadQueue_, [identifier, completion = std::move(completion)]() mutable {
        std::shared_ptr<UIImage> icon = iconOfApp(identifier);
        if (!completion) return;
        dispatch_async(dispatch_get_main_queue(),
                       [completion = std::move(completion), icon = std::move(icon)] { completion(icon); });
    });
    return placeholder;
}
