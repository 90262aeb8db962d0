#pragma once
// An installed application as the registry lists it.
//
// On Linux the registry is rebuilt from what the device image holds, the way
// a device keeps it: system applications in "/Applications" (type "System")
// and "/System/Library/CoreServices" (type "CoreServices"), user applications
// in bundle containers (type "User"), data, group and extension containers
// found through the container manager by their metadata, the application's
// groups from its entitlements ("archived-expanded-entitlements.xcent" in the
// bundle) and its extensions from "PlugIns/*.appex".
//
// As on the devices this stands in for, only user applications report their
// data container here; a system application's data container is found
// through the container manager (MCMAppDataContainer).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MobileCoreServices/LSBundleProxy.h"
#include "MobileCoreServices/LSPlugInKitProxy.h"

struct LSApplicationRecord;

inline constexpr const char* kLSApplicationTypeSystem = "System";
inline constexpr const char* kLSApplicationTypeUser = "User";
inline constexpr const char* kLSApplicationTypeCoreServices = "CoreServices";

// The entitlements file of a signed bundle and the keys naming its groups.
inline constexpr const char* kLSEntitlementsFileName = "archived-expanded-entitlements.xcent";
inline constexpr const char* kLSApplicationGroupsEntitlement = "com.apple.security.application-groups";
inline constexpr const char* kLSSystemGroupsEntitlement = "com.apple.security.system-groups";

class LSApplicationProxy : public LSBundleProxy {
public:
    // The installed application with that bundle identifier (a user
    // application first), or nullptr.
    static std::shared_ptr<LSApplicationProxy> applicationProxyForIdentifier(const std::string& identifier);

    // The application bundle at a path, listed with a type and (for user
    // applications) the bundle container; nullptr when it is no bundle.
    static std::shared_ptr<LSApplicationProxy> applicationProxyForBundleAtPath(
        const std::string& bundlePath, const std::string& applicationType,
        const std::optional<std::string>& bundleContainer = std::nullopt);

    const std::optional<std::string>& applicationType() const { return applicationType_; }
    // Group identifier to the path of its container; groups without a
    // container are left out.
    const std::map<std::string, std::string>& groupContainerURLs() const { return groupContainerURLs_; }
    const std::vector<std::shared_ptr<LSPlugInKitProxy>>& plugInKitPlugins() const { return plugInKitPlugins_; }

private:
    friend class LSApplicationWorkspace;
    LSApplicationProxy() = default;
    static std::shared_ptr<LSApplicationProxy> make(const LSApplicationRecord& record,
                                                    const std::string& bundlePath, const std::string& applicationType,
                                                    const std::optional<std::string>& bundleContainer,
                                                    class LSContainerLookup& lookup);

    std::optional<std::string> applicationType_;
    std::map<std::string, std::string> groupContainerURLs_;
    std::vector<std::shared_ptr<LSPlugInKitProxy>> plugInKitPlugins_;
};
