#pragma once
// Bar-button items: what toolbars (and navigation bars) show: a title, an
// image, a custom view, or one of the platform's system items, the spaces
// among them. An item is not a view: the bar that shows it makes its view
// (view(), which the platform keeps private). The item keeps its action:
// items are held by the bars and controllers that show them, so an action
// captures its target weakly.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

enum UIBarButtonItemStyle : int {
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
    UIBarButtonItemStyleDone = 2,
};

enum UIBarButtonSystemItem : int {
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel,
    UIBarButtonSystemItemEdit,
    UIBarButtonSystemItemSave,
    UIBarButtonSystemItemAdd,
    UIBarButtonSystemItemFlexibleSpace,
    UIBarButtonSystemItemFixedSpace,
    UIBarButtonSystemItemCompose,
    UIBarButtonSystemItemReply,
    UIBarButtonSystemItemAction,
    UIBarButtonSystemItemOrganize,
    UIBarButtonSystemItemBookmarks,
    UIBarButtonSystemItemSearch,
    UIBarButtonSystemItemRefresh,
    UIBarButtonSystemItemStop,
    UIBarButtonSystemItemCamera,
    UIBarButtonSystemItemTrash,
    UIBarButtonSystemItemPlay,
    UIBarButtonSystemItemPause,
    UIBarButtonSystemItemRewind,
    UIBarButtonSystemItemFastForward,
    UIBarButtonSystemItemUndo,
    UIBarButtonSystemItemRedo,
    UIBarButtonSystemItemPageCurl,
    // The platform's private previous and next arrows.
    SWBarButtonSystemItemPrevious = 101,
    SWBarButtonSystemItemNext = 102,
};

class UIBarButtonItem : public std::enable_shared_from_this<UIBarButtonItem> {
public:
    using Action = std::function<void(UIBarButtonItem& sender)>;

    UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action = nullptr);
    UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style, Action action = nullptr);
    UIBarButtonItem(UIBarButtonSystemItem systemItem, Action action = nullptr);
    explicit UIBarButtonItem(std::shared_ptr<UIView> customView);
    virtual ~UIBarButtonItem() = default;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image);
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style);
    // -1 when made from a title, an image or a custom view.
    int systemItem() const { return systemItem_; }
    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIView> view);
    // The width of a fixed space, or of the item (0: its natural width).
    CGFloat width() const { return width_; }
    void setWidth(CGFloat width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::optional<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<UIColor> color);
    // Whether the running system's items take a tint (iOS 5 on); below,
    // setTintColor is not there to call.
    static bool respondsToSetTintColor();
    // The title's colour per control state (normal 0, disabled 2).
    void setTitleTextColor(std::optional<UIColor> color, unsigned state);
    std::optional<UIColor> titleTextColor(unsigned state) const;
    // The class's appearance proxy: a tint and title colours per state that
    // every item without a value of its own shows, items made before
    // included (their views draw with them when they are drawn next).
    // UIAppearanceRegistry::resetForTesting clears them with the others.
    static void setAppearanceTintColor(std::optional<UIColor> color);
    static std::optional<UIColor> appearanceTintColor();
    static void setAppearanceTitleTextColor(std::optional<UIColor> color, unsigned state);
    static std::optional<UIColor> appearanceTitleTextColor(unsigned state);
    static void resetAppearance();
    // Titles the item may take: its natural width fits the widest.
    const std::vector<std::string>& possibleTitles() const { return possibleTitles_; }
    void setPossibleTitles(std::vector<std::string> titles);
    void setAction(Action action) { action_ = std::move(action); }
    // Runs the action (a tap on the item's view).
    void performAction();
    std::string accessibilityLabel() const;

    bool isSpace() const {
        return systemItem_ == UIBarButtonSystemItemFlexibleSpace || systemItem_ == UIBarButtonSystemItemFixedSpace;
    }
    // The view that shows the item in a bar: the custom view, or one the
    // item makes once; nullptr for spaces.
    std::shared_ptr<UIView> view();

private:
    void changed();
    std::string title_;
    std::shared_ptr<UIImage> image_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
    int systemItem_ = -1;
    std::shared_ptr<UIView> customView_;
    std::shared_ptr<UIView> itemView_;
    CGFloat width_ = 0;
    bool enabled_ = true;
    std::optional<UIColor> tintColor_;
    std::map<unsigned, UIColor> titleColors_;
    std::vector<std::string> possibleTitles_;
    Action action_;
};
