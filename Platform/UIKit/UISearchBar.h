#pragma once
// Search bars: a rounded search field with a magnifier on a grey bar (no
// bar in the minimal style). The field is an ordinary text field; the bar
// relays its editing to the search bar's delegate (not owned). The first
// subview is the bar's background.

#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIToolbar.h"

class UISearchBar;

enum UISearchBarStyle : int {
    UISearchBarStyleDefault,
    UISearchBarStyleProminent,
    UISearchBarStyleMinimal,
};

class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar& searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar& searchBar) {}
    virtual void searchBarTextDidEndEditing(UISearchBar& searchBar) {}
    virtual void textDidChange(UISearchBar& searchBar, const std::string& searchText) {}
    virtual void searchBarSearchButtonClicked(UISearchBar& searchBar) {}
    virtual void searchBarCancelButtonClicked(UISearchBar& searchBar) {}
};

class UISearchBar : public UIView, private UITextFieldDelegate {
public:
    explicit UISearchBar(CGRect frame = CGRectZero);

    UISearchBarDelegate* delegate() const { return delegate_; }
    void setDelegate(UISearchBarDelegate* delegate) { delegate_ = delegate; }
    const std::string& text() const { return field_->text(); }
    void setText(const std::string& text) { field_->setText(text); }
    const std::string& placeholder() const { return field_->placeholder(); }
    void setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }
    UISearchBarStyle searchBarStyle() const { return searchBarStyle_; }
    void setSearchBarStyle(UISearchBarStyle style);
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> color);
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows);
    UITextField* searchField() const { return field_.get(); }
    // The field's text-input traits.
    void setAutocapitalizationType(UITextAutocapitalizationType type) { field_->setAutocapitalizationType(type); }
    void setAutocorrectionType(UITextAutocorrectionType type) { field_->setAutocorrectionType(type); }
    void setKeyboardAppearance(UIKeyboardAppearance appearance) { field_->setKeyboardAppearance(appearance); }

    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    CGSize sizeThatFits(CGSize size) const override { return {size.width > 0 ? size.width : bounds().size.width, 44}; }
    void layoutSubviews() override;
    std::string accessibilityLabel() const override;

private:
    class Background;
    class Field;
    bool textFieldShouldBeginEditing(UITextField& textField) override;
    void textFieldDidBeginEditing(UITextField& textField) override;
    void textFieldDidEndEditing(UITextField& textField) override;
    bool textFieldShouldReturn(UITextField& textField) override;

    UISearchBarDelegate* delegate_ = nullptr;
    std::shared_ptr<UIView> background_;
    std::shared_ptr<UITextField> field_;
    std::shared_ptr<UIButton> cancel_;
    UIActionToken changeToken_;
    UIActionToken cancelToken_;
    UISearchBarStyle searchBarStyle_ = UISearchBarStyleDefault;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    std::optional<UIColor> barTintColor_;
    bool showsCancelButton_ = false;
};
