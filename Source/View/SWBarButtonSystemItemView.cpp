#include "View/SWBarButtonSystemItemView.h"

#include "Categories/UIImage+Tools.h"
#include "UIKit/UIImageView.h"

namespace {

std::optional<bool> gItemsTakeTint;

bool itemsTakeTint() {
    if (!gItemsTakeTint) gItemsTakeTint = UIBarButtonItem::respondsToSetTintColor();
    return *gItemsTakeTint;
}

std::shared_ptr<UIBarButtonItem> flexibleSpace() {
    return std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace);
}

}  // namespace

SWBarButtonSystemItemView::SWBarButtonSystemItemView(CGRect frame, UIBarButtonSystemItem systemItem,
                                                     UIBarButtonItem::Action action)
    : SWTransparentToolbar(frame), action_(action) {
    setItems({flexibleSpace(), std::make_shared<UIBarButtonItem>(systemItem, std::move(action)), flexibleSpace()});
}

void SWBarButtonSystemItemView::setGlyphColor(std::optional<UIColor> color) {
    if (color == glyphColor_) return;
    glyphColor_ = color;
    if (itemsTakeTint()) {
        glyphItem().setTintColor(color);
        return;
    }
    setOpaque(false);
    layoutIfNeeded();
    std::shared_ptr<UIView> glyph = glyphItem().view();
    if (!glyph) return;
    auto image = UIImageTools::color(UIImageTools::imageFromView(*glyph), color);
    // No image can be drawn of a glyph without size: the item stays.
    if (!image) return;
    auto imageView = std::make_shared<UIImageView>(image);
    auto item = std::make_shared<UIBarButtonItem>(imageView);
    item->setAction(action_);
    auto list = items();
    list[1] = item;
    setItems(std::move(list));
}

void SWBarButtonSystemItemView::resetTintCapabilityForTesting() { gItemsTakeTint.reset(); }
