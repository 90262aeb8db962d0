#pragma once
// A shape layer that draws one circular arc, centred in its bounds, the
// stroke lying inside them: the rings of the progress and activity views.
// The arc is rebuilt when its angles or line width change and whenever its
// view lays out (the bounds changed); animations act on strokeEnd and the
// rotation, never by redrawing. Main thread only.

#include <memory>
#include <numbers>

#include "QuartzCore/CAShapeLayer.h"

class SWCircularShapeLayer : public CAShapeLayer {
public:
    // Clear fill, black stroke, line width 10, a whole circle from the top.
    SWCircularShapeLayer();
    static std::shared_ptr<SWCircularShapeLayer> layer() { return std::make_shared<SWCircularShapeLayer>(); }

    // The arc's ends, in radians (clockwise on screen from the x axis).
    double startAngle() const { return startAngle_; }
    void setStartAngle(double angle);
    double endAngle() const { return endAngle_; }
    void setEndAngle(double angle);

    // Redraws always: the radius depends on it.
    void setLineWidth(CGFloat width);

    // The radius of the stroke's centre line, as the last redraw set it, and
    // the stroke's inner and outer edges.
    double radius() const { return radius_; }
    double innerRadius() const { return radius_ - lineWidth() / 2; }
    double outerRadius() const { return radius_ + lineWidth() / 2; }

    // Rebuilds the arc for the current bounds, angles and line width.
    void drawPath();

protected:
    // The copy made for display keeps the angles (initWithLayer:).
    SWCircularShapeLayer(const SWCircularShapeLayer& other) = default;
    std::shared_ptr<CALayer> makeCopy() const override {
        return std::shared_ptr<CALayer>(new SWCircularShapeLayer(*this));
    }

private:
    double startAngle_ = -std::numbers::pi / 2;
    double endAngle_ = 3 * std::numbers::pi / 2;
    double radius_ = 0;
};
