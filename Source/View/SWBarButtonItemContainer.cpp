#include "View/SWBarButtonItemContainer.h"

namespace {

// The toolbar's items start this much further right than its margin.
constexpr CGFloat kItemShift = 5;

std::shared_ptr<SWTransparentToolbar> makeToolbar(CGRect frame, std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    auto toolbar = std::make_shared<SWTransparentToolbar>(frame);
    CGRect bounds = toolbar->bounds();
    toolbar->setBounds(CGRectOffset(bounds, -kItemShift, 0));
    toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    toolbar->setItems(std::move(items));
    return toolbar;
}

}  // namespace

SWBarButtonItemContainer::SWBarButtonItemContainer(CGRect frame, std::vector<std::shared_ptr<UIBarButtonItem>> buttonItems)
    : UIBarButtonItem(makeToolbar(frame, std::move(buttonItems))) {
    setWidth(customView()->bounds().size.width);
}
