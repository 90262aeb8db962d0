// The gallery's screens built of view controllers: a navigation stack
// inside a tab bar.
#include "GalleryPages.h"

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"

namespace {

// A tab icon drawn here: a rounded square, or a circle.
std::shared_ptr<UIImage> icon(bool round) {
    UIGraphicsBeginImageContextWithOptions({26, 26}, false, 0);
    UIColor::blackColor().setFill();
    (round ? UIBezierPath::bezierPathWithRoundedRect(CGRectMake(2, 2, 22, 22), 11)
           : UIBezierPath::bezierPathWithRoundedRect(CGRectMake(3, 3, 20, 20), 4))
        .fill();
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// A plain screen with a line of text in the middle.
std::shared_ptr<UIViewController> textScreen(const std::string& title, const std::string& text) {
    auto controller = std::make_shared<UIViewController>();
    controller->setTitle(title);
    auto view = controller->view();
    view->setBackgroundColor(UIColor(243 / 255.0, 243 / 255.0, 248 / 255.0, 1));
    auto label = std::make_shared<UILabel>(CGRectMake(20, 300, 335, 30));
    label->setText(text);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                               UIViewAutoresizingFlexibleBottomMargin);
    view->addSubview(label);
    return controller;
}

std::shared_ptr<UIViewController> tabsWithStack() {
    auto tools = std::make_shared<UINavigationController>(textScreen("Tools", "The first tab"));
    tools->tabBarItem().setTitle("Tools");
    tools->tabBarItem().setImage(icon(false));
    auto clean = std::make_shared<UINavigationController>(textScreen("Clean", "The second tab"));
    clean->tabBarItem().setTitle("Clean");
    clean->tabBarItem().setImage(icon(true));
    clean->tabBarItem().setBadgeValue("3");
    auto settings = std::make_shared<UINavigationController>(textScreen("Settings", "The third tab"));
    settings->tabBarItem().setTitle("Settings");
    settings->tabBarItem().setImage(icon(false));
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({tools, clean, settings});
    tabs->setSelectedIndex(1);
    return tabs;
}

void pushDetail(UIViewController& root) {
    auto& tabs = static_cast<UITabBarController&>(root);
    auto* nav = static_cast<UINavigationController*>(tabs.selectedViewController());
    auto detail = textScreen("Caches", "Pushed onto the Clean tab");
    detail->navigationItem().setRightBarButtonItem(detail->editButtonItem());
    nav->pushViewController(detail, true);
}

}  // namespace

const std::vector<GalleryScreen>& galleryScreens() {
    static const std::vector<GalleryScreen> screens = {
        {"navigation-in-tabs", tabsWithStack, pushDetail},
    };
    return screens;
}
