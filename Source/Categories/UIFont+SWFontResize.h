#pragma once
// The same font at another point size. Where the system's fonts have
// descriptors (iOS 7 on) the descriptor carries everything but the size, so
// weights that no font name spells (a medium system font) survive; else the
// font is found again by its name. The iOS 4 build always goes by the name.

#include "Product/SWBuildProfile.h"
#include "UIKit/UIFont.h"

namespace UIFontSWFontResize {

UIFont SWFontWithSize(const UIFont& font, CGFloat fontSize);
// The same for a given build (tests).
UIFont SWFontWithSize(const UIFont& font, CGFloat fontSize, const SWBuildProfile& build);

}  // namespace UIFontSWFontResize
