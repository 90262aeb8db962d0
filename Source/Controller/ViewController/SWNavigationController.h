#pragma once
// The navigation stack of each tab, and the wrapper of the modal screens
// that need a bar. Black bars before iOS 7; the status-bar style from the
// colour scheme; rotation as the process-wide switch allows. Held by
// std::shared_ptr. Main thread only.

#include <memory>

#include "UIKit/UINavigationController.h"

class SWNavigationController : public UINavigationController {
public:
    SWNavigationController();
    explicit SWNavigationController(std::shared_ptr<UIViewController> rootViewController);

    void viewDidLoad() override;
    UIStatusBarStyle preferredStatusBarStyle() const override;
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    // Below iOS 6, as the process-wide switch allows.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override;

private:
    void commonSetup();
};
