#pragma once
// A toolbar that draws nothing of its own, so that its items sit on
// whatever lies behind: in navigation bars, over text views, beside other
// items. Its background is clear and its drawing leaves its area as it was.
// From iOS 7, where bars paint their tint, the class's appearance also
// takes the default bar style and a clear bar tint, once, when the first
// toolbar of the class is made.

#include "UIKit/UIToolbar.h"

class SWTransparentToolbar : public UIToolbar {
public:
    explicit SWTransparentToolbar(CGRect frame = CGRectZero);

    void drawRect(CGRect rect) override;

    // Lets the next toolbar set the appearance again (tests that clear
    // every appearance between them).
    static void resetAppearanceForTesting();
};
