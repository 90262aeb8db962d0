// The image cache inside a device: the three URL schemes and their loaders,
// the memory cache, background loads with completions on the main queue
// (the main run loop pumped on the manual clock), registered loaders and
// memory warnings.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <vector>

#include "../Categories/AppIconFixtures.h"
#include "Categories/NSURL+SWImageCache.h"
#include "Categories/UIImage+AppIcons.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWClock.h"
#include "ImageTestSupport.h"
#include "RunLoopPump.h"
#include "Services/SWImageCache.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"

using namespace SWTest;

namespace {

const RGBA kRed{255, 0, 0, 255};
const RGBA kWebSheet{10, 20, 30, 255};

NSURL url(const std::string& text) { return *NSURL::URLWithString(text); }
NSURL iconURL(const std::string& path) { return *NSURLSWImageCache::iconURLWithPath(path); }
NSURL appURL(const std::string& identifier) { return *NSURLSWImageCache::appIconURLWithIdentifier(identifier); }
NSURL fileURL(const std::string& path) { return *NSURL::fileURLWithPath(path, false); }

size_t pixelWidth(const std::shared_ptr<UIImage>& image) { return CGImageGetWidth(image->CGImage()); }

class ImageCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(insideDevice());
        ASSERT_TRUE(installIconFixtures());
        ASSERT_TRUE(installWebSheet(kWebSheet));
        folder_ = new TemporaryDirectory();
        writeFile(path("58.png"), makePNG(58, 58, kRed));
        writeFile(path("29.png"), makePNG(29, 29, kRed));
        writeFile(path("broken.png"), "not an image");
        ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0644), 0);
    }

    static std::string path(const std::string& name) { return *folder_ / name; }

    // Waits on the main run loop, on the manual clock, until the completions
    // asked for have come.
    static bool waitFor(const std::atomic<int>& count, int expected) {
        return runMainRunLoopUntil([&] { return count.load() >= expected; });
    }

    SWScopedManualClock clock_;
    SWImageCache cache_{nullptr};
    static inline TemporaryDirectory* folder_ = nullptr;
};

TEST_F(ImageCacheTest, EachSchemeLoadsItsImage) {
    // "SWIcon": redrawn at 29 x 29 points unless it has that size.
    auto shrunk = cache_.imageWithURL(iconURL(path("58.png")));
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->size(), CGSizeMake(29, 29));
    EXPECT_TRUE(near(pixelAt(*shrunk, 10, 10), kRed));
    auto fitting = cache_.imageWithURL(iconURL(path("29.png")));
    ASSERT_TRUE(fitting);
    EXPECT_EQ(fitting->size(), CGSizeMake(29, 29));
    EXPECT_EQ(pixelWidth(fitting), 29u);  // the file's own pixels, not a redrawing
    // "file": unchanged.
    auto file = cache_.imageWithURL(fileURL(path("58.png")));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), CGSizeMake(58, 58));
    // "SWAppId": the platform's icon, else the placeholder.
    auto icon = cache_.imageWithURL(appURL(kModernApp));
    ASSERT_TRUE(icon);
    EXPECT_NE(icon, UIImageAppIcons::placeholderAppIcon());
    auto placeholder = cache_.imageWithURL(appURL(kNoIconApp));
    EXPECT_EQ(placeholder, UIImageAppIcons::placeholderAppIcon());
    EXPECT_TRUE(near(pixelAt(*placeholder, 5, 5), kWebSheet));
    for (const NSURL& loaded : {iconURL(path("58.png")), iconURL(path("29.png")), fileURL(path("58.png")),
                                appURL(kModernApp), appURL(kNoIconApp)}) {
        EXPECT_TRUE(cache_.hasCachedImageWithURL(loaded)) << loaded.absoluteString();
        EXPECT_TRUE(cache_.hasLoaderForURL(loaded)) << loaded.absoluteString();
    }
    // Cached: the same image again.
    EXPECT_EQ(cache_.imageWithURL(iconURL(path("58.png"))), shrunk);
}

