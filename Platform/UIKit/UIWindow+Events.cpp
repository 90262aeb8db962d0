// Delivering touches: the view under a finger gets its touches, after the
// gesture recognizers of that view and its ancestors have seen them; once a
// recognizer takes the gesture, the view's touches are cancelled.
#include <algorithm>
#include <cmath>
#include <vector>

#include "UIKit/UIControl.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UIWindow.h"


namespace {
// Taps closer than this in time and space count as one multiple tap.
constexpr CFTimeInterval kMultipleTapInterval = 0.35;
constexpr CGFloat kMultipleTapDistance = 10;
}  // namespace

void UIWindow::injectTouch(int finger, UITouchPhase phase, CGPoint point) {
    auto self = retainSelf();
    CFTimeInterval now = CACurrentMediaTime();
    if (phase == UITouchPhaseBegan) {
        if (touches_.count(finger)) injectTouch(finger, UITouchPhaseCancelled, point);
        UIView* hit = hitTest(point, nullptr);
        if (!hit) return;
        auto active = std::make_unique<ActiveTouch>();
        active->view = hit->sharedView();
        active->touch.setWindow(this);
        active->touch.setView(active->view);
        active->touch.setInitialLocation(point);
        active->touch.setTimestamp(now);
        bool again = lastTapTime_ >= 0 && now - lastTapTime_ <= kMultipleTapInterval &&
                     std::hypot(point.x - lastTapPoint_.x, point.y - lastTapPoint_.y) <= kMultipleTapDistance;
        active->touch.setTapCount(again ? lastTapCount_ + 1 : 1);
        // The recognizers of the view and its ancestors, innermost first. A
        // control keeps its own taps: tap recognizers further out do not see
        // touches that start on one.
        bool onControl = dynamic_cast<UIControl*>(hit) != nullptr;
        for (UIView* v = hit; v; v = v->superview())
            for (const auto& r : v->gestureRecognizers()) {
                if (!r->isEnabled()) continue;
                if (onControl && v != hit && dynamic_cast<UITapGestureRecognizer*>(r.get())) continue;
                active->recognizers.push_back(r);
            }
        // Edge pans come first: they must see a drag before a scroll view
        // under the edge takes it.
        std::stable_partition(active->recognizers.begin(), active->recognizers.end(),
                              [](const auto& r) { return r->takesPrecedence(); });
        ActiveTouch& ref = *active;
        touches_[finger] = std::move(active);
        deliver(ref, phase);
        return;
    }
    auto it = touches_.find(finger);
    if (it == touches_.end()) return;
    ActiveTouch& active = *it->second;
    active.touch.moveTo(point);
    active.touch.setTimestamp(now);
    deliver(active, phase);
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) {
        if (phase == UITouchPhaseEnded) {
            lastTapTime_ = now;
            lastTapPoint_ = point;
            lastTapCount_ = active.touch.tapCount();
        }
        auto finished = std::move(it->second);
        touches_.erase(finger);
        for (const auto& r : finished->recognizers) r->resetIfDone();
    }
}

void UIWindow::deliver(ActiveTouch& active, UITouchPhase phase) {
    active.touch.setPhase(phase);
    std::set<UITouch*> touches{&active.touch};
    UIEvent event;
    event.setTimestamp(active.touch.timestamp());
    event.setTouches(touches);
    auto recognizers = active.recognizers;
    const UIGestureRecognizer* taken = nullptr;
    for (const auto& r : recognizers) {
        // A recognizer that takes precedence and has the gesture keeps those
        // still waiting from it.
        if (taken && r.get() != taken && r->state() == UIGestureRecognizerStatePossible &&
            phase != UITouchPhaseCancelled) {
            r->handleTouchesCancelled(touches, &event);
            continue;
        }
        switch (phase) {
            case UITouchPhaseBegan: r->handleTouchesBegan(touches, &event); break;
            case UITouchPhaseMoved:
            case UITouchPhaseStationary: r->handleTouchesMoved(touches, &event); break;
            case UITouchPhaseEnded: r->handleTouchesEnded(touches, &event); break;
            case UITouchPhaseCancelled: r->handleTouchesCancelled(touches, &event); break;
        }
        if (!taken && r->takesPrecedence() && r->isRecognizing()) taken = r.get();
    }
    // A recognizer that took the gesture cancels the view's touches, and
    // the others that were still waiting fail.
    auto taker = std::find_if(recognizers.begin(), recognizers.end(), [](const auto& r) { return r->isRecognizing(); });
    if (taker != recognizers.end() && phase != UITouchPhaseCancelled) {
        for (const auto& r : recognizers)
            if (r != *taker && r->state() == UIGestureRecognizerStatePossible) r->handleTouchesCancelled(touches, &event);
        if ((*taker)->cancelsTouchesInView() && !active.viewCancelled) {
            active.viewCancelled = true;
            if (phase != UITouchPhaseBegan) {
                active.touch.setPhase(UITouchPhaseCancelled);
                active.view->touchesCancelled(touches, &event);
            }
            return;
        }
    }
    if (active.viewCancelled) return;
    auto view = active.view;  // kept while its handlers run
    switch (phase) {
        case UITouchPhaseBegan: view->touchesBegan(touches, &event); break;
        case UITouchPhaseMoved:
        case UITouchPhaseStationary: view->touchesMoved(touches, &event); break;
        case UITouchPhaseEnded: view->touchesEnded(touches, &event); break;
        case UITouchPhaseCancelled: view->touchesCancelled(touches, &event); break;
    }
}

void UIWindow::cancelAllTouches() {
    std::vector<int> fingers;
    for (const auto& [finger, active] : touches_) fingers.push_back(finger);
    for (int finger : fingers) {
        auto it = touches_.find(finger);
        if (it != touches_.end()) injectTouch(finger, UITouchPhaseCancelled, it->second->touch.locationInView(nullptr));
    }
}
