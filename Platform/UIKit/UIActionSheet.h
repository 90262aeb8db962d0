#pragma once
// Action sheets (before iOS 8): buttons by index (the destructive button
// first, then the others in order, the cancel button last), shown at the
// bottom of the screen in a window of their own from a view, a tab bar or
// a toolbar, or, on a tablet, beside a bar-button item or a rectangle as a
// popover. The delegate calls and lifetime are SWOlderAlert's.
//
// The delegate is not owned: its owner clears it before going away.

#include <optional>
#include <string>
#include <vector>

#include "UIKit/SWOlderAlert.h"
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

class UIActionSheet : public SWOlderAlert {
public:
    UIActionSheet(std::string title, UIActionSheetDelegate* delegate, std::optional<std::string> cancelButtonTitle,
                  std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});

    UIActionSheetDelegate* delegate() const { return delegate_; }
    void setDelegate(UIActionSheetDelegate* delegate) { delegate_ = delegate; }
    UIActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index);
    long firstOtherButtonIndex() const;

    void showInView(UIView* view) { present(std::nullopt, true); }
    void showFromTabBar(UITabBar* tabBar) { present(std::nullopt, true); }
    void showFromToolbar(UIToolbar* toolbar) { present(std::nullopt, true); }
    void showFromBarButtonItem(UIBarButtonItem* item, bool animated);
    void showFromRect(CGRect rect, UIView* view, bool animated);

private:
    SWAlertContent content() const override;
    // In index order, except that the cancel button is always the last.
    std::vector<long> shownOrder() const override;
    void willPresent() override;
    void didPresent() override;
    void clicked(long buttonIndex) override;
    void willDismiss(long buttonIndex) override;
    void didDismiss(long buttonIndex) override;

    UIActionSheetDelegate* delegate_;
    long destructiveIndex_ = -1;
    UIActionSheetStyle style_ = UIActionSheetStyleAutomatic;
};
