#include "Model/Items/Togglable/SWTogglablePkgFile.h"

std::shared_ptr<SWPackage> SWTogglablePkgFile::package() const {
    std::lock_guard lock(packageMutex_);
    return package_;
}

void SWTogglablePkgFile::setPackage(std::shared_ptr<SWPackage> package) {
    std::lock_guard lock(packageMutex_);
    package_ = std::move(package);
}

bool SWTogglablePkgFile::applyChanges() {
    // The list follows the state the file was moved to, not a second look
    // at the disk, which another name of the file could mislead.
    const bool wanted = enabledState();
    if (!moveToState(wanted)) return false;
    if (auto owner = package()) {
        if (wanted) {
            owner->removeFilePath(disabledPath());
        } else {
            owner->addFilePath(disabledPath());
        }
    }
    return true;
}
