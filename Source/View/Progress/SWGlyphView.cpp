#include "View/Progress/SWGlyphView.h"

SWGlyphView::SWGlyphView(CGRect frame) : UIView(frame, CAShapeLayer::layer()) {
    CAShapeLayer* shape = shapeLayer();
    shape->setFillColor(UIColor::clearColor());
    shape->setLineWidth(5);
    shape->setStrokeColor(UIColor::blackColor());
    shape->setStrokeEnd(0);
    shape->setShadowOffset({2, 1});
    shape->setShadowRadius(0);
    shape->setShadowColor(UIColor::blackColor());
    shape->setShadowOpacity(1);
}

void SWGlyphView::setStyle(int32_t style) {
    style_ = style;
    setNeedsLayout();
}

CGPathRef SWGlyphView::checkmarkPath() const {
    CGSize s = bounds().size;
    auto path = std::make_shared<CGPath>();
    path->moveToPoint({0.18 * s.width, 0.5 * s.height});
    path->addLineToPoint({0.358 * s.width, 0.7 * s.height});
    path->addLineToPoint({0.78 * s.width, 0.3 * s.height});
    return path;
}

CGPathRef SWGlyphView::crossPath() const {
    CGSize s = bounds().size;
    auto path = std::make_shared<CGPath>();
    path->moveToPoint({0.2 * s.width, 0.2 * s.height});
    path->addLineToPoint({0.8 * s.width, 0.8 * s.height});
    path->moveToPoint({0.2 * s.width, 0.8 * s.height});
    path->addLineToPoint({0.8 * s.width, 0.2 * s.height});
    return path;
}

void SWGlyphView::layoutSubviews() {
    UIView::layoutSubviews();
    shapeLayer()->setPath(style_ == SWGlyphStyleCheckmark ? checkmarkPath() : crossPath());
}
