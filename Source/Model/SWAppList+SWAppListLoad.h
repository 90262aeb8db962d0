#pragma once
// The loaders of the raw application records (the category
// SWAppList(SWAppListLoad)): below iOS 8 from the installation cache and the
// application folders, from iOS 8 on from the private application registry.
// Each answers two dictionaries from bundle identifier to info record (keys
// in Model/SWApp.h), the system applications' and the user applications'.

#include <map>
#include <optional>
#include <string>

#include "Foundation/PropertyList.h"

using SWAppInfoDictionary = std::map<std::string, PlistValue::Dictionary>;

inline constexpr const char* kSWInstallationCachePath = "/var/mobile/Library/Caches/com.apple.mobile.installation.plist";
inline constexpr const char* kSWLegacyUserApplicationsPath = "/private/var/mobile/Applications";
inline constexpr const char* kSWSystemApplicationsPath = "/Applications";
inline constexpr const char* kSWMobileContainerManagerPath =
    "/System/Library/PrivateFrameworks/MobileContainerManager.framework";

namespace SWAppListLoad {

// Probes the private registry and the container manager, once per process.
void load();

// Fills both dictionaries (either stays nullopt when its source cannot be
// read): below Foundation 1140.11 from storage, from then on through the
// private registry.
void loadSystemAppInfo(std::optional<SWAppInfoDictionary>& systemAppInfo,
                       std::optional<SWAppInfoDictionary>& userAppInfo);

void storageLoadSystemAppInfo(std::optional<SWAppInfoDictionary>& systemAppInfo,
                              std::optional<SWAppInfoDictionary>& userAppInfo);

void privateAPILoadSystemAppInfo(std::optional<SWAppInfoDictionary>& systemAppInfo,
                                 std::optional<SWAppInfoDictionary>& userAppInfo);

// The records of an installation cache that may be taken: the user and the
// system applications' records whose paths lie where such applications
// live (the cache is the mobile user's to write).
void installationCacheRecords(const PlistValue& cache, SWAppInfoDictionary& systemAppInfo,
                              SWAppInfoDictionary& userAppInfo);

// Forgets the probe, so that the next load probes again (tests change the
// device under a running process).
void resetForTesting();

}  // namespace SWAppListLoad
