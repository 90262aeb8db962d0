#include "View/SWTransparentToolbar.h"

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIAppearance.h"

namespace {

bool gAppearanceSet = false;

// Once per process (main thread only, as every view).
void setAppearanceOnce() {
    if (gAppearanceSet) return;
    gAppearanceSet = true;
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) return;
    auto appearance = UIAppearanceProxy<SWTransparentToolbar>::appearance();
    appearance.set(&UIToolbar::setBarStyle, UIBarStyleDefault);
    appearance.set(&UIToolbar::setBarTintColor, std::optional<UIColor>(UIColor::clearColor()));
}

}  // namespace

SWTransparentToolbar::SWTransparentToolbar(CGRect frame) : UIToolbar(frame) {
    setAppearanceOnce();
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
}

void SWTransparentToolbar::drawRect(CGRect) {
    // Filling with the clear colour over a view's own empty backing store
    // leaves nothing: no bar, no hairline.
}

void SWTransparentToolbar::resetAppearanceForTesting() { gAppearanceSet = false; }
