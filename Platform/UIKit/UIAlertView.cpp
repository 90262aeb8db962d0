#include "UIKit/UIAlertView.h"

#include <fmt/format.h>

#include "Foundation/NSException.h"
#include "Foundation/NSFoundationVersion.h"

UIAlertView::UIAlertView(std::string title, std::string message, UIAlertViewDelegate* delegate,
                         std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : SWOlderAlert(std::move(title)), message_(std::move(message)), delegate_(delegate) {
    if (cancelButtonTitle) {
        buttons_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
}

void UIAlertView::setMessage(const std::string& message) {
    message_ = message;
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

std::vector<long> UIAlertView::shownOrder() const {
    std::vector<long> order;
    for (long i = 0; i < long(buttons_.size()); ++i)
        if (i != cancelIndex_) order.push_back(i);
    if (cancelIndex_ >= 0) order.insert(buttons_.size() == 2 ? order.begin() : order.end(), cancelIndex_);
    return order;
}

SWAlertContent UIAlertView::content() const {
    SWAlertContent content;
    content.title = title();
    content.message = message_;
    content.textFields = fields_;
    long firstOther = firstOtherButtonIndex();
    auto* self = const_cast<UIAlertView*>(this);
    bool enableFirstOther = !delegate_ || fields_.empty() || delegate_->alertViewShouldEnableFirstOtherButton(*self);
    for (long i : shownOrder())
        content.buttons.push_back({buttons_[i], i == cancelIndex_ ? SWAlertButton::Cancel : SWAlertButton::Default,
                                   i != firstOther || enableFirstOther});
    return content;
}

void UIAlertView::willPresent() {
    if (delegate_) delegate_->willPresentAlertView(*this);
}

void UIAlertView::didPresent() {
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    if (delegate_) delegate_->didPresentAlertView(*this);
}

void UIAlertView::clicked(long buttonIndex) {
    if (delegate_) delegate_->clickedButtonAtIndex(*this, buttonIndex);
}

void UIAlertView::willDismiss(long buttonIndex) {
    if (delegate_) delegate_->willDismissWithButtonIndex(*this, buttonIndex);
}

void UIAlertView::didDismiss(long buttonIndex) {
    if (delegate_) delegate_->didDismissWithButtonIndex(*this, buttonIndex);
}
