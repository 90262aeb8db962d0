#pragma once
// The view of a container controller (navigation, tab bar): it hands its
// layout to the controller, which places its bars and its child's view.

#include <functional>

#include "UIKit/UIView.h"

class SWContainerView : public UIView {
public:
    SWContainerView(CGRect frame, std::function<void()> layout) : UIView(frame), layout_(std::move(layout)) {}
    void layoutSubviews() override {
        if (layout_) layout_();
    }

private:
    std::function<void()> layout_;
};
