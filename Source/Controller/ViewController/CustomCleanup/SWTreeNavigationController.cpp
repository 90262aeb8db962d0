/*
 * Builds the browser's stack of folder levels and passes picks on to its delegate. pushFolder
 * turns a path into its chain of folders from "/" down and builds one fresh level per folder with
 * buildTreeViewController. It then replaces the whole stack with those levels. selectFilePath
 * forwards a pick only while the weakly held delegate is still alive.
 */
#include "Controller/ViewController/CustomCleanup/SWTreeNavigationController.h"

#include "Controller/ViewController/CustomCleanup/SWTreeViewController.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"

namespace {

// "/" and then each folder name on the way down.
std::vector<std::string> components(const std::string& path) {
    // Empty pieces from leading, doubled or trailing slashes are dropped: "/var//mobile/" gives
    // "/", "var", "mobile".
    std::vector<std::string> parts{"/"};
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

SWTreeNavigationController::SWTreeNavigationController(std::shared_ptr<SWAppList> appList) : appList_(std::move(appList)) {
    if (!appList_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: appList");
}

std::shared_ptr<SWTreeViewController> SWTreeNavigationController::buildTreeViewController() {
    auto level = std::make_shared<SWTreeViewController>(appList_);
    level->setImageCache(imageCache_);
    return level;
}

void SWTreeNavigationController::pushFolder(const std::optional<std::string>& path) {
    std::vector<std::string> parts{"/"};
    bool isDirectory = false;
    // Only an absolute path that exists is followed; a relative, empty or missing one leaves the
    // stack at "/" alone.
    if (path && !path->empty() && (*path)[0] == '/' && NSFileManager::fileExistsAtPath(*path, isDirectory)) {
        std::string folder = isDirectory ? *path : NSStringPathAdditions::stringByDeletingLastPathComponent(*path);
        parts = components(folder);
    }
    std::vector<std::shared_ptr<UIViewController>> levels;
    std::string prefix;
    for (const auto& part : parts) {
        // Each level's path grows by one component: "/", then "/var", then "/var/mobile".
        prefix = part == "/" ? "/" : NSStringPathAdditions::stringByAppendingPathComponent(prefix, part);
        auto level = buildTreeViewController();
        level->loadFolderAtPath(prefix);
        levels.push_back(std::move(level));
    }
    setViewControllers(std::move(levels), true);
}

void SWTreeNavigationController::selectFilePath(const std::string& filePath, const std::string& fileType) {
    if (auto delegate = delegate_.lock()) delegate->didSelectFilePath(*this, filePath, fileType);
}
