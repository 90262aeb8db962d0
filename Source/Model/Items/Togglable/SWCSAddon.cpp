/*
 * Titles an add-on after its enabled library's file name and lends it its package's icon until one
 * is set, with iconMutex_ guarding the icon between threads.
 */
#include "Model/Items/Togglable/SWCSAddon.h"

#include "Foundation/NSFileManager.h"

SWCSAddon::SWCSAddon(Key key, std::string identifier, std::string enabledPath, std::string disabledPath)
    : SWTogglablePkgFile(key, std::move(identifier), std::move(enabledPath), std::move(disabledPath)) {
    setTitle(NSStringPathAdditions::stringByDeletingPathExtension(
        NSStringPathAdditions::lastPathComponent(this->enabledPath())));
}

std::optional<NSURL> SWCSAddon::iconURL() const {
    std::lock_guard lock(iconMutex_);
    if (!iconURL_) {
        // Only a found package icon is kept; while there is none, each call asks again.
        if (auto owner = package()) iconURL_ = owner->iconURL();
    }
    return iconURL_;
}

void SWCSAddon::setIconURL(std::optional<NSURL> iconURL) {
    std::lock_guard lock(iconMutex_);
    iconURL_ = std::move(iconURL);
}
