#pragma once
// Core Animation's animations: a key path of a layer animated from one value
// to another over a duration, on the replaceable clock (Foundation/SWClock.h).
// Time never runs by itself here: an animation's progress is read from the
// clock whenever the layer is drawn or its presentation is asked for, and an
// animation that has run its course is removed (and its completions run) by
// the main run loop's interface step (UIApplication's run-loop pass), which a
// waiting main run loop wakes for at the animation's end. Tests advance the
// manual clock and pump the run loop.

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGGeometry.h"
#include "QuartzCore/CATransform3D.h"

using CFTimeInterval = double;

// The clock's time in seconds: what every animation is timed against.
CFTimeInterval CACurrentMediaTime();

// A value an animation moves between; monostate is "no value" (nil).
using CAAnimationValue = std::variant<std::monostate, double, CGPoint, CGSize, CGRect, CATransform3D, CGColor>;

// The value a fraction of the way from one to the other. Numbers, points,
// sizes, rectangles and colours move linearly; transforms through their
// scale, rotation and translation; a nil end (or two kinds of value) jumps
// at the half.
CAAnimationValue CAInterpolate(const CAAnimationValue& from, const CAAnimationValue& to, double fraction);

inline constexpr const char* kCAFillModeRemoved = "removed";
inline constexpr const char* kCAFillModeForwards = "forwards";
inline constexpr const char* kCAFillModeBackwards = "backwards";
inline constexpr const char* kCAFillModeBoth = "both";

inline constexpr const char* kCAMediaTimingFunctionLinear = "linear";
inline constexpr const char* kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kCAMediaTimingFunctionDefault = "default";

// A cubic Bézier curve from (0, 0) to (1, 1) mapping the fraction of time
// to the fraction of the change.
class CAMediaTimingFunction {
public:
    CAMediaTimingFunction(double c1x, double c1y, double c2x, double c2y) : c1x_(c1x), c1y_(c1y), c2x_(c2x), c2y_(c2y) {}
    // One of the named functions above; an unknown name is linear.
    static CAMediaTimingFunction functionWithName(const std::string& name);

    double valueAt(double fraction) const;

private:
    double c1x_, c1y_, c2x_, c2y_;
};

// Lets the run loop tell the creators of animations that they ended: a
// transaction's or a view animation's completion waits for every animation
// begun inside it. Internal to the animation layer and the views.
class SWAnimationCompletionGroup {
public:
    explicit SWAnimationCompletionGroup(std::function<void(bool finished)> completion)
        : completion_(std::move(completion)) {}
    void animationBegan() { ++pending_; }
    // finished is false when the animation was removed before its end.
    void animationEnded(bool finished);
    // No more animations join; the completion runs (on the main queue, as
    // the device runs it after the current pass) once the last has ended.
    void commit();

private:
    void finishIfDone();
    std::function<void(bool)> completion_;
    int pending_ = 0;
    bool committed_ = false;
    bool finished_ = true;
    bool done_ = false;
};

class CAAnimation {
public:
    virtual ~CAAnimation();

    // Seconds for one run; 0 means 0.25, as Core Animation takes it.
    CFTimeInterval duration() const { return duration_; }
    void setDuration(CFTimeInterval duration) { duration_ = duration; }
    // Clock time at which it starts; 0 when added means "now".
    CFTimeInterval beginTime() const { return beginTime_; }
    void setBeginTime(CFTimeInterval beginTime) { beginTime_ = beginTime; }
    // How much faster than the clock it runs.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    // How many runs; HUGE_VALF (or infinity) repeats for ever.
    float repeatCount() const { return repeatCount_; }
    void setRepeatCount(float count) { repeatCount_ = count; }
    bool autoreverses() const { return autoreverses_; }
    void setAutoreverses(bool autoreverses) { autoreverses_ = autoreverses; }
    const std::optional<CAMediaTimingFunction>& timingFunction() const { return timingFunction_; }
    void setTimingFunction(std::optional<CAMediaTimingFunction> function) { timingFunction_ = function; }
    // Whether it shows its first value before it begins (backwards) and its
    // last after its end while kept (forwards): kCAFillMode... below.
    const std::string& fillMode() const { return fillMode_; }
    void setFillMode(std::string mode) { fillMode_ = std::move(mode); }
    // Whether the layer lets go of it at its end (YES by default).
    bool isRemovedOnCompletion() const { return removedOnCompletion_; }
    void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }

    // Runs when the animation stops: finished is NO when it was removed or
    // replaced before its end.
    void setCompletion(std::function<void(bool finished)> completion) { completion_ = std::move(completion); }

    virtual std::shared_ptr<CAAnimation> copy() const = 0;

    // ---- used by the layer that runs the animation

    // The effective duration of one run and of the whole animation, in
    // animation time (infinity for endless repeats).
    CFTimeInterval runDuration() const { return duration_ > 0 ? duration_ : 0.25; }
    CFTimeInterval activeDuration() const;
    // Whether at clock time now the animation has not begun, or is over.
    bool hasBegun(CFTimeInterval now) const { return now >= beginTime_; }
    bool isOver(CFTimeInterval now) const;
    // The clock time at which it is over; infinity when never (endless
    // repeats, or stopped by a speed of 0).
    CFTimeInterval endTime() const;
    // The eased fraction of the current run at clock time now.
    double progressAt(CFTimeInterval now) const;

    void joinGroup(std::shared_ptr<SWAnimationCompletionGroup> group);
    // Tells its groups and its own completion, once.
    void ended(bool finished);
    bool hasEnded() const { return ended_; }

protected:
    CAAnimation() = default;
    // A copy (what a layer runs) reports to the groups the original joined;
    // the original then reports nothing.
    CAAnimation(const CAAnimation& other);

private:
    CFTimeInterval duration_ = 0;
    CFTimeInterval beginTime_ = 0;
    float speed_ = 1;
    float repeatCount_ = 0;
    bool autoreverses_ = false;
    bool removedOnCompletion_ = true;
    std::optional<CAMediaTimingFunction> timingFunction_;
    std::string fillMode_ = "removed";
    std::function<void(bool)> completion_;
    std::vector<std::shared_ptr<SWAnimationCompletionGroup>> groups_;
    bool ended_ = false;
};

class CAPropertyAnimation : public CAAnimation {
public:
    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }

    // The value at clock time now, over current (the layer's value without
    // this animation).
    virtual CAAnimationValue valueAt(CFTimeInterval now, const CAAnimationValue& current) const = 0;

protected:
    CAPropertyAnimation() = default;

private:
    std::string keyPath_;
};

class CABasicAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath);

    // A missing from value starts at the layer's current value; a missing to
    // value ends there.
    const CAAnimationValue& fromValue() const { return fromValue_; }
    void setFromValue(CAAnimationValue value) { fromValue_ = std::move(value); }
    const CAAnimationValue& toValue() const { return toValue_; }
    void setToValue(CAAnimationValue value) { toValue_ = std::move(value); }

    CAAnimationValue valueAt(CFTimeInterval now, const CAAnimationValue& current) const override;
    std::shared_ptr<CAAnimation> copy() const override { return std::make_shared<CABasicAnimation>(*this); }

    CABasicAnimation() = default;

private:
    CAAnimationValue fromValue_;
    CAAnimationValue toValue_;
};
