#include "UIKit/UIGestureRecognizer.h"

#include <cmath>

#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UIScreenEdgePanGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

UIActionToken UIGestureRecognizer::addTarget(Action action) {
    auto entry = std::make_shared<Registration>();
    entry->action = std::move(action);
    actions_.push_back(entry);
    return UIActionToken(entry);
}

void UIGestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && isRecognizing()) setState(UIGestureRecognizerStateCancelled);
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    if (touches_.empty()) return CGPointZero;
    CGPoint sum{};
    for (UITouch* t : touches_) {
        CGPoint p = t->locationInView(view);
        sum.x += p.x, sum.y += p.y;
    }
    return {sum.x / touches_.size(), sum.y / touches_.size()};
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    state_ = state;
    if (state == UIGestureRecognizerStatePossible || state == UIGestureRecognizerStateFailed) return;
    auto self = shared_from_this();
    std::erase_if(actions_, [](const auto& a) { return a->removed; });
    auto actions = actions_;
    for (const auto& entry : actions)
        if (!entry->removed && entry->action) entry->action(*this);
}

void UIGestureRecognizer::handleTouchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    if (!enabled_ || state_ == UIGestureRecognizerStateFailed) return;
    touches_.insert(touches.begin(), touches.end());
    touchesBegan(touches, event);
}

void UIGestureRecognizer::handleTouchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (!enabled_ || state_ == UIGestureRecognizerStateFailed) return;
    touchesMoved(touches, event);
}

void UIGestureRecognizer::handleTouchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (enabled_ && state_ != UIGestureRecognizerStateFailed) touchesEnded(touches, event);
    for (UITouch* t : touches) touches_.erase(t);
}

void UIGestureRecognizer::handleTouchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    if (enabled_) touchesCancelled(touches, event);
    for (UITouch* t : touches) touches_.erase(t);
}

void UIGestureRecognizer::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    if (isRecognizing() && state_ != UIGestureRecognizerStateEnded) {
        setState(UIGestureRecognizerStateCancelled);
    } else if (state_ == UIGestureRecognizerStatePossible) {
        state_ = UIGestureRecognizerStateFailed;
    }
}

void UIGestureRecognizer::resetIfDone() {
    if (!touches_.empty()) return;
    if (state_ == UIGestureRecognizerStatePossible) return;
    state_ = UIGestureRecognizerStatePossible;
    reset();
}

// ---- taps

namespace {
constexpr CGFloat kTapSlop = 10;
constexpr CGFloat kPanHysteresis = 10;
}  // namespace

void UITapGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    start_ = (*touches.begin())->locationInView(nullptr);
}

void UITapGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    CGPoint p = (*touches.begin())->locationInView(nullptr);
    if (std::hypot(p.x - start_.x, p.y - start_.y) > kTapSlop) setState(UIGestureRecognizerStateFailed);
}

void UITapGestureRecognizer::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    UITouch* touch = *touches.begin();
    CGPoint p = touch->locationInView(nullptr);
    if (std::hypot(p.x - start_.x, p.y - start_.y) > kTapSlop) {
        setState(UIGestureRecognizerStateFailed);
    } else if (touch->tapCount() >= tapsRequired_) {
        setState(UIGestureRecognizerStateRecognized);
    }
}

// ---- pans

void UIPanGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    start_ = current_ = (*touches.begin())->locationInView(nullptr);
    velocity_ = {};
    lastTime_ = event ? event->timestamp() : CACurrentMediaTime();
}

void UIPanGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    CGPoint p = (*touches.begin())->locationInView(nullptr);
    CFTimeInterval now = event ? event->timestamp() : CACurrentMediaTime();
    double dt = now - lastTime_;
    if (dt > 0) velocity_ = {(p.x - current_.x) / dt, (p.y - current_.y) / dt};
    lastTime_ = now;
    current_ = p;
    if (state() == UIGestureRecognizerStatePossible) {
        if (std::hypot(p.x - start_.x, p.y - start_.y) < kPanHysteresis) return;
        // The drag counts from where it was recognized, as on the device.
        start_ = p;
        setState(UIGestureRecognizerStateBegan);
    } else if (isRecognizing()) {
        setState(UIGestureRecognizerStateChanged);
    }
}

void UIPanGestureRecognizer::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    if (state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged) {
        setState(UIGestureRecognizerStateEnded);
    } else {
        setState(UIGestureRecognizerStateFailed);
    }
}

void UIPanGestureRecognizer::reset() {
    velocity_ = {};
    start_ = current_ = {};
}

namespace {

// A window-space vector in the view's coordinates.
CGPoint vectorIn(const UIView* view, const UIView* base, CGPoint v) {
    if (!view) return v;
    CGPoint a = view->convertPointFromView(CGPointZero, nullptr);
    CGPoint b = view->convertPointFromView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

}  // namespace

CGPoint UIPanGestureRecognizer::translationInView(const UIView* v) const {
    return vectorIn(v, view(), {current_.x - start_.x, current_.y - start_.y});
}

void UIPanGestureRecognizer::setTranslation(CGPoint translation, const UIView* v) {
    CGPoint inWindow = translation;
    if (v) {
        CGPoint a = v->convertPointToView(CGPointZero, nullptr), b = v->convertPointToView(translation, nullptr);
        inWindow = {b.x - a.x, b.y - a.y};
    }
    start_ = {current_.x - inWindow.x, current_.y - inWindow.y};
}

CGPoint UIPanGestureRecognizer::velocityInView(const UIView* v) const { return vectorIn(v, view(), velocity_); }

// ---- edge pans

void UIScreenEdgePanGestureRecognizer::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    down_ = (*touches.begin())->locationInView(view());
    if (down_.x > kEdgeWidth || down_.x < -kEdgeWidth || (shouldBegin_ && !shouldBegin_())) {
        setState(UIGestureRecognizerStateFailed);
        return;
    }
    UIPanGestureRecognizer::touchesBegan(touches, event);
}

void UIScreenEdgePanGestureRecognizer::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (state() == UIGestureRecognizerStatePossible) {
        CGPoint p = (*touches.begin())->locationInView(view());
        CGFloat dx = p.x - down_.x, dy = p.y - down_.y;
        if (std::hypot(dx, dy) >= kPanHysteresis && (dx <= 0 || std::fabs(dy) > dx)) {
            setState(UIGestureRecognizerStateFailed);
            return;
        }
    }
    UIPanGestureRecognizer::touchesMoved(touches, event);
}
