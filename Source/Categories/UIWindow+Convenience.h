#pragma once
// Window helpers shared by the views that lay themselves over everything
// (full-screen presenters, the drawn refresh glyph).

#include "UIKit/UIWindow.h"

namespace UIWindowConvenience {

// The application's first window (index 0 of its windows, the one at the
// back), nullptr when there is none. Not owned: whoever made the window
// keeps it.
UIWindow* topWindow();

}  // namespace UIWindowConvenience
