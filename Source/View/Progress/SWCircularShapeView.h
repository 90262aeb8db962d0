#pragma once
// A view backed by a circular arc layer: the arc follows the view's size on
// every layout pass.

#include <memory>

#include "UIKit/UIView.h"
#include "View/Progress/SWCircularShapeLayer.h"

class SWCircularShapeView : public UIView {
public:
    explicit SWCircularShapeView(CGRect frame = CGRectZero);

    // The view's own backing layer.
    SWCircularShapeLayer* shapeLayer() const { return static_cast<SWCircularShapeLayer*>(layer()); }

    void layoutSubviews() override;
};
