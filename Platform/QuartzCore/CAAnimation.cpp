/*
 * Times and interpolates layer animations against the replaceable clock. CAInterpolate blends two
 * values of the same kind, and CAMediaTimingFunction eases the fraction of time. CAAnimation turns
 * a clock time into the eased fraction of its current run, and reports its end once to its
 * completion groups and its own completion. SWAnimationCompletionGroup counts the animations that
 * joined it and runs its completion on the main queue once it is committed and that count reaches
 * zero.
 */
#include "QuartzCore/CAAnimation.h"

#include <algorithm>
#include <limits>

#include "Dispatch/Dispatch.h"
#include "Foundation/SWClock.h"

CFTimeInterval CACurrentMediaTime() { return SWClock::current()->now(); }

namespace {

double lerp(double a, double b, double f) { return a + (b - a) * f; }

// A flat transform split into scale, rotation and translation, so that a
// turn animates as a turn and not as a squeeze.
struct Decomposed {
    double sx, sy, angle, tx, ty;
};

// sx and the angle come from the first row. sy is the determinant divided by sx, so a mirrored
// transform gets a negative sy. When sx is 0 it falls back to the second row's length.
Decomposed decompose(const CATransform3D& t) {
    double sx = std::hypot(t.m11, t.m12);
    double angle = std::atan2(t.m12, t.m11);
    double det = t.m11 * t.m22 - t.m12 * t.m21;
    double sy = sx != 0 ? det / sx : std::hypot(t.m21, t.m22);
    return {sx, sy, angle, t.m41, t.m42};
}

// Only the flat scale, the z rotation and the x/y translation are rebuilt; every other entry comes
// from the identity-based scale and rotation.
CATransform3D compose(const Decomposed& d) {
    CATransform3D t = CATransform3DMakeScale(d.sx, d.sy, 1);
    t = CATransform3DConcat(t, CATransform3DMakeRotation(d.angle, 0, 0, 1));
    t.m41 = d.tx, t.m42 = d.ty;
    return t;
}

}  // namespace

CAAnimationValue CAInterpolate(const CAAnimationValue& from, const CAAnimationValue& to, double f) {
    // This case also covers a nil end: values of different kinds jump, giving from below 0.5 and
    // to from 0.5 on.
    if (from.index() != to.index()) return f < 0.5 ? from : to;
    if (auto a = std::get_if<double>(&from)) return lerp(*a, std::get<double>(to), f);
    if (auto a = std::get_if<CGPoint>(&from)) {
        auto b = std::get<CGPoint>(to);
        return CGPoint{lerp(a->x, b.x, f), lerp(a->y, b.y, f)};
    }
    if (auto a = std::get_if<CGSize>(&from)) {
        auto b = std::get<CGSize>(to);
        return CGSize{lerp(a->width, b.width, f), lerp(a->height, b.height, f)};
    }
    if (auto a = std::get_if<CGRect>(&from)) {
        auto b = std::get<CGRect>(to);
        return CGRectMake(lerp(a->origin.x, b.origin.x, f), lerp(a->origin.y, b.origin.y, f),
                          lerp(a->size.width, b.size.width, f), lerp(a->size.height, b.size.height, f));
    }
    if (auto a = std::get_if<CGColor>(&from)) {
        auto b = std::get<CGColor>(to);
        return CGColor(lerp(a->red(), b.red(), f), lerp(a->green(), b.green(), f), lerp(a->blue(), b.blue(), f),
                       lerp(a->alpha(), b.alpha(), f));
    }
    if (auto a = std::get_if<CATransform3D>(&from)) {
        Decomposed x = decompose(*a), y = decompose(std::get<CATransform3D>(to));
        // Example: going from 170° to -170° first gives a turn of -340°, which wraps to +20°, so
        // the turn passes through 180° instead of sweeping back through 0°.
        double turn = y.angle - x.angle;
        // The shorter way round, as Core Animation turns between matrices.
        while (turn > M_PI) turn -= 2 * M_PI;
        while (turn < -M_PI) turn += 2 * M_PI;
        return compose({lerp(x.sx, y.sx, f), lerp(x.sy, y.sy, f), x.angle + turn * f, lerp(x.tx, y.tx, f),
                        lerp(x.ty, y.ty, f)});
    }
    return f < 0.5 ? from : to;
}

CAMediaTimingFunction CAMediaTimingFunction::functionWithName(const std::string& name) {
    if (name == kCAMediaTimingFunctionEaseIn) return {0.42, 0, 1, 1};
    if (name == kCAMediaTimingFunctionEaseOut) return {0, 0, 0.58, 1};
    if (name == kCAMediaTimingFunctionEaseInEaseOut) return {0.42, 0, 0.58, 1};
    if (name == kCAMediaTimingFunctionDefault) return {0.25, 0.1, 0.25, 1};
    // Any other name, "linear" included, gives the straight diagonal.
    return {0, 0, 1, 1};
}

