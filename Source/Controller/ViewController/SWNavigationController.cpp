#include "Controller/ViewController/SWNavigationController.h"

#include "Categories/UIViewController+SWAutorotation.h"
#include "Foundation/NSFoundationVersion.h"
#include "View/Theming/UIColor+SWColorScheme.h"

SWNavigationController::SWNavigationController() { commonSetup(); }

SWNavigationController::SWNavigationController(std::shared_ptr<UIViewController> rootViewController)
    : UINavigationController(std::move(rootViewController)) {
    commonSetup();
}

void SWNavigationController::commonSetup() { setModalPresentationStyle(UIModalPresentationFullScreen); }

void SWNavigationController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) navigationBar()->setBarStyle(UIBarStyleBlack);
}

UIStatusBarStyle SWNavigationController::preferredStatusBarStyle() const {
    return static_cast<UIStatusBarStyle>(UIColorSWColorScheme::generalStatusBarStyle());
}

bool SWNavigationController::shouldAutorotate() const { return UIViewControllerSWAutorotation::autorotationEnabled(); }

unsigned SWNavigationController::supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAll; }

bool SWNavigationController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return UIViewControllerSWAutorotation::allowsOrientation(orientation);
}