TEST_F(ImageCacheTest, WhatGivesNoImageIsNeitherCachedNorRegistered) {
    const std::vector<NSURL> none = {
        url("https://example.com/icon.png"),     // unknown scheme
        url("SWAppId:///"),                      // no host
        iconURL(path("missing.png")),
        iconURL(path("broken.png")),
        iconURL(path("fifo.png")),               // read without blocking: no image
        fileURL(path("fifo.png")),
        url("file://otherhost" + path("58.png")),  // another machine's file
        url("SWIcon://host" + path("58.png")),
    };
    for (const NSURL& u : none) {
        SCOPED_TRACE(u.absoluteString());
        EXPECT_FALSE(cache_.imageWithURL(u));
        EXPECT_FALSE(cache_.hasCachedImageWithURL(u));
        EXPECT_FALSE(cache_.hasLoaderForURL(u));
    }
}

TEST_F(ImageCacheTest, BackgroundLoadsCompleteOnTheMainQueueInOrder) {
    auto placeholder = UIImageAppIcons::placeholderAppIcon();
    std::vector<std::string> order;
    std::vector<std::shared_ptr<UIImage>> images(3);
    std::atomic<int> done{0};
    const std::vector<NSURL> urls = {iconURL(path("58.png")), url("https://example.com/x.png"), fileURL(path("29.png"))};
    for (size_t i = 0; i < urls.size(); ++i) {
        EXPECT_EQ(cache_.imageWithURL(urls[i], placeholder, [&, i](std::shared_ptr<UIImage> image) {
            EXPECT_TRUE(NSThread::isMainThread());
            order.push_back(urls[i].absoluteString());
            images[i] = std::move(image);
            done.fetch_add(1);
        }), placeholder);
    }
    ASSERT_TRUE(waitFor(done, 3));
    EXPECT_EQ(order, (std::vector<std::string>{urls[0].absoluteString(), urls[1].absoluteString(), urls[2].absoluteString()}));
    ASSERT_TRUE(images[0]);
    EXPECT_EQ(images[0]->size(), CGSizeMake(29, 29));
    EXPECT_FALSE(images[1]);  // no image: the completion gets nil
    ASSERT_TRUE(images[2]);

    // Loaded once: the image at once, and no completion.
    bool called = false;
    EXPECT_EQ(cache_.imageWithURL(urls[0], placeholder, [&](std::shared_ptr<UIImage>) { called = true; }), images[0]);
    // A later load behind it on the queue shows that nothing else was queued.
    std::atomic<int> after{0};
    cache_.imageWithURL(iconURL(path("missing.png")), placeholder, [&](std::shared_ptr<UIImage>) { after.fetch_add(1); });
    ASSERT_TRUE(waitFor(after, 1));
    pumpMainRunLoop();
    EXPECT_FALSE(called);
    // Without a completion the image still lands in the cache.
    const NSURL quiet = fileURL(path("58.png"));
    cache_.removeCachedImageWithURL(quiet);
    cache_.imageWithURL(quiet, placeholder, nullptr);
    cache_.imageWithURL(iconURL(path("missing.png")), placeholder, [&](std::shared_ptr<UIImage>) { after.fetch_add(1); });
    ASSERT_TRUE(waitFor(after, 2));
    EXPECT_TRUE(cache_.hasCachedImageWithURL(quiet));
}

TEST_F(ImageCacheTest, RegisteredLoadersComeFirstAndSurviveMemoryWarnings) {
    auto red = UIImage::imageWithData(makePNG(4, 4, kRed));
    std::atomic<int> calls{0};
    const NSURL thumbnail = fileURL(path("58.png"));
    cache_.setLoader([&] { calls.fetch_add(1); return red; }, thumbnail);
    EXPECT_TRUE(cache_.hasLoaderForURL(thumbnail));
    EXPECT_FALSE(cache_.hasCachedImageWithURL(thumbnail));
    EXPECT_EQ(cache_.imageWithURL(thumbnail), red);  // not the file
    EXPECT_EQ(cache_.imageWithURL(thumbnail), red);
    EXPECT_EQ(calls.load(), 1);
    // A loader for a scheme of nobody's.
    const NSURL custom = url("wallpaper://home/1");
    cache_.setLoader([&] { return red; }, custom);
    EXPECT_EQ(cache_.imageWithURL(custom), red);

    const NSURL icon = iconURL(path("29.png"));
    cache_.cacheImageWithURL(icon);
    EXPECT_TRUE(cache_.hasCachedImageWithURL(icon));

    UIApplication::sharedApplication().simulateMemoryWarning();
    for (const NSURL& u : {thumbnail, custom, icon}) {
        SCOPED_TRACE(u.absoluteString());
        EXPECT_FALSE(cache_.hasCachedImageWithURL(u));
        EXPECT_TRUE(cache_.hasLoaderForURL(u));
    }
    EXPECT_EQ(cache_.imageWithURL(thumbnail), red);
    EXPECT_EQ(calls.load(), 2);  // reloaded through the registered loader
    EXPECT_TRUE(cache_.imageWithURL(icon));

    // Removing one image keeps its loader.
    cache_.removeCachedImageWithURL(thumbnail);
    EXPECT_FALSE(cache_.hasCachedImageWithURL(thumbnail));
    EXPECT_TRUE(cache_.hasLoaderForURL(thumbnail));
}

