#pragma once
// The application bundle: its folder (on the device "/Applications/
// Sweepora.app"), its resources and its Info.plist values.
//
// The values that identify the application are chosen once, here; the
// bundle's Info.plist (Resources/Info.plist) carries the same values and a
// test keeps the two in step.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSStringsFile.h"
#include "Foundation/PropertyList.h"

inline constexpr const char* kSWBundlePath = "/Applications/Sweepora.app";
inline constexpr const char* kSWBundleIdentifier = "com.fernhollow.sweepora";
inline constexpr const char* kSWBundleDisplayName = "Sweepora";
inline constexpr const char* kSWBundleShortVersion = "1.0.0";
inline constexpr const char* kSWBundleURLScheme = "sweepora";

class NSBundle {
public:
    // The application's own bundle at kSWBundlePath; never destroyed.
    static NSBundle& mainBundle();
    // For tools that run outside a device (the gallery): the main bundle is
    // the folder at path instead. Only before the first mainBundle().
    static void setMainBundlePathBeforeFirstUse(std::string path);

    // The bundle in the folder at path (nothing is read until asked).
    explicit NSBundle(std::string path);
    NSBundle(const NSBundle&) = delete;
    NSBundle& operator=(const NSBundle&) = delete;

    const std::string& bundlePath() const { return path_; }
    // Resources lie at the top level of an iOS application bundle.
    const std::string& resourcePath() const { return path_; }

    // The path of the resource "name.type" ("name" alone for an empty
    // type) when it exists.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;

    // The paths of the top-level resources whose extension is type, sorted.
    std::vector<std::string> pathsForResourcesOfType(const std::string& type) const;

    // Info.plist, read once; empty when it is missing or unreadable.
    const PlistValue::Dictionary& infoDictionary() const;
    const PlistValue* objectForInfoDictionaryKey(const std::string& key) const;
    std::optional<std::string> bundleIdentifier() const;

    // Reads a string table: a property list (XML or binary) of key to text,
    // or the text form `"KEY" = "text";`. A file that is malformed in any
    // way, or holds anything but texts, is reported on standard error and
    // answered as nullopt: a table is used whole or not at all.
    static std::optional<NSStringsTable> stringsTableWithContentsOfFile(const std::string& path);
    // The same over a table's bytes, with the reason in error and no report.
    static std::optional<NSStringsTable> stringsTableWithData(const std::string& bytes, std::string& error);

private:
    std::string path_;
    mutable std::once_flag infoOnce_;
    mutable PlistValue::Dictionary info_;
};
