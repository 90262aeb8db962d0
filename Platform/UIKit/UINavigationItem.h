#pragma once
// What a navigation bar shows for one controller: a title (or a view in
// its place), bar-button items at the left and right, and the item that
// the next controller's back button shows. The bar that shows the item
// listens for changes (one listener, set by the bar; not owned).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIView.h"

class UINavigationItem {
public:
    explicit UINavigationItem(std::string title = {}) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; changed(); }
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<UIView> view) { titleView_ = std::move(view); changed(); }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(const std::string& prompt) { prompt_ = prompt; changed(); }

    // The first of the left and right items, or nullptr.
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false) {
        setLeftBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<UIBarButtonItem>>{}, animated);
    }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item, bool animated = false) {
        setRightBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<UIBarButtonItem>>{}, animated);
    }
    // Left items from the left edge inwards; right items from the right
    // edge inwards.
    const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return left_; }
    const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false) {
        left_ = std::move(items);
        changed();
    }
    void setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false) {
        right_ = std::move(items);
        changed();
    }
    // Whether the left items show beside the back button (NO: instead).
    bool leftItemsSupplementBackButton() const { return leftItemsSupplementBackButton_; }
    void setLeftItemsSupplementBackButton(bool value) { leftItemsSupplementBackButton_ = value; changed(); }

    // What the back button shows while this item is the one below the top:
    // this item's title, image and style (its action is the bar's pop).
    const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { back_ = std::move(item); changed(); }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false) { hidesBackButton_ = hides; changed(); }

    // The bar's listener.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void changed() {
        if (listener_) listener_();
    }
    std::string title_;
    std::shared_ptr<UIView> titleView_;
    std::string prompt_;
    std::vector<std::shared_ptr<UIBarButtonItem>> left_;
    std::vector<std::shared_ptr<UIBarButtonItem>> right_;
    std::shared_ptr<UIBarButtonItem> back_;
    bool leftItemsSupplementBackButton_ = false;
    bool hidesBackButton_ = false;
    std::function<void()> listener_;
};
