#pragma once
// Builds device images: folders laid out like an iOS file system, which
// tools/device-run turns into the root of a sandbox. The same class makes
// small fixtures inside a running sandbox (with the root "/").

#include <string>
#include <sys/types.h>

#include "Foundation/PropertyList.h"

struct DeviceImageOptions {
    std::string iosVersion = "13.0";
    std::string model;             // empty: a typical model for the version
    std::string language = "en";   // first of AppleLanguages
    std::string locale = "en_US";  // AppleLocale
    // The device's appearance choice, "light" or "dark", stored where the
    // system's interface style is read from; empty stores none (light).
    std::string appearance;
};

struct DeviceModel {
    const char* identifier;
    int screenWidth;   // points, portrait
    int screenHeight;
    int screenScale;
};

class DeviceImage {
public:
    explicit DeviceImage(std::string root);

    const std::string& root() const { return root_; }

    // The host path of a device path.
    std::string hostPath(const std::string& devicePath) const;

    // Lays out an empty device of the given version and model. Answers false
    // (with a reason in error) when the options are unusable.
    bool create(const DeviceImageOptions& options, std::string& error);

    // Whether a folder looks like a device image.
    static bool isDeviceImage(const std::string& hostRoot);

    // The screen of a known model, or of a typical one for the version.
    static DeviceModel modelFor(const std::string& identifier, const std::string& iosVersion);

    // Fixture helpers; parents are created as needed. Device paths.
    bool makeDirectory(const std::string& path, mode_t mode = 0755) const;
    bool writeFile(const std::string& path, const std::string& contents, mode_t mode = 0644) const;
    bool makeLink(const std::string& path, const std::string& target) const;
    bool writePlist(const std::string& path, const PlistValue& value,
                    PlistValue::Format format = PlistValue::Format::XML) const;
    bool chown(const std::string& path, uid_t uid, gid_t gid) const;

private:
    std::string root_;
};
