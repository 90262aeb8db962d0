#pragma once
// The theme's colours of text fields, set through their appearance proxy.
// The placeholder's colour is its label's; a field without one answers
// nothing and ignores the setting.

#include <optional>

#include "UIKit/UITextField.h"

namespace UITextFieldSWTheming {

inline UIColor themeTextColor(const UITextField& field) { return field.textColor(); }
inline void setThemeTextColor(UITextField& field, const UIColor& color) { field.setTextColor(color); }

inline std::optional<UIColor> themePlaceholderColor(const UITextField& field) {
    const UILabel* label = field.placeholderLabel();
    return label ? std::optional<UIColor>(label->textColor()) : std::nullopt;
}
inline void setThemePlaceholderColor(UITextField& field, const UIColor& color) {
    if (UILabel* label = field.placeholderLabel()) {
        label->setTextColor(color);
    }
}

}  // namespace UITextFieldSWTheming
