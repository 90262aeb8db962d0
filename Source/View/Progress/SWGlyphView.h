#pragma once
// The mark an activity ring ends with: a check mark (style 0) or a cross
// (style 1; any other style draws the cross too), stroked on a shape layer
// that starts with nothing drawn (strokeEnd 0) and is grown by animation.

#include <cstdint>
#include <memory>

#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIView.h"

enum SWGlyphStyle : int32_t {
    SWGlyphStyleCheckmark = 0,
    SWGlyphStyleCross = 1,
};

class SWGlyphView : public UIView {
public:
    explicit SWGlyphView(CGRect frame = CGRectZero);

    CAShapeLayer* shapeLayer() const { return static_cast<CAShapeLayer*>(layer()); }

    int32_t style() const { return style_; }
    // A new style is drawn on the next layout.
    void setStyle(int32_t style);

    // The two marks in the view's current bounds.
    CGPathRef checkmarkPath() const;
    CGPathRef crossPath() const;

    void layoutSubviews() override;

private:
    int32_t style_ = SWGlyphStyleCheckmark;
};
