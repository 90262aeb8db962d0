#pragma once
// Tab bar controllers: one child shown at a time, chosen in a tab bar along
// the bottom. A switch tells the old child it disappears and the new one it
// appears (UIViewController.h), at once. From iOS 7 the content reaches
// under a translucent bar and the child's safe area covers it. The tab bar
// hides while the selected navigation stack's top controller hides bottom
// bars when pushed. Tapping the selected tab of a navigation stack pops it
// to its root.
//
// The delegate is not owned: its owner clears it before going away.

#include <memory>
#include <vector>

#include "UIKit/UITabBar.h"
#include "UIKit/UIViewController.h"

class UITabBarController;

class UITabBarControllerDelegate {
public:
    virtual ~UITabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(UITabBarController& tabBarController, UIViewController& viewController) {
        return true;
    }
    virtual void didSelectViewController(UITabBarController& tabBarController, UIViewController& viewController) {}
};

inline constexpr size_t UITabBarControllerNoSelection = static_cast<size_t>(-1);

class UITabBarController : public UIViewController, private UITabBarDelegate {
public:
    UITabBarController();
    ~UITabBarController() override;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return controllers_; }
    // Keeps the selected controller when it stays, else selects the first.
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated = false);
    // UITabBarControllerNoSelection when there are no controllers.
    size_t selectedIndex() const { return selected_; }
    // An index out of range changes nothing.
    void setSelectedIndex(size_t index);
    UIViewController* selectedViewController() const;
    void setSelectedViewController(UIViewController* controller);

    UITabBar* tabBar();
    UITabBarControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(UITabBarControllerDelegate* delegate) { delegate_ = delegate; }

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override;
    void childLayoutChanged() override;

protected:
    std::vector<UIViewController*> childrenForAppearance() const override;

private:
    void didSelectItem(UITabBar& tabBar, UITabBarItem& item) override;
    void ensureBar();
    void layoutContainer();
    void syncItems();
    void show(size_t index);
    bool barHiddenByChild() const;

    std::vector<std::shared_ptr<UIViewController>> controllers_;
    size_t selected_ = UITabBarControllerNoSelection;
    std::shared_ptr<UITabBar> tabBar_;
    UITabBarControllerDelegate* delegate_ = nullptr;
};