double CAMediaTimingFunction::valueAt(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    auto bezier = [](double p1, double p2, double t) {
        double u = 1 - t;
        return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
    };
    // The curve's x grows with t: bisection finds the t of x.
    double lo = 0, hi = 1, t = x;
    // Each step halves the interval, so 50 steps are far more than enough to reach the 1e-9
    // tolerance. For easeInEaseOut at x = 0.5, symmetry gives t = 0.5 and a result of 0.5.
    for (int i = 0; i < 50; ++i) {
        t = (lo + hi) / 2;
        double value = bezier(c1x_, c2x_, t);
        if (std::fabs(value - x) < 1e-9) break;
        (value < x ? lo : hi) = t;
    }
    return bezier(c1y_, c2y_, t);
}

void SWAnimationCompletionGroup::animationEnded(bool finished) {
    --pending_;
    // A single animation that was cut short makes the whole group report false.
    if (!finished) finished_ = false;
    finishIfDone();
}

void SWAnimationCompletionGroup::commit() {
    committed_ = true;
    finishIfDone();
}

void SWAnimationCompletionGroup::finishIfDone() {
    // Nothing runs until commit has been called and every joined animation has ended; done_ keeps
    // the completion from running twice.
    if (done_ || !committed_ || pending_ > 0) return;
    done_ = true;
    // The completion and the finished flag are copied into the block as they are now.
    if (completion_) dispatch_async(dispatch_get_main_queue(), [completion = completion_, finished = finished_] {
        completion(finished);
    });
}

// ended_ is not copied, so the copy starts out not ended even when the original has ended.
CAAnimation::CAAnimation(const CAAnimation& other)
    : duration_(other.duration_),
      beginTime_(other.beginTime_),
      speed_(other.speed_),
      repeatCount_(other.repeatCount_),
      autoreverses_(other.autoreverses_),
      removedOnCompletion_(other.removedOnCompletion_),
      timingFunction_(other.timingFunction_),
      fillMode_(other.fillMode_),
      completion_(other.completion_),
      groups_(other.groups_) {}

CAAnimation::~CAAnimation() = default;

CFTimeInterval CAAnimation::activeDuration() const {
    // A repeat count of 0 or less means one run. Example: duration 0 (taken as 0.25) with a repeat
    // count of 2 and autoreverses gives 0.25 × 2 × 2 = 1 second.
    double runs = repeatCount_ > 0 ? repeatCount_ : 1;
    if (std::isinf(runs)) return std::numeric_limits<double>::infinity();
    return runDuration() * runs * (autoreverses_ ? 2 : 1);
}

bool CAAnimation::isOver(CFTimeInterval now) const {
    // A speed of 0 or less never reaches the end, which matches endTime's infinity.
    if (speed_ <= 0) return false;
    return (now - beginTime_) * speed_ >= activeDuration() - 1e-9;
}

CFTimeInterval CAAnimation::endTime() const {
    if (speed_ <= 0) return std::numeric_limits<double>::infinity();
    // The same 1e-9 allowance as isOver, so isOver(endTime()) is true and a run loop woken at that
    // time removes the animation.
    return beginTime_ + (activeDuration() - 1e-9) / speed_;
}

double CAAnimation::progressAt(CFTimeInterval now) const {
    double local = std::max(0.0, (now - beginTime_) * speed_);
    double run = runDuration();
    double fraction;
    if (local >= activeDuration() - 1e-9) {
        // At the end, an autoreversing animation is back at its start and any other one is at its
        // end.
        fraction = autoreverses_ ? 0 : 1;
    } else {
        double cycle = autoreverses_ ? 2 * run : run;
        double within = std::fmod(local, cycle);
        // Example: run 1 with autoreverses, local 1.5: the cycle is 2 and within is 1.5, so the
        // fraction is 2 − 1.5 = 0.5, on the way back.
        fraction = within <= run ? within / run : 2 - within / run;
    }
    return timingFunction_ ? timingFunction_->valueAt(fraction) : fraction;
}

void CAAnimation::joinGroup(std::shared_ptr<SWAnimationCompletionGroup> group) {
    group->animationBegan();
    groups_.push_back(std::move(group));
}

void CAAnimation::ended(bool finished) {
    if (ended_) return;
    ended_ = true;
    // The list is moved out before the groups are told, so this animation holds its groups no
    // longer once it has ended.
    auto groups = std::move(groups_);
    for (const auto& group : groups) group->animationEnded(finished);
    if (completion_) completion_(finished);
}

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = std::make_shared<CABasicAnimation>();
    animation->setKeyPath(std::move(keyPath));
    return animation;
}

CAAnimationValue CABasicAnimation::valueAt(CFTimeInterval now, const CAAnimationValue& current) const {
    // When both ends are nil the result is the current value throughout.
    const CAAnimationValue& from = std::holds_alternative<std::monostate>(fromValue_) ? current : fromValue_;
    const CAAnimationValue& to = std::holds_alternative<std::monostate>(toValue_) ? current : toValue_;
    return CAInterpolate(from, to, progressAt(now));
}
