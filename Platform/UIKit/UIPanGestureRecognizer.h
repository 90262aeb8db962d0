#pragma once
// Recognizes drags: begins once a touch has travelled 10 points, then
// reports every move until the touch lifts. Translation and velocity are in
// the coordinates of the view asked about.

#include "QuartzCore/CAAnimation.h"
#include "UIKit/UIGestureRecognizer.h"

class UIPanGestureRecognizer : public UIGestureRecognizer {
public:
    UIPanGestureRecognizer() = default;

    CGPoint translationInView(const UIView* view) const;
    void setTranslation(CGPoint translation, const UIView* view);
    // Points per second over the last move; zero before one.
    CGPoint velocityInView(const UIView* view) const;

protected:
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void reset() override;

private:
    // Window coordinates.
    CGPoint start_;
    CGPoint current_;
    CGPoint velocity_;
    CFTimeInterval lastTime_ = 0;
};
