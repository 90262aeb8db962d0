#include "View/Progress/SWCircularShapeLayer.h"

#include <algorithm>

#include "UIKit/UIColor.h"

SWCircularShapeLayer::SWCircularShapeLayer() {
    setFillColor(UIColor::clearColor());
    setStrokeColor(UIColor::blackColor());
    CAShapeLayer::setLineWidth(10);
}

void SWCircularShapeLayer::setStartAngle(double angle) {
    if (angle == startAngle_) return;
    startAngle_ = angle;
    drawPath();
}

void SWCircularShapeLayer::setEndAngle(double angle) {
    if (angle == endAngle_) return;
    endAngle_ = angle;
    drawPath();
}

void SWCircularShapeLayer::setLineWidth(CGFloat width) {
    CAShapeLayer::setLineWidth(width);
    drawPath();
}

void SWCircularShapeLayer::drawPath() {
    CGSize size = bounds().size;
    radius_ = (std::min(size.width, size.height) - lineWidth()) / 2;
    auto path = std::make_shared<CGPath>();
    path->addArc({size.width / 2, size.height / 2}, radius_, startAngle_, endAngle_, true);
    setPath(path);
}
