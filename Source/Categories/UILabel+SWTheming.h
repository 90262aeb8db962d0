#pragma once
// The theme's text colour of labels, set through their appearance proxy.

#include "UIKit/UILabel.h"

namespace UILabelSWTheming {

inline UIColor themeTextColor(const UILabel& label) { return label.textColor(); }
inline void setThemeTextColor(UILabel& label, const UIColor& color) { label.setTextColor(color); }

}  // namespace UILabelSWTheming