TEST_F(ImageCacheTest, LoadersRunWithoutTheCachesLocks) {
    // A loader that uses the cache itself would wait for ever on a lock held
    // around it.
    const NSURL outer = url("nested://outer"), inner = url("nested://inner");
    auto red = UIImage::imageWithData(makePNG(4, 4, kRed));
    cache_.setLoader([&] { return red; }, inner);
    cache_.setLoader([&] {
        EXPECT_FALSE(cache_.hasCachedImageWithURL(outer));
        EXPECT_TRUE(cache_.hasLoaderForURL(outer));
        cache_.setLoader([&] { return red; }, url("nested://other"));
        return cache_.imageWithURL(inner);
    }, outer);
    EXPECT_EQ(cache_.imageWithURL(outer), red);
    EXPECT_TRUE(cache_.hasCachedImageWithURL(inner));
}

TEST_F(ImageCacheTest, ApplicationIcons) {
    auto placeholder = UIImageAppIcons::placeholderAppIcon();
    // Not cached.
    auto icon = cache_.iconForAppWithIdentifier(kModernApp);
    ASSERT_TRUE(icon);
    EXPECT_NE(icon, placeholder);
    EXPECT_EQ(cache_.iconForAppWithIdentifier(kNoIconApp), placeholder);
    EXPECT_EQ(cache_.iconForAppWithIdentifier(kModernApp, false)->size(), icon->size());
    EXPECT_FALSE(cache_.hasCachedImageWithURL(appURL(kModernApp)));
    // Cached under the identifier's URL.
    auto cached = cache_.iconForAppWithIdentifier(kModernApp, true);
    EXPECT_TRUE(cache_.hasCachedImageWithURL(appURL(kModernApp)));
    EXPECT_EQ(cache_.iconForAppWithIdentifier(kModernApp, true), cached);

    // With a completion: the placeholder at once, the icon later.
    std::atomic<int> done{0};
    std::shared_ptr<UIImage> uncached, viaCache;
    EXPECT_EQ(cache_.iconForAppWithIdentifier(kNoIconApp, false, [&](std::shared_ptr<UIImage> image) {
        uncached = std::move(image);
        done.fetch_add(1);
    }), placeholder);
    EXPECT_EQ(cache_.iconForAppWithIdentifier(kLegacyApp, true, [&](std::shared_ptr<UIImage> image) {
        viaCache = std::move(image);
        done.fetch_add(1);
    }), placeholder);
    ASSERT_TRUE(waitFor(done, 2));
    EXPECT_EQ(uncached, placeholder);
    ASSERT_TRUE(viaCache);
    EXPECT_NE(viaCache, placeholder);
    EXPECT_FALSE(cache_.hasCachedImageWithURL(appURL(kNoIconApp)));
    EXPECT_TRUE(cache_.hasCachedImageWithURL(appURL(kLegacyApp)));
}

TEST_F(ImageCacheTest, LoadsQueuedBeforeTheCacheWentStillComplete) {
    std::atomic<int> done{0};
    std::shared_ptr<UIImage> image;
    {
        SWImageCache cache(nullptr);
        cache.imageWithURL(iconURL(path("58.png")), nullptr, [&](std::shared_ptr<UIImage> loaded) {
            image = std::move(loaded);
            done.fetch_add(1);
        });
    }
    ASSERT_TRUE(waitFor(done, 1));
    EXPECT_TRUE(image);
    // A memory warning after the cache went reaches nothing.
    UIApplication::sharedApplication().simulateMemoryWarning();
}

}  // namespace
