/*
 * Works out the name and icon the lists show for a package, taking the icon from its application,
 * preference bundle, first add-on or itself, and computing it only once.
 */
#include "Model/Packages/SWPackageInfo.h"

#include "Categories/NSURL+SWImageCache.h"
#include "Foundation/NSException.h"

SWPackageInfo::SWPackageInfo(std::shared_ptr<SWPackage> package, std::shared_ptr<SWApp> application,
                             std::shared_ptr<SWPreferenceBundle> preferenceBundle, SWCSAddonArray CSAddons)
    : package_(package ? std::move(package)
                       : throw NSException(NSInternalInconsistencyException,
                                           "Invalid parameter not satisfying: package")),
      application_(std::move(application)),
      preferenceBundle_(std::move(preferenceBundle)),
      CSAddons_(std::move(CSAddons)) {}

std::string SWPackageInfo::name() const {
    std::optional<std::string> name = package_->name();
    // A name that is present but empty counts as none.
    return name && !name->empty() ? *name : package_->identifier();
}

std::optional<NSURL> SWPackageInfo::iconURL() const {
    // call_once lets threads ask at the same time while the lookup runs once.
    std::call_once(iconOnce_, [&] { iconURL_ = computeIconURL(); });
    return iconURL_;
}

std::optional<NSURL> SWPackageInfo::computeIconURL() const {
    if (application_ && application_->hasValidIcon())
        return NSURLSWImageCache::appIconURLWithIdentifier(application_->identifier());
    std::optional<NSURL> url;
    if (preferenceBundle_) url = preferenceBundle_->iconURL();
    if (!url && !CSAddons_.empty() && CSAddons_.front()) url = CSAddons_.front()->iconURL();
    if (!url) url = package_->iconURL();
    if (!url) return std::nullopt;
    // The first URL found decides. A bundle's web address gives nullopt rather than falling
    // through to the add-on's or the package's icon.
    std::optional<std::string> path = SWPackage::localPathOfIconURL(*url);
    return path ? NSURLSWImageCache::iconURLWithPath(*path) : std::nullopt;
}
