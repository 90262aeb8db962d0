#pragma once
// Installs applications into device images, laid out as the device of the
// image's iOS version keeps them:
//
// - below iOS 8: user applications in "/var/mobile/Applications/<UUID>",
//   bundle and data in the same folder, and the installation cache
//   "/var/mobile/Library/Caches/com.apple.mobile.installation.plist" that
//   records system and user applications;
// - from iOS 8: user applications in bundle containers (under the mobile
//   user's home up to 9.1, "/var/containers/Bundle/Application" from 9.2),
//   data, group and extension containers, each a UUID folder with the
//   container manager's metadata, groups in the bundle's entitlements and
//   extensions as "PlugIns/*.appex";
// - system applications in "/Applications" (or the core services folder).
//
// Bundles carry a binary or XML Info.plist, an executable and PNG icons named
// by the Info.plist. Container names are derived from the identifiers, so an
// image is the same every time it is built and a group shared by two
// applications lands in one container.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PropertyList.h"

class DeviceImage;

inline constexpr const char* kDeviceInstallationCachePath =
    "/private/var/mobile/Library/Caches/com.apple.mobile.installation.plist";
inline constexpr const char* kDeviceLegacyApplicationsFolder = "/private/var/mobile/Applications";

enum class DeviceAppKind {
    User,          // installed from the App Store
    System,        // "/Applications"
    CoreServices,  // "/System/Library/CoreServices", listed by the registry with that type
};

struct DeviceAppExtension {
    std::string identifier;
    std::string name;  // "PlugIns/<name>.appex"
    std::string extensionPoint = "com.apple.share-services";
};

struct DeviceAppSpec {
    std::string identifier;
    std::string name;                        // "<name>.app", CFBundleName and the executable's default name
    std::optional<std::string> displayName;  // CFBundleDisplayName
    std::string executable;                  // empty: the name
    DeviceAppKind kind = DeviceAppKind::User;
    bool withExecutable = true;
    bool withIcon = true;
    // nullopt: as the kind usually has it (user applications yes, system
    // applications no). System data containers exist from iOS 8.
    std::optional<bool> withDataContainer;
    // Below iOS 8: whether the installation cache records the application
    // (applications copied in by hand are found only by their folders).
    bool inInstallationCache = true;
    std::vector<std::string> groups;        // application groups (iOS 8 on)
    std::vector<std::string> systemGroups;  // system groups (iOS 9.2 on)
    std::vector<DeviceAppExtension> extensions;  // iOS 8 on
    PlistValue::Format infoFormat = PlistValue::Format::Binary;
    PlistValue::Dictionary extraInfo;  // more Info.plist keys
    // The URL schemes it opens (CFBundleURLTypes), so that the system can
    // open URLs of those schemes on it.
    std::vector<std::string> urlSchemes;
};

// Where an installed application's parts went (device paths, as the
// registry reports them).
struct DeviceInstalledApp {
    std::string identifier;
    std::string bundlePath;
    std::optional<std::string> bundleContainer;
    std::optional<std::string> dataContainer;
    std::map<std::string, std::string> groupContainers;   // group -> container
    std::map<std::string, std::string> pluginContainers;  // extension -> data container
};

class DeviceApps {
public:
    DeviceApps(const DeviceImage& image, std::string iosVersion);

    // Installs the applications; below iOS 8 the installation cache is
    // brought up to date once for the whole set. Answers false (with a
    // reason in error) when a file cannot be written.
    bool install(const std::vector<DeviceAppSpec>& apps, std::string& error,
                 std::vector<DeviceInstalledApp>* installed = nullptr);
    std::optional<DeviceInstalledApp> install(const DeviceAppSpec& app, std::string& error);

    // A small realistic set for the version: Apple's applications, a few
    // jailbreak tools and popular App Store applications with their groups
    // and extensions.
    static std::vector<DeviceAppSpec> defaultApps(const std::string& iosVersion);

    // count user applications "com.example.generated<N>", every third with
    // an extension and every fifth in a shared group.
    static std::vector<DeviceAppSpec> generatedApps(size_t count);

private:
    bool installOne(const DeviceAppSpec& app, DeviceInstalledApp& result, PlistValue::Dictionary& systemCache,
                    PlistValue::Dictionary& userCache, std::string& error);
    bool writeBundle(const std::string& bundlePath, const DeviceAppSpec& app, std::string& error);
    std::optional<std::string> makeContainer(const std::string& folder, int contentClass, const std::string& identifier,
                                             const std::string& salt, bool withDataFolders, std::string& error);

    const DeviceImage& image_;
    std::string iosVersion_;
    double foundation_;
};

// Lays out what the application registry and the container manager need in
// an image of that Foundation version: their frameworks and the container
// folders. Called when an image is created.
bool installApplicationRegistry(const DeviceImage& image, double foundation);
