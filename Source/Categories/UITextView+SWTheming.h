#pragma once
// The theme's colours of text views, set through their appearance proxy.

#include <optional>

#include "UIKit/UITextView.h"

namespace UITextViewSWTheming {

inline std::optional<UIColor> themeBackgroundColor(const UITextView& view) { return view.backgroundColor(); }
inline void setThemeBackgroundColor(UITextView& view, const std::optional<UIColor>& color) {
    view.setBackgroundColor(color);
}
inline UIColor themeTextColor(const UITextView& view) { return view.textColor(); }
inline void setThemeTextColor(UITextView& view, const UIColor& color) { view.setTextColor(color); }

}  // namespace UITextViewSWTheming
