#pragma once
// Tweaks as a jailbroken device carries them: add-on libraries in the
// code-injection framework's add-on folders (with their filter property
// lists, disabled ones under the extension "disabled"), the PreferenceLoader
// add-on under its own names, and preference-bundle entries in
// PreferenceLoader's folder, in all three property-list forms, with the
// settings bundles and icons they name.
//
// defaultTweaks is a small realistic set for the tests and the demo: a
// linked add-on folder, disabled twins, entries meant for some systems only,
// two entries of one settings bundle, a damaged entry and one without label.
// generatedTweaks makes many of both for the benchmarks.

#include <optional>
#include <string>
#include <vector>

#include "Foundation/PropertyList.h"

class DeviceImage;

namespace DeviceTweaks {

// The add-on folders, in the order the system reads them (device paths).
inline constexpr const char* kSubstrateAddonFolder = "/Library/MobileSubstrate/DynamicLibraries";
inline constexpr const char* kTweakInjectFolder = "/Library/TweakInject";
inline constexpr const char* kUsrLibTweakInjectFolder = "/usr/lib/TweakInject";
inline constexpr const char* kPreferenceLoaderFolder = "/Library/PreferenceLoader/Preferences";
inline constexpr const char* kPreferenceBundlesFolder = "/Library/PreferenceBundles";
inline constexpr const char* kSystemPreferenceBundlesFolder = "/System/Library/PreferenceBundles";

enum class PlistForm { XML, Binary, Text };

// The old text form of a value, as tweak authors write it by hand.
std::string textForm(const PlistValue& value);

// Writes a property list in the form (parents made as needed).
bool writePlist(const DeviceImage& image, const std::string& path, const PlistValue& value, PlistForm form);

struct Addon {
    std::string folder = kSubstrateAddonFolder;  // device path of its add-on folder
    std::string name{};                          // the library's name without extension
    bool enabled = true;                         // "name.dylib", else "name.disabled"
    bool disabledTwin = false;                   // also "name.disabled" beside the enabled library
    std::optional<PlistForm> filter = PlistForm::XML;  // its filter list "name.plist", if any
};

// Answers the path of the library (the enabled one for a twin), or "" when
// it cannot be written.
std::string addAddon(const DeviceImage& image, const Addon& addon);

// How PreferenceLoader's own add-on lies in a folder.
enum class PreferenceLoaderState {
    Enabled,              // "PreferenceLoader.dylib"
    Disabled,             // "PreferenceLoaderDisabled.disabled", as this system disables it
    DisabledByExtension,  // "PreferenceLoader.disabled", as other tools disable it
};
std::string addPreferenceLoader(const DeviceImage& image, const std::string& folder, PreferenceLoaderState state);

struct PreferenceEntry {
    std::string name{};  // path below kPreferenceLoaderFolder without extension ("Tweak", "Sub/Tweak")
    bool enabled = true;                // "name.plist", else "name.disabled"
    PlistForm form = PlistForm::XML;
    std::optional<std::string> label{}; // "label"; none: an entry the system skips
    std::optional<std::string> bundle{};  // "bundle"
    std::optional<std::string> icon{};    // "icon"
    std::optional<PlistValue> versions{}; // "pl_filter" { "CoreFoundationVersion" = versions }
};

// The entry's property list ({"entry": {...}, "pl_filter": {...}}).
PlistValue entryPlist(const PreferenceEntry& entry);
// Answers the path of the entry's list, or "" when it cannot be written.
std::string addPreferenceEntry(const DeviceImage& image, const PreferenceEntry& entry);

// A settings bundle "<folder>/<name>.bundle" holding the named image files.
bool addSettingsBundle(const DeviceImage& image, const std::string& folder, const std::string& name,
                       const std::vector<std::string>& images);

// The realistic set described above. Answers false with a reason in error.
bool installDefault(const DeviceImage& image, std::string& error);

// addons libraries spread over the three add-on folders (each made a real
// folder where nothing lies yet; folders that are links are left to their
// targets), every tenth disabled and every fourth with a filter list; and
// entries preference entries in the three forms, every fifth disabled, every
// third sharing the settings bundle of the one before.
bool installGenerated(const DeviceImage& image, size_t addons, size_t entries, std::string& error);

}  // namespace DeviceTweaks
