#pragma once
// Navigation bars: the bar at the top of a navigation controller's view.
// It shows the top item of its stack: the title (or title view) in the
// middle, the left items or a back button naming the item below, and the
// right items. From iOS 7 the bar is light and translucent with a hairline
// along its bottom; below iOS 7 it is an opaque blue-grey (or black)
// gradient with white titles. The back button's tap is handed to the
// bar's back action (the navigation controller pops).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIToolbar.h"

class UINavigationBar : public UIView {
public:
    explicit UINavigationBar(CGRect frame = CGRectZero);
    ~UINavigationBar() override;

    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool animated = false);
    std::shared_ptr<UINavigationItem> popNavigationItemAnimated(bool animated);
    UINavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
    UINavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get(); }

    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    // Translucent from iOS 7 until told otherwise; never below it.
    bool isTranslucent() const;
    void setTranslucent(bool translucent);
    const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> color);
    // The title's colour (the title text attributes' foreground colour);
    // nullopt: the style's.
    const std::optional<UIColor>& titleTextColor() const { return titleTextColor_; }
    void setTitleTextColor(std::optional<UIColor> color);

    // How far the bar's background reaches above it (under the status
    // bar, from iOS 7); set by the navigation controller.
    void setBackgroundExtension(CGFloat extension);
    // What a tap on the back button does; set by the navigation controller.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    // The back button's title for the item below the top (empty: none).
    std::string backButtonTitle() const;
    // The back button, for tests and the test-driving interface (nullptr
    // when none shows).
    UIView* backButton() const;

    // A push's or pop's change of items, shown part-way (from iOS 7): begin
    // before the new items are set; the items that were shown then slide
    // the way the screens go and fade out as the new ones slide in after
    // them and fade in, by the progress (0: the old items, 1: the new ones);
    // end puts the bar back to its items alone. Set inside an animation
    // block, the progress animates.
    void beginItemTransition(bool push);
    void setItemTransitionProgress(double progress);
    void endItemTransition();

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    void itemsChanged();
    void watch(const std::shared_ptr<UINavigationItem>& item);

    std::vector<std::shared_ptr<UINavigationItem>> items_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
    void updateBackdrop();
    void updateTitleLook();
    std::shared_ptr<UIView> backdrop_;
    CGFloat backgroundExtension_ = 0;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIView> titleView_;
    std::shared_ptr<UIView> backButton_;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    std::optional<bool> translucent_;
    std::optional<UIColor> barTintColor_;
    std::optional<UIColor> titleTextColor_;
    std::function<void()> backAction_;
    // The item transition running: pictures of the old and new items (the
    // new items' views hide behind theirs).
    std::vector<UIView*> itemContentViews() const;
    std::shared_ptr<UIView> pictureOfItems();
    std::shared_ptr<UIView> outgoingItems_;
    std::shared_ptr<UIView> incomingItems_;
    std::vector<std::weak_ptr<UIView>> fadedItems_;
    bool itemTransitionPush_ = true;
};
