#include "UIKit/UIActionSheet.h"

UIActionSheet::UIActionSheet(std::string title, UIActionSheetDelegate* delegate, std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : SWOlderAlert(std::move(title)), delegate_(delegate) {
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        buttons_.push_back(*destructiveButtonTitle);
    }
    for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
    if (cancelButtonTitle) {
        cancelIndex_ = long(buttons_.size());
        buttons_.push_back(*cancelButtonTitle);
    }
}

void UIActionSheet::setDestructiveButtonIndex(long index) {
    destructiveIndex_ = index >= 0 && index < long(buttons_.size()) ? index : -1;
    refresh();
}

long UIActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < long(buttons_.size()); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

std::vector<long> UIActionSheet::shownOrder() const {
    std::vector<long> order;
    for (long i = 0; i < long(buttons_.size()); ++i)
        if (i != cancelIndex_) order.push_back(i);
    if (cancelIndex_ >= 0) order.push_back(cancelIndex_);
    return order;
}

SWAlertContent UIActionSheet::content() const {
    SWAlertContent content;
    content.title = title();
    content.sheet = true;
    for (long i : shownOrder())
        content.buttons.push_back({buttons_[i],
                                   i == cancelIndex_        ? SWAlertButton::Cancel
                                   : i == destructiveIndex_ ? SWAlertButton::Destructive
                                                            : SWAlertButton::Default,
                                   true});
    return content;
}

void UIActionSheet::showFromBarButtonItem(UIBarButtonItem* item, bool animated) {
    std::optional<CGRect> anchor;
    if (item)
        if (auto view = item->view(); view && view->window()) anchor = view->convertRectToView(view->bounds(), nullptr);
    present(anchor, animated);
}

void UIActionSheet::showFromRect(CGRect rect, UIView* view, bool animated) {
    std::optional<CGRect> anchor;
    if (view && view->window()) anchor = view->convertRectToView(rect, nullptr);
    present(anchor, animated);
}

void UIActionSheet::willPresent() {
    if (delegate_) delegate_->willPresentActionSheet(*this);
}

void UIActionSheet::didPresent() {
    if (delegate_) delegate_->didPresentActionSheet(*this);
}

void UIActionSheet::clicked(long buttonIndex) {
    if (delegate_) delegate_->clickedButtonAtIndex(*this, buttonIndex);
}

void UIActionSheet::willDismiss(long buttonIndex) {
    if (delegate_) delegate_->willDismissWithButtonIndex(*this, buttonIndex);
}

void UIActionSheet::didDismiss(long buttonIndex) {
    if (delegate_) delegate_->didDismissWithButtonIndex(*this, buttonIndex);
}
