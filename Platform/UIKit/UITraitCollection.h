#pragma once
// The traits a view's look follows: the light or dark interface style,
// which the system has from iOS 13 (the system-wide setting is the device's
// appearance choice, light until it is changed), and the horizontal size
// class, which it has from iOS 8. Main thread only.

// Where the device keeps its appearance choice: a property list of the
// mobile user's whose integer under the key is the style (1 light, 2 dark).
inline constexpr const char* kSWInterfaceStylePreferencesPath =
    "/var/mobile/Library/Preferences/com.apple.uikitservices.userInterfaceStyleMode.plist";
inline constexpr const char* kSWInterfaceStyleModeKey = "UserInterfaceStyleMode";

enum UIUserInterfaceStyle : int {
    UIUserInterfaceStyleUnspecified = 0,
    UIUserInterfaceStyleLight = 1,
    UIUserInterfaceStyleDark = 2,
};

enum UIUserInterfaceSizeClass : int {
    UIUserInterfaceSizeClassUnspecified = 0,
    UIUserInterfaceSizeClassCompact = 1,
    UIUserInterfaceSizeClassRegular = 2,
};

struct UITraitCollection {
    UIUserInterfaceStyle userInterfaceStyle = UIUserInterfaceStyleUnspecified;
    UIUserInterfaceSizeClass horizontalSizeClass = UIUserInterfaceSizeClassUnspecified;

    // The horizontal size class of a full-screen interface, from the main
    // screen's width in the status bar's orientation: regular on a tablet,
    // and on a phone only in landscape on the wide screens (the 736-point
    // Plus and from 896 points on); compact otherwise. Unspecified below
    // iOS 8, which has no size classes.
    static UIUserInterfaceSizeClass screenHorizontalSizeClass();

    // The device's appearance choice, which views without an override of
    // their own follow: read from the device's preferences on first use
    // (light when they are missing, unreadable or say anything but dark),
    // or the style set here.
    static UIUserInterfaceStyle systemUserInterfaceStyle();
    static void setSystemUserInterfaceStyle(UIUserInterfaceStyle style);
    // Forgets the style set or read, so that the next use reads the
    // device's choice again (tests).
    static void reloadSystemUserInterfaceStyle();
};
