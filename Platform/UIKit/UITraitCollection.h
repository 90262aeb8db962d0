#pragma once
// The traits a view's look follows; of them only the light or dark
// interface style, which the system has from iOS 13. The system-wide
// setting is the device's appearance choice (light until it is changed).
// Main thread only.

enum UIUserInterfaceStyle : int {
    UIUserInterfaceStyleUnspecified = 0,
    UIUserInterfaceStyleLight = 1,
    UIUserInterfaceStyleDark = 2,
};

struct UITraitCollection {
    UIUserInterfaceStyle userInterfaceStyle = UIUserInterfaceStyleUnspecified;

    // The device's appearance choice, which views without an override of
    // their own follow.
    static UIUserInterfaceStyle systemUserInterfaceStyle();
    static void setSystemUserInterfaceStyle(UIUserInterfaceStyle style);
};
