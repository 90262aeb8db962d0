#pragma once
// Two rings on one centre line: the view's own arc is the track, a subview's
// arc on top is the fill. The fill ring is thinner and lies in the middle of
// the track ring. Progress and activity views build on it. Main thread only.

#include <memory>
#include <optional>

#include "View/Progress/SWCircularShapeView.h"

class SWCircularIndicatorView : public SWCircularShapeView {
public:
    // Track: black at alpha 0.3, 12 points; fill: RGB 36, 205, 254, 8 points.
    explicit SWCircularIndicatorView(CGRect frame = CGRectZero);

    // The view carrying the fill ring (made at set-up, kept).
    const std::shared_ptr<SWCircularShapeView>& fillView() const { return fillView_; }
    SWCircularShapeLayer* fillLayer() const { return fillView_->shapeLayer(); }

    // The rings' current stroke colours (nil when none) and line widths.
    std::optional<UIColor> trackColor() const { return shapeLayer()->strokeColor(); }
    virtual void setTrackColor(std::optional<UIColor> color);
    CGFloat trackWidth() const { return shapeLayer()->lineWidth(); }
    virtual void setTrackWidth(CGFloat width);
    std::optional<UIColor> fillColor() const { return fillLayer()->strokeColor(); }
    virtual void setFillColor(std::optional<UIColor> color);
    CGFloat fillWidth() const { return fillLayer()->lineWidth(); }
    virtual void setFillWidth(CGFloat width);

    // The speed factor of every ring and glyph animation (1 by default).
    float animationSpeed() const { return animationSpeed_; }
    void setAnimationSpeed(float speed) { animationSpeed_ = speed; }

    // Places the fill view so that both rings share their centre line.
    void layoutSubviews() override;

private:
    std::shared_ptr<SWCircularShapeView> fillView_;
    float animationSpeed_ = 1;
};
