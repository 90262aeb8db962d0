#include "View/Progress/SWCircularActivityView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Categories/CABasicAnimation+SWPresets.h"
#include "QuartzCore/CATransaction.h"
#include "UIKit/UIApplication.h"

SWCircularActivityView::SWCircularActivityView(CGRect frame) : SWCircularIndicatorView(frame) {
    // cav_initialize
    glyphView_ = std::make_shared<SWGlyphView>();
    CAShapeLayer* glyph = glyphView_->shapeLayer();
    glyph->setStrokeColor(fillColor());
    glyph->setShadowColor(trackColor());
    glyph->setLineWidth(fillWidth());
    addSubview(glyphView_);
    fillLayer()->setStrokeEnd(0);
    // The token unregisters when the view goes, so the block never outlives it.
    becomeActiveObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationDidBecomeActiveNotification, nullptr, [this](const NSNotification&) {
            if (spinning_) startSpinning();
        });
}

void SWCircularActivityView::startSpinning() {
    spinning_ = true;
    CAShapeLayer* fill = fillLayer();
    auto grow = CABasicAnimationSWPresets::strokeEndAnimationForLayer(*fill, fillSize_);
    grow->setSpeed(animationSpeed());
    CATransaction::begin();
    if (fill->strokeEnd() >= fillSize_) {
        startSpin();
    } else {
        std::weak_ptr<UIView> weak = weakView();
        CATransaction::setCompletionBlock([weak] {
            if (auto view = weak.lock()) static_cast<SWCircularActivityView&>(*view).startSpin();
        });
    }
    fill->addAnimation(*grow, kSWStrokeAnimationKey);
    CATransaction::commit();
    showGlyph(false, grow->duration());
    fill->setStrokeEnd(fillSize_);
}

void SWCircularActivityView::startSpin() {
    // Stopped (or reset) while the arc was still growing: no turn.
    if (!spinning_) return;
    CALayer* fill = fillLayer();
    auto spin = CABasicAnimationSWPresets::rotationAnimationForLayer(*fill, 2 * std::numbers::pi, true);
    spin->setSpeed(animationSpeed());
    spin->setRepeatCount(HUGE_VALF);
    fill->addAnimation(*spin, kSWSpinRotationAnimationKey);
}

void SWCircularActivityView::stopSpinningWithSuccess(bool success) {
    spinning_ = false;
    glyphView_->setStyle(success ? SWGlyphStyleCheckmark : SWGlyphStyleCross);
    CAShapeLayer* fill = fillLayer();
    // The arc stays where the turn left it. A layer never shown yet has no
    // turn to keep, and keeps its own transform.
    if (auto shown = fill->presentationLayer()) fill->setTransform(shown->transform());
    fill->removeAnimationForKey(kSWSpinRotationAnimationKey);
    auto complete = CABasicAnimationSWPresets::strokeEndAnimationForLayer(*fill, 1);
    complete->setSpeed(animationSpeed());
    CATransaction::begin();
    fill->addAnimation(*complete, kSWStrokeAnimationKey);
    showGlyph(true, complete->duration());
    CATransaction::commit();
    fill->setStrokeEnd(1);
}

void SWCircularActivityView::showGlyph(bool show, double duration) {
    CAShapeLayer* glyph = glyphView_->shapeLayer();
    double target = show ? 1 : 0;
    if (duration > 0) {
        auto animation = CABasicAnimationSWPresets::strokeEndAnimationForLayer(*glyph, target);
        animation->setSpeed(animationSpeed());
        animation->setDuration(duration);
        animation->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseOut));
        glyph->addAnimation(*animation, kSWStrokeAnimationKey);
    } else {
        glyph->removeAllAnimations();
    }
    glyph->setStrokeEnd(target);
}

void SWCircularActivityView::reset() {
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    CAShapeLayer* fill = fillLayer();
    fill->removeAllAnimations();
    fill->setStrokeEnd(0);
    fill->setTransform(CATransform3DIdentity);
    showGlyph(false, 0);
    CATransaction::commit();
}

void SWCircularActivityView::setFillSize(double fillSize) {
    fillSize = std::clamp(fillSize, 0.0, 1.0);
    if (fillSize == fillSize_) return;
    fillSize_ = fillSize;
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    fillLayer()->setStrokeEnd(fillSize_);
    CATransaction::commit();
}

void SWCircularActivityView::setGlyphLineWidth(CGFloat width) { glyphView_->shapeLayer()->setLineWidth(width); }

void SWCircularActivityView::setFillColor(std::optional<UIColor> color) {
    SWCircularIndicatorView::setFillColor(color);
    if (glyphView_) glyphView_->shapeLayer()->setStrokeColor(color);
}

void SWCircularActivityView::setTrackColor(std::optional<UIColor> color) {
    SWCircularIndicatorView::setTrackColor(color);
    if (glyphView_) glyphView_->shapeLayer()->setShadowColor(color);
}

void SWCircularActivityView::setFillWidth(CGFloat width) {
    SWCircularIndicatorView::setFillWidth(width);
    if (glyphView_ && autoResizesGlyphLineWidth_) setGlyphLineWidth(width);
}

void SWCircularActivityView::layoutSubviews() {
    SWCircularIndicatorView::layoutSubviews();
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // The largest square inside the track's inner circle.
    double side = shapeLayer()->innerRadius() * std::numbers::sqrt2;
    CGRect frame = CGRectMake(CGRectGetMidX(bounds()) - side / 2, CGRectGetMidY(bounds()) - side / 2, side, side);
    glyphView_->setFrame(CGRectIntegral(frame));
    CATransaction::commit();
}
