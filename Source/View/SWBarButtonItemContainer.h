#pragma once
// A bar-button item that holds several items: its custom view is a
// transparent toolbar of the given frame showing them, so a navigation bar
// can carry a group of buttons on one side. The toolbar's items sit 5
// points further right than a toolbar would put them, in line with the
// bar's own items, and it takes the bar's height.

#include <memory>
#include <vector>

#include "UIKit/UIBarButtonItem.h"
#include "View/SWTransparentToolbar.h"

class SWBarButtonItemContainer : public UIBarButtonItem {
public:
    SWBarButtonItemContainer(CGRect frame, std::vector<std::shared_ptr<UIBarButtonItem>> buttonItems);

    SWTransparentToolbar& toolbar() const { return static_cast<SWTransparentToolbar&>(*customView()); }
    // The custom view's.
    unsigned autoresizingMask() const { return customView()->autoresizingMask(); }
};
