#include "UIKit/UIAlertView.h"

#include <fmt/format.h>

#include "Foundation/NSException.h"
#include "Foundation/NSFoundationVersion.h"

UIAlertView::UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate,
                         std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {
    if (cancelButtonTitle) {
        buttons_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
}

UIAlertView::~UIAlertView() = default;

void UIAlertView::setTitle(const std::string& title) {
    title_ = title;
    refresh();
}

void UIAlertView::setMessage(const std::string& message) {
    message_ = message;
    refresh();
}

long UIAlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    refresh();
    return long(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const {
    return index >= 0 && index < long(buttons_.size()) ? buttons_[index] : std::string();
}

void UIAlertView::setCancelButtonIndex(long index) {
    cancelIndex_ = index >= 0 && index < long(buttons_.size()) ? index : -1;
    refresh();
}

long UIAlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < long(buttons_.size()); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

bool UIAlertView::respondsToSetAlertViewStyle() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_5_0; }

void UIAlertView::setAlertViewStyle(UIAlertViewStyle style) {
    style_ = style;
    fields_.clear();
    auto add = [&](bool secure, const char* placeholder) {
        auto field = std::make_shared<UITextField>();
        field->setSecureTextEntry(secure);
        if (placeholder) field->setPlaceholder(placeholder);
        fields_.push_back(field);
    };
    switch (style) {
        case UIAlertViewStyleSecureTextInput: add(true, nullptr); break;
        case UIAlertViewStylePlainTextInput: add(false, nullptr); break;
        case UIAlertViewStyleLoginAndPasswordInput:
            add(false, "Login");
            add(true, "Password");
            break;
        default: break;
    }
    refresh();
}

UITextField* UIAlertView::textFieldAtIndex(long index) const {
    if (index < 0 || index >= long(fields_.size()))
        throw NSException(NSInvalidArgumentException,
                          fmt::format("textFieldIndex ({}) is outside of the bounds of the array of text fields", index));
    return fields_[index].get();
}

UITextField* UIAlertView::addTextFieldWithValue(const std::string& value, const std::string& label) {
    auto field = std::make_shared<UITextField>();
    field->setText(value);
    field->setPlaceholder(label);
    fields_.push_back(field);
    refresh();
    return fields_.back().get();
}

// Two buttons side by side: the cancel button on the left; otherwise the
// cancel button at the bottom.
std::vector<long> UIAlertView::shownOrder() const {
    std::vector<long> order;
    for (long i = 0; i < long(buttons_.size()); ++i)
        if (i != cancelIndex_) order.push_back(i);
    if (cancelIndex_ >= 0) order.insert(buttons_.size() == 2 ? order.begin() : order.end(), cancelIndex_);
    return order;
}

void UIAlertView::refresh() {
    if (!alertWindow_) return;
    SWAlertContent content;
    content.title = title_;
    content.message = message_;
    content.textFields = fields_;
    long firstOther = firstOtherButtonIndex();
    bool enableFirstOther = !delegate_ || fields_.empty() || delegate_->alertViewShouldEnableFirstOtherButton(*this);
    for (long i : shownOrder())
        content.buttons.push_back({buttons_[i], i == cancelIndex_ ? SWAlertButton::Cancel : SWAlertButton::Default,
                                   i != firstOther || enableFirstOther});
    alertWindow_->overlay().setContent(std::move(content));
}

void UIAlertView::show() {
    if (visible_) return;
    auto self = std::static_pointer_cast<UIAlertView>(sharedView());
    keepAlive_ = self;
    dismissing_ = false;
    std::weak_ptr<UIView> weak = self;
    alertWindow_ = std::make_unique<SWAlertWindow>([weak](size_t position) {
        if (auto alert = std::static_pointer_cast<UIAlertView>(weak.lock())) alert->pressed(position);
    });
    refresh();
    if (delegate_) delegate_->willPresentAlertView(*this);
    visible_ = true;
    alertWindow_->show(true, [weak] {
        auto alert = std::static_pointer_cast<UIAlertView>(weak.lock());
        if (!alert || !alert->visible_) return;
        if (!alert->fields_.empty()) alert->fields_.front()->becomeFirstResponder();
        if (alert->delegate_) alert->delegate_->didPresentAlertView(*alert);
    });
}

void UIAlertView::pressed(size_t position) {
    auto order = shownOrder();
    if (position >= order.size() || dismissing_) return;
    auto self = sharedView();
    long index = order[position];
    if (delegate_) delegate_->clickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void UIAlertView::dismissWithClickedButtonIndex(long buttonIndex, bool animated) {
    if (!visible_ || dismissing_) return;
    dismissing_ = true;
    auto self = std::static_pointer_cast<UIAlertView>(sharedView());
    if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
    if (delegate_) delegate_->willDismissWithButtonIndex(*this, buttonIndex);
    alertWindow_->hide(animated, [self, buttonIndex] {
        self->visible_ = false;
        self->dismissing_ = false;
        if (self->delegate_) self->delegate_->didDismissWithButtonIndex(*self, buttonIndex);
        self->keepAlive_.reset();
    });
}
