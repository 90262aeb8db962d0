#pragma once
// A label's minimum font size for shrinking text to fit, on every system:
// from iOS 6 the platform keeps it as a factor of the font's size, so the
// size is read as factor x point size and written as size / point size; the
// iOS 4 build sets the label's own minimum font size.

#include "Product/SWBuildProfile.h"
#include "UIKit/UILabel.h"

namespace UILabelSWCompatibility {

CGFloat SWMinimumFontSize(const UILabel& label);
void setSWMinimumFontSize(UILabel& label, CGFloat size);
// The same for a given build (tests).
CGFloat SWMinimumFontSize(const UILabel& label, const SWBuildProfile& build);
void setSWMinimumFontSize(UILabel& label, CGFloat size, const SWBuildProfile& build);

}  // namespace UILabelSWCompatibility
