#pragma once
// One theme: a name and the dictionary of keys its information file holds,
// turned into a colour scheme on first use. Three themes are built in; the
// theming engine (SWThemingEngine.h) finds the others in the themes folders.
//
// Keys, each optional; a value of another type than the one named counts as
// missing, and unknown keys are ignored:
// - 26 colours ("general.tintColor", "bar.tintColor", "table.backgroundColor",
//   ...), strings "#RRGGBB" or "#AARRGGBB"; anything else gives no colour,
//   so the scheme keeps its default;
// - 9 numbers: "general.userInterfaceStyle" (1 light, 0 dark; missing: light
//   from iOS 7, dark below), "general.keyboardStyle", "bar.translucent" (its
//   boolean value), "bar.style", "general.statusBarStyle",
//   "cleanup.statusBarStyle", "scrollView.indicatorStyle",
//   "general.fullScreenPresenter.style" and
//   "cleanup.fullScreenPresenter.style", flags that count as set when their
//   integer value is not 0.
//
// Information files lie in folders the mobile user can write, so they are
// read as another user's file: opened without blocking, through no link
// but root's, only when regular and at most kSWThemeInfoMaximumBytes long.
// Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/PropertyList.h"
#include "Product/SWBuildProfile.h"
#include "View/Theming/SWColorScheme.h"

// The largest information file a theme may have.
inline constexpr size_t kSWThemeInfoMaximumBytes = size_t{1} << 20;
// The most the theming engine reads of one themes folder's information files
// together (thousands of themes of a usual size): links of one large file in
// many folders cost the mobile user nothing.
inline constexpr size_t kSWThemeFolderMaximumBytes = size_t{8} << 20;
// The most folders of one themes folder looked at, the first by name: the
// mobile user may make any number of them, each costing an open and a read
// at every start.
inline constexpr size_t kSWThemeFolderMaximumEntries = 1000;

class SWTheme {
public:
    // Keeps copies of both; no information (nullopt) makes a theme without
    // a colour scheme.
    SWTheme(std::string name, std::optional<PlistValue::Dictionary> info);
    // Reads the file at the path as a property-list dictionary: no
    // information when it cannot be read or holds anything else.
    SWTheme(std::string name, const std::string& infoPath);

    // The information file's bytes when it can be read at all (a regular
    // file reached through no link but root's, within the size limit).
    static std::optional<std::string> readInfoFile(const std::string& infoPath);
    // The dictionary the bytes hold in any of the three property-list forms;
    // nullopt for anything else.
    static std::optional<PlistValue::Dictionary> parseInfo(const std::string& bytes);

    // A new theme with the same information under another name.
    std::shared_ptr<SWTheme> copyWithName(const std::string& name) const;
    // The names compared as strings, case-sensitive: -1, 0 or 1.
    int compare(const SWTheme& other) const;

    const std::string& name() const { return name_; }
    const std::optional<PlistValue::Dictionary>& info() const { return info_; }

    // The scheme built from the information on first use and kept; nullptr
    // for a theme without information.
    std::shared_ptr<SWColorScheme> colorScheme() const;
    // A fresh scheme on every call (nullptr without information), for the
    // running build or for the one given.
    std::shared_ptr<SWColorScheme> loadColorScheme() const;
    std::shared_ptr<SWColorScheme> loadColorScheme(const SWBuildProfile& build) const;

    // The built-in themes, each made once per process: "Default (light)",
    // "Default (dark)" and "Default (black)".
    static std::shared_ptr<SWTheme> defaultLightTheme();
    static std::shared_ptr<SWTheme> defaultDarkTheme();
    static std::shared_ptr<SWTheme> oledDarkTheme();

private:
    std::string name_;
    std::optional<PlistValue::Dictionary> info_;
    mutable std::shared_ptr<SWColorScheme> colorScheme_;
    mutable bool colorSchemeLoaded_ = false;
};
