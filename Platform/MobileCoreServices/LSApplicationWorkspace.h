#pragma once
// The private application registry's entry point. See LSApplicationProxy.h
// for what the stand-in reads from the device image.

#include <memory>
#include <string>
#include <vector>

#include "MobileCoreServices/LSApplicationProxy.h"
#include "MobileCoreServices/LSPlugInKitProxy.h"

// The framework that carries the registry; a system without it has none.
inline constexpr const char* kLSFrameworkPath = "/System/Library/Frameworks/MobileCoreServices.framework";

// The folders of applications that are part of the system.
inline constexpr const char* kLSSystemApplicationsFolder = "/Applications";
inline constexpr const char* kLSCoreServicesApplicationsFolder = "/System/Library/CoreServices";

class LSApplicationWorkspace {
public:
    // The process's workspace, or nullptr on a system without the registry.
    static LSApplicationWorkspace* defaultWorkspace();

    // Every installed application: system ones first (by folder name), then
    // core services, then user applications (by container name).
    std::vector<std::shared_ptr<LSApplicationProxy>> allInstalledApplications() const;

    // Every extension of every installed application.
    std::vector<std::shared_ptr<LSPlugInKitProxy>> installedPlugins() const;

private:
    LSApplicationWorkspace() = default;
};
