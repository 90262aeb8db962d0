#pragma once
// The frame of the touch application: the window's root, one tab per
// navigation stack (tools, clean, settings, as the composition root gives
// them). It fills the bar with its items from iOS 7, sets their image
// insets each time it is about to appear (the icons sit lower in a compact
// bar than in a regular one from iOS 11), takes its status-bar style from
// the colour scheme and rotates as the process-wide switch allows.
//
// It is its own delegate and answers nothing beyond the platform's
// defaults. Held by std::shared_ptr. Main thread only.

#include <string>

#include "UIKit/UITabBarController.h"

class SWTabBarController : public UITabBarController, private UITabBarControllerDelegate {
public:
    SWTabBarController();
    ~SWTabBarController() override;

    // Gives a tab's root screen its item: the icon by name (its "Old"
    // variant before iOS 7) and, where the item can move its title, the
    // localized title moved out of sight below the bar, so that the bar
    // shows the icons alone. For the root screens' constructors.
    static void configureTabBarItem(UIViewController& root, const std::string& iconName, const std::string& titleKey);

    void viewWillAppear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() const override;
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    // Below iOS 6, as the process-wide switch allows.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override;
};
