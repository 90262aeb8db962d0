#pragma once
// Lists the themes, keeps the user's choice in the user-interface settings
// (defaults key "theme") and applies a theme: its colour scheme becomes the
// current scheme (UIColor+SWColorScheme.h) and the appearance proxies give
// every bar, button, table, cell, text field and text view its colours.
// The window's subviews are then added to it again, so that the views that
// exist take the new values; views made later take them as they enter a
// window.
//
// Themes come from the application's themes folder (each folder holding an
// "Info.plist", named after the folder) and from "/Library/Themes" (each
// "NAME.theme" folder holding "Bundles/<bundle identifier>/Info.plist",
// named NAME). They are sorted by name, the three built-in themes go in
// front and, from iOS 13 (not in the iOS 6 and iOS 4 builds), a "Default"
// that follows the system's light or dark look before them. The list is
// built on first use and kept for the engine's life: themes installed
// meanwhile appear after the next start. Of each folder's information files
// no more than kSWThemeFolderMaximumBytes are read together; a file that
// would go beyond is skipped. Of each folder's entries only the first
// kSWThemeFolderMaximumEntries by name are looked at; the error log says
// when more were left out.
//
// A theme whose information is no dictionary applies the default scheme. A
// colour the new theme leaves unset goes back to the platform's own, so
// nothing of the previous theme stays behind. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "Product/SWBuildProfile.h"
#include "View/Theming/SWColorScheme.h"
#include "View/Theming/SWTheme.h"

class SWUserInterfaceSettings;
class UIWindow;

class SWThemingEngine {
public:
    // Keeps both; nothing is loaded yet. The settings must outlive the
    // engine. The build decides the "Default" theme and the window's
    // user-interface style (the running build's unless given); it is kept
    // by reference, so it must outlive the engine as well.
    SWThemingEngine(std::shared_ptr<UIWindow> window, SWUserInterfaceSettings& settings);
    SWThemingEngine(std::shared_ptr<UIWindow> window, SWUserInterfaceSettings& settings, const SWBuildProfile& build);

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    SWUserInterfaceSettings& settings() const { return settings_; }

    // The themes in list order, and their names in the same order; both
    // built on the first read of either.
    const std::vector<std::shared_ptr<SWTheme>>& themes();
    const std::vector<std::string>& themeNames();
    // Builds the list from the folders now (themes() runs it once).
    std::vector<std::shared_ptr<SWTheme>> loadThemes() const;

    // The first theme of that name; nullptr when there is none.
    std::shared_ptr<SWTheme> themeWithName(const std::string& name);

    // The stored name when it is one of the themes', else the first theme's.
    std::string currentTheme();
    // Stores the name and applies it when nothing was stored before or the
    // name differs from the stored one.
    void setCurrentTheme(const std::string& name);
    // Applies the current theme and adds the window's subviews again.
    void applyCurrentTheme();
    // Installs the scheme as the current one and sets the appearance
    // proxies; nullptr installs the default scheme. Nothing below iOS 5.
    void applyColorScheme(std::shared_ptr<SWColorScheme> scheme);

private:
    std::shared_ptr<UIWindow> window_;
    SWUserInterfaceSettings& settings_;
    const SWBuildProfile& build_;
    std::vector<std::shared_ptr<SWTheme>> themes_;
    std::vector<std::string> themeNames_;
    bool themesLoaded_ = false;
};
