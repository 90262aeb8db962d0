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
    if (!SWTogglableFile::applyChanges()) return false;
    if (auto owner = package()) {
        if (currentEnabledState()) {
            owner->removeFilePath(disabledPath());
        } else {
            owner->addFilePath(disabledPath());
        }
    }
    return true;
}
