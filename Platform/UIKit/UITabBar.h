#pragma once
// Tab bars: a row of items along the bottom of a tab bar controller's
// view, the selected one drawn in the tint. From iOS 7 light and
// translucent with a hairline along the top; below iOS 7 black with a
// glossy highlight behind the selected item. Other objects may watch the
// bar's frame (the ad banner sits on it): observers are told after every
// change of frame, bounds or centre, for as long as their token lives.
//
// The delegate is not owned: its owner clears it before going away.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "UIKit/UIActionToken.h"
#include "UIKit/UITabBarItem.h"
#include "UIKit/UIToolbar.h"

class UITabBar;

class UITabBarDelegate {
public:
    virtual ~UITabBarDelegate() = default;
    virtual void didSelectItem(UITabBar& tabBar, UITabBarItem& item) {}
};

enum UITabBarItemPositioning : int {
    UITabBarItemPositioningAutomatic = 0,
    UITabBarItemPositioningFill = 1,
    UITabBarItemPositioningCentered = 2,
};

class UITabBar : public UIView {
public:
    explicit UITabBar(CGRect frame = CGRectZero);
    ~UITabBar() override;

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool animated = false);
    UITabBarItem* selectedItem() const { return selected_; }
    void setSelectedItem(UITabBarItem* item);

    UITabBarDelegate* delegate() const { return delegate_; }
    void setDelegate(UITabBarDelegate* delegate) { delegate_ = delegate; }

    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    bool isTranslucent() const;
    void setTranslucent(bool translucent);
    const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> color);
    // The colour of the selected item's image before iOS 7.
    const std::optional<UIColor>& selectedImageTintColor() const { return selectedImageTintColor_; }
    void setSelectedImageTintColor(std::optional<UIColor> color);
    UITabBarItemPositioning itemPositioning() const { return positioning_; }
    void setItemPositioning(UITabBarItemPositioning positioning);

    // The view that shows an item (nullptr when the item is not here).
    UIView* viewForItem(const UITabBarItem* item) const;
    // A tap on an item's view: selects it and tells the delegate.
    void selectItemByUser(UITabBarItem* item);

    using FrameObserver = std::function<void(UITabBar& tabBar)>;
    [[nodiscard]] UIActionToken addFrameObserver(FrameObserver observer);

    void setFrame(CGRect frame) override;
    void setBounds(CGRect bounds) override;
    void setCenter(CGPoint center) override;
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void tintColorDidChange() override;

private:
    void frameChanged();
    void refresh();
    void updateBackdrop();

    std::vector<std::shared_ptr<UITabBarItem>> items_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
    UITabBarItem* selected_ = nullptr;
    UITabBarDelegate* delegate_ = nullptr;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    std::optional<bool> translucent_;
    std::optional<UIColor> barTintColor_;
    std::optional<UIColor> selectedImageTintColor_;
    UITabBarItemPositioning positioning_ = UITabBarItemPositioningAutomatic;
    struct Observer : UIActionToken::Entry {
        FrameObserver observer;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
};
