#pragma once
// One installed application: its bundle, its data, group and extension
// containers, its name and whether it has an icon of its own. Made only by
// the application list, from an application's info record, and never
// changed afterwards (the icon state excepted, which is found once).

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/PropertyList.h"

using SWAppType = uint64_t;
inline constexpr SWAppType SWAppTypeSystem = 0;
inline constexpr SWAppType SWAppTypeUser = 1;

// Type masks: bit 1 shifted by the type.
inline constexpr uint64_t SWAppTypeMaskSystem = uint64_t{1} << SWAppTypeSystem;
inline constexpr uint64_t SWAppTypeMaskUser = uint64_t{1} << SWAppTypeUser;

// Filter bits of the application list's queries.
inline constexpr uint64_t SWAppFilterMaskNoAppleApps = 1;
inline constexpr uint64_t SWAppFilterMaskSystemAppsWithIcon = 2;

// Exclusion bits: the kinds of cleaning an application can be left out of.
inline constexpr uint64_t SWAppExclusionMaskClean = 1;
inline constexpr uint64_t SWAppExclusionMaskImageTools = 2;
inline constexpr uint64_t SWAppExclusionMaskLanguageTools = 4;

// Icon states.
using SWAppIconState = uint64_t;
inline constexpr SWAppIconState SWAppIconStateUnknown = 0;
inline constexpr SWAppIconState SWAppIconStateInvalid = 1;
inline constexpr SWAppIconState SWAppIconStateValid = 2;

// Keys of an application's info record.
inline constexpr const char* kSWAppInfoIdentifierKey = "CFBundleIdentifier";
inline constexpr const char* kSWAppInfoExecutableKey = "CFBundleExecutable";
inline constexpr const char* kSWAppInfoPathKey = "Path";
inline constexpr const char* kSWAppInfoDisplayNameKey = "CFBundleDisplayName";
inline constexpr const char* kSWAppInfoNameKey = "CFBundleName";
inline constexpr const char* kSWAppInfoBundleContainerKey = "BundleContainer";
inline constexpr const char* kSWAppInfoContainerKey = "Container";
inline constexpr const char* kSWAppInfoGroupDataContainersKey = "GroupDataContainers";
inline constexpr const char* kSWAppInfoPluginDataContainersKey = "PluginDataContainers";

class SWApp {
public:
    // The application of an info record, or nullptr when the record is
    // unusable: no bundle path, executable or identifier, or a user
    // application without a data container.
    //
    // Paths from the record later drive deletions as root, so a bundle path
    // or container that is not absolute, holds a ".." component or is "/"
    // itself is not taken: such a bundle path or data container makes the
    // record unusable, such a bundle container is treated as missing, and
    // such a group or extension container is left out.
    static std::shared_ptr<SWApp> initWithType(SWAppType type, const PlistValue::Dictionary& infoDictionary);

    // A system application has none unless its record names one.
    const std::optional<std::string>& bundleContainer() const { return bundleContainer_; }
    const std::string& bundlePath() const { return bundlePath_; }
    const std::optional<std::string>& dataContainer() const { return dataContainer_; }
    const std::string& displayName() const { return displayName_; }
    const std::string& executableFileName() const { return executableFileName_; }
    const std::optional<std::map<std::string, std::string>>& groupDataContainers() const { return groupDataContainers_; }
    const std::string& identifier() const { return identifier_; }
    const std::optional<std::map<std::string, std::string>>& pluginDataContainers() const {
        return pluginDataContainers_;
    }
    SWAppType type() const { return type_; }

    // Whether the platform has an icon of the application's own (not the
    // placeholder). Found once, then kept.
    bool hasValidIcon() const;
    SWAppIconState iconState() const { return iconState_.load(); }

    // Whether a path may stand for a bundle or a container: absolute, not
    // "/", and without ".." components.
    static bool isUsableContainerPath(const std::string& path);

private:
    SWApp() = default;

    std::optional<std::string> bundleContainer_;
    std::string bundlePath_;
    std::optional<std::string> dataContainer_;
    std::string displayName_;
    std::string executableFileName_;
    std::optional<std::map<std::string, std::string>> groupDataContainers_;
    std::string identifier_;
    std::optional<std::map<std::string, std::string>> pluginDataContainers_;
    SWAppType type_ = SWAppTypeSystem;
    mutable std::atomic<SWAppIconState> iconState_{SWAppIconStateUnknown};
};
