#pragma once
// One installed package together with what the user sees of it: the
// application it installed, its preference bundle for the running system and
// its add-ons, with the name and the icon that the lists show for them. Made
// by the package workspace; never changed afterwards.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSURL.h"
#include "Model/Items/Togglable/SWCSAddon.h"
#include "Model/Items/Togglable/SWPreferenceBundle.h"
#include "Model/Packages/SWPackage.h"
#include "Model/SWApp.h"

using SWCSAddonArray = std::vector<std::shared_ptr<SWCSAddon>>;

class SWPackageInfo {
public:
    // Raises NSInternalInconsistencyException "Invalid parameter not
    // satisfying: package" without a package. The others may be nullptr
    // (or empty).
    SWPackageInfo(std::shared_ptr<SWPackage> package, std::shared_ptr<SWApp> application,
                  std::shared_ptr<SWPreferenceBundle> preferenceBundle, SWCSAddonArray CSAddons);
    SWPackageInfo(const SWPackageInfo&) = delete;
    SWPackageInfo& operator=(const SWPackageInfo&) = delete;

    const std::shared_ptr<SWPackage>& package() const { return package_; }
    const std::shared_ptr<SWApp>& application() const { return application_; }
    const std::shared_ptr<SWPreferenceBundle>& preferenceBundle() const { return preferenceBundle_; }
    const SWCSAddonArray& CSAddons() const { return CSAddons_; }

    // The package's name, or its identifier when it has none.
    std::string name() const;

    // The icon the lists show for the package, worked out on the first call
    // and kept: the application's own icon when it has one ("SWAppId"),
    // else the image file of the preference bundle's icon, else of the
    // first add-on's, else of the package's ("SWIcon"); nullopt when none
    // names a file on the device. Only a "file:" URL or an absolute path
    // names a file: a package's record is not to point root's reads
    // anywhere through another scheme's path.
    std::optional<NSURL> iconURL() const;

private:
    std::optional<NSURL> computeIconURL() const;

    const std::shared_ptr<SWPackage> package_;
    const std::shared_ptr<SWApp> application_;
    const std::shared_ptr<SWPreferenceBundle> preferenceBundle_;
    const SWCSAddonArray CSAddons_;
    mutable std::once_flag iconOnce_;
    mutable std::optional<NSURL> iconURL_;
};
