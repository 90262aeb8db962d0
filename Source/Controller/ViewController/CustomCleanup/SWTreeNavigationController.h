#pragma once
// The file tree browser: a navigation stack of one SWTreeViewController per
// folder level, from "/" down to the folder shown, presented modally by the
// custom cleanup editor to pick the path of an entry. A file is picked by
// tapping it, a folder by its row's add button; the pick (its path and its
// file type, NSFileTypeRegular or NSFileTypeDirectory) goes to the
// delegate, which dismisses the browser. The stop button closes it without
// a pick.
//
// Built once by the composition root with the application list (which
// names the containers) and given the image cache (their icons); each
// pushFolder builds fresh levels. The delegate is not owned. Held by
// std::shared_ptr. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Controller/ViewController/SWNavigationController.h"

class SWAppList;
class SWImageCache;
class SWTreeNavigationController;
class SWTreeViewController;

class SWTreeNavigationControllerDelegate {
public:
    virtual ~SWTreeNavigationControllerDelegate() = default;
    // The user picked the path; fileType is NSFileTypeRegular or
    // NSFileTypeDirectory.
    virtual void didSelectFilePath(SWTreeNavigationController& treeNavigationController, const std::string& filePath,
                                   const std::string& fileType) = 0;
};

class SWTreeNavigationController : public SWNavigationController {
public:
    // Raises without an application list (a programming error).
    explicit SWTreeNavigationController(std::shared_ptr<SWAppList> appList);

    const std::shared_ptr<SWAppList>& appList() const { return appList_; }
    const std::shared_ptr<SWImageCache>& imageCache() const { return imageCache_; }
    void setImageCache(std::shared_ptr<SWImageCache> cache) { imageCache_ = std::move(cache); }
    std::shared_ptr<SWTreeNavigationControllerDelegate> treeNavigationControllerDelegate() const {
        return delegate_.lock();
    }
    void setTreeNavigationControllerDelegate(std::weak_ptr<SWTreeNavigationControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Shows the levels from "/" down to the path's folder (the folder
    // itself, or a file's parent); "/" alone for a path that does not exist
    // or none. The whole stack is replaced, animated.
    void pushFolder(const std::optional<std::string>& path);
    // A new level with the browser's application list and image cache.
    std::shared_ptr<SWTreeViewController> buildTreeViewController();
    // Hands a pick to the delegate (nothing without one).
    void selectFilePath(const std::string& filePath, const std::string& fileType);

private:
    std::shared_ptr<SWAppList> appList_;
    std::shared_ptr<SWImageCache> imageCache_;
    std::weak_ptr<SWTreeNavigationControllerDelegate> delegate_;
};
