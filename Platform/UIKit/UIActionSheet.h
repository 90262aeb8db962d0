#pragma once
// Action sheets (before iOS 8): buttons by index (the destructive button
// first, then the others in order, the cancel button last), shown at the
// bottom of the screen in a window of their own (SWAlertWindow) from a
// view, a tab bar, a toolbar, or, on a tablet, beside a bar-button item or
// a rectangle as a popover. A tap on a button tells the delegate it was
// clicked, that the sheet will go and, once it has gone, that it went.
// Showing keeps the sheet alive until it has gone.
//
// The delegate is not owned: its owner clears it before going away.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/SWAlertWindow.h"
#include "UIKit/UIBarButtonItem.h"

class UIActionSheet;
class UITabBar;
class UIToolbar;

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void clickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex) {}
    virtual void actionSheetCancel(UIActionSheet& actionSheet) {}
    virtual void willPresentActionSheet(UIActionSheet& actionSheet) {}
    virtual void didPresentActionSheet(UIActionSheet& actionSheet) {}
    virtual void willDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex) {}
    virtual void didDismissWithButtonIndex(UIActionSheet& actionSheet, long buttonIndex) {}
};

enum UIActionSheetStyle : int {
    UIActionSheetStyleAutomatic = -1,
    UIActionSheetStyleDefault = 0,
    UIActionSheetStyleBlackTranslucent = 2,
    UIActionSheetStyleBlackOpaque = 1,
};

class UIActionSheet : public UIView {
public:
    UIActionSheet(std::string title, UIActionSheetDelegate* delegate, std::optional<std::string> cancelButtonTitle,
                  std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ~UIActionSheet() override;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    UIActionSheetDelegate* delegate() const { return delegate_; }
    void setDelegate(UIActionSheetDelegate* delegate) { delegate_ = delegate; }
    UIActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; }

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return long(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index);
    long firstOtherButtonIndex() const;

    // Every form shows the sheet at the bottom of the screen on a phone;
    // on a tablet, from a bar-button item or a rectangle, as a popover.
    void showInView(UIView* view);
    void showFromTabBar(UITabBar* tabBar);
    void showFromToolbar(UIToolbar* toolbar);
    void showFromBarButtonItem(UIBarButtonItem* item, bool animated);
    void showFromRect(CGRect rect, UIView* view, bool animated);
    bool isVisible() const { return visible_; }
    void dismissWithClickedButtonIndex(long buttonIndex, bool animated);

private:
    void present(std::optional<CGRect> anchor, bool animated);
    void refresh();
    void pressed(size_t position);

    std::string title_;
    UIActionSheetDelegate* delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    UIActionSheetStyle style_ = UIActionSheetStyleAutomatic;
    std::unique_ptr<SWAlertWindow> alertWindow_;
    std::shared_ptr<UIActionSheet> keepAlive_;
    bool visible_ = false;
    bool dismissing_ = false;
};
