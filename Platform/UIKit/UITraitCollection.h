#pragma once
// The traits a view's look follows: the light or dark interface style,
// which the system has from iOS 13 (the system-wide setting is the device's
// appearance choice, light until it is changed), and the horizontal size
// class, which it has from iOS 8. Main thread only.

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
    // their own follow.
    static UIUserInterfaceStyle systemUserInterfaceStyle();
    static void setSystemUserInterfaceStyle(UIUserInterfaceStyle style);
};
