#include "UIKit/UIActionSheet.h"

#include "UIKit/UIDevice.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UIToolbar.h"

UIActionSheet::UIActionSheet(std::string title, UIActionSheetDelegate* delegate, std::optional<std::string> cancelButtonTitle,
                             std::optional<std::string> destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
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

UIActionSheet::~UIActionSheet() = default;

void UIActionSheet::setTitle(const std::string& title) {
    title_ = title;
    refresh();
}

long UIActionSheet::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    refresh();
    return long(buttons_.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const {
    return index >= 0 && index < long(buttons_.size()) ? buttons_[index] : std::string();
}

void UIActionSheet::setCancelButtonIndex(long index) {
    cancelIndex_ = index >= 0 && index < long(buttons_.size()) ? index : -1;
    refresh();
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

// Buttons show in index order, except that the cancel button is always the
// last (and, on a tablet's popover, not shown: tapping outside cancels).
void UIActionSheet::refresh() {
    if (!alertWindow_) return;
    SWAlertContent content;
    content.title = title_;
    content.sheet = true;
    for (long i = 0; i < long(buttons_.size()); ++i)
        if (i != cancelIndex_)
            content.buttons.push_back(
                {buttons_[i], i == destructiveIndex_ ? SWAlertButton::Destructive : SWAlertButton::Default, true});
    if (cancelIndex_ >= 0) content.buttons.push_back({buttons_[cancelIndex_], SWAlertButton::Cancel, true});
    alertWindow_->overlay().setContent(std::move(content));
}

void UIActionSheet::present(std::optional<CGRect> anchor, bool animated) {
    if (visible_) return;
    auto self = std::static_pointer_cast<UIActionSheet>(sharedView());
    keepAlive_ = self;
    dismissing_ = false;
    std::weak_ptr<UIView> weak = self;
    alertWindow_ = std::make_unique<SWAlertWindow>([weak](size_t position) {
        if (auto sheet = std::static_pointer_cast<UIActionSheet>(weak.lock())) sheet->pressed(position);
    });
    refresh();
    bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    if (pad && anchor) alertWindow_->overlay().setAnchor(anchor);
    if (delegate_) delegate_->willPresentActionSheet(*this);
    visible_ = true;
    alertWindow_->show(animated, [weak] {
        auto sheet = std::static_pointer_cast<UIActionSheet>(weak.lock());
        if (sheet && sheet->visible_ && sheet->delegate_) sheet->delegate_->didPresentActionSheet(*sheet);
    });
}

void UIActionSheet::showInView(UIView* view) { present(std::nullopt, true); }

void UIActionSheet::showFromTabBar(UITabBar* tabBar) { present(std::nullopt, true); }

void UIActionSheet::showFromToolbar(UIToolbar* toolbar) { present(std::nullopt, true); }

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

void UIActionSheet::pressed(size_t position) {
    if (dismissing_) return;
    // Shown positions follow the indices with the cancel button moved last.
    std::vector<long> order;
    for (long i = 0; i < long(buttons_.size()); ++i)
        if (i != cancelIndex_) order.push_back(i);
    if (cancelIndex_ >= 0) order.push_back(cancelIndex_);
    if (position >= order.size()) return;
    auto self = sharedView();
    long index = order[position];
    if (delegate_) delegate_->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void UIActionSheet::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    if (!visible_ || dismissing_) return;
    dismissing_ = true;
    auto self = std::static_pointer_cast<UIActionSheet>(sharedView());
    if (delegate_) delegate_->willDismissWithButtonIndex(*this, buttonIndex);
    alertWindow_->hide(animated, [self, buttonIndex] {
        self->visible_ = false;
        self->dismissing_ = false;
        if (self->delegate_) self->delegate_->didDismissWithButtonIndex(*self, buttonIndex);
        self->keepAlive_.reset();
    });
}
