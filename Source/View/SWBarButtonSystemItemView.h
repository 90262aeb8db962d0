#pragma once
// One of the platform's system bar-button items (refresh, previous, next...)
// alone in a transparent toolbar, between two flexible spaces, so that its
// glyph can be placed and coloured like any view. Where items take a tint
// (iOS 5 on; decided once per process) the glyph colour is the item's tint;
// elsewhere the glyph is drawn once, tinted, and shown as an image in place
// of the item, keeping its action.

#include <memory>
#include <optional>

#include "UIKit/UIBarButtonItem.h"
#include "View/SWTransparentToolbar.h"

class SWBarButtonSystemItemView : public SWTransparentToolbar {
public:
    SWBarButtonSystemItemView(CGRect frame, UIBarButtonSystemItem systemItem, UIBarButtonItem::Action action = nullptr);

    const std::optional<UIColor>& glyphColor() const { return glyphColor_; }
    // The same colour again changes nothing.
    void setGlyphColor(std::optional<UIColor> color);
    // The item between the spaces: the system item, or the image that
    // replaced it.
    UIBarButtonItem& glyphItem() const { return *items()[1]; }

    // Asks the system again whether items take a tint (tests that switch
    // the system version).
    static void resetTintCapabilityForTesting();

private:
    std::optional<UIColor> glyphColor_;
    UIBarButtonItem::Action action_;
};
