#pragma once
// The bar-button item styles the screens use, named for what they mean
// rather than for how one system draws them.

#include "UIKit/UIBarButtonItem.h"

namespace UIBarButtonItemSWCompatibility {

// A plain item.
inline UIBarButtonItemStyle SWNormalStyle() { return UIBarButtonItemStylePlain; }
// The item that confirms (drawn bold).
inline UIBarButtonItemStyle SWEmphasizedStyle() { return UIBarButtonItemStyleDone; }

}  // namespace UIBarButtonItemSWCompatibility
