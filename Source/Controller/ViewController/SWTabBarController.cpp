#include "Controller/ViewController/SWTabBarController.h"

#include "Categories/UIViewController+SWAutorotation.h"
#include "Foundation/NSFoundationVersion.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIImage.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

// How far the icons move down in a compact bar (up by 1 in a regular one).
constexpr CGFloat kCompactIconOffset = 5;
constexpr CGFloat kRegularIconOffset = -1;
// Far enough below the bar for the title to be out of sight.
constexpr CGFloat kHiddenTitleOffset = 100;

}  // namespace

SWTabBarController::SWTabBarController() {
    setDelegate(this);
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0)
        tabBar()->setItemPositioning(UITabBarItemPositioningFill);
    setModalPresentationStyle(UIModalPresentationFullScreen);
}

SWTabBarController::~SWTabBarController() { setDelegate(nullptr); }

void SWTabBarController::configureTabBarItem(UIViewController& root, const std::string& iconName,
                                             const std::string& titleKey) {
    bool older = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0;
    UITabBarItem& item = root.tabBarItem();
    item.setImage(UIImage::imageNamed(older ? iconName + "Old" : iconName));
    if (UITabBarItem::respondsToSetTitlePositionAdjustment()) {
        item.setTitle(SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(titleKey));
        item.setTitlePositionAdjustment(UIOffsetMake(0, kHiddenTitleOffset));
    } else {
        // Below iOS 5 the title would show under the icon.
        item.setTitle({});
    }
}

void SWTabBarController::viewWillAppear(bool animated) {
    UITabBarController::viewWillAppear(animated);
    bool regular = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_11_0 &&
                   traitCollection().horizontalSizeClass == UIUserInterfaceSizeClassRegular;
    CGFloat offset = regular ? kRegularIconOffset : kCompactIconOffset;
    for (const auto& item : tabBar()->items()) item->setImageInsets(UIEdgeInsetsMake(offset, 0, -offset, 0));
}

UIStatusBarStyle SWTabBarController::preferredStatusBarStyle() const {
    return static_cast<UIStatusBarStyle>(UIColorSWColorScheme::generalStatusBarStyle());
}

bool SWTabBarController::shouldAutorotate() const { return UIViewControllerSWAutorotation::autorotationEnabled(); }

unsigned SWTabBarController::supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAll; }

bool SWTabBarController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return UIViewControllerSWAutorotation::allowsOrientation(orientation);
}
