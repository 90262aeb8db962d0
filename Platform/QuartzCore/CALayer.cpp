/*
 * Keeps the layer tree, the layer's model values and its animations, and records every change that
 * alters what is drawn by bumping one global counter through changed(). Two sets shared by all
 * layers drive the run-loop side: newLayers holds layers made since the last pass, so
 * presentationLayer() answers nullptr for them, and animatedLayers holds layers that runLoopPass
 * must check for finished animations. The constructor registers a layer and installs the pass; the
 * destructor unregisters it. Presentation copies a layer and applies each animation through
 * valueForKeyPath and setValueForKeyPath, so those two functions define every key an animation can
 * drive.
 */
#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_set>

#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CATransaction.h"

namespace {

// Layers with animations, and layers not yet committed. Main thread only;
// a layer leaves both when it goes.
std::unordered_set<CALayer*>& animatedLayers() {
    // Allocated and never deleted, so layers destroyed late during program exit still erase
    // themselves from a live set.
    static auto* set = new std::unordered_set<CALayer*>();
    return *set;
}

std::unordered_set<CALayer*>& newLayers() {
    static auto* set = new std::unordered_set<CALayer*>();
    return *set;
}

// Relaxed order is enough here: the counter only has to grow and is read as a value; it publishes
// no other memory.
std::atomic<unsigned long> gDisplayGeneration{0};

}  // namespace

void CALayer::changed() { gDisplayGeneration.fetch_add(1, std::memory_order_relaxed); }

unsigned long CALayer::displayGeneration() { return gDisplayGeneration.load(std::memory_order_relaxed); }

// The layers' part of a main run-loop pass: ending the animations that have
// run their course and committing new layers. UIKit's interface step does
// the same among its own work (input, layout, display) and replaces this
// one when it is installed; layers alone install this.
bool CALayer::runLoopPass() {
    // handled reports only whether an animation ended in this pass; committing new layers does not
    // count.
    bool handled = finishAnimations(CACurrentMediaTime());
    commitNewLayers();
    return handled;
}

void CALayer::installRunLoopStep() {
    static std::once_flag once;
    // Every constructor calls this, but the body runs once per process; if an interface step
    // already exists, the layers' pass is never installed.
    std::call_once(once, [] {
        if (!NSRunLoop::hasInterfaceStep()) NSRunLoop::setInterfaceStep(runLoopPass, secondsUntilAnimationEnds);
    });
}

CALayer::CALayer() {
    installRunLoopStep();
    // Stays listed until the next commitNewLayers or the layer's first drawing; until then
    // presentationLayer() answers nullptr.
    newLayers().insert(this);
    changed();
}

// Copies only the drawn values. The copy has no superlayer, sublayers, delegate use or animations,
// keeps the default needsDisplay and needsLayout, and is marked committed. It skips the default
// constructor, so it is not put into newLayers and does not call changed().
CALayer::CALayer(const CALayer& other)
    : std::enable_shared_from_this<CALayer>(),
      delegate_(other.delegate_),
      bounds_(other.bounds_),
      position_(other.position_),
      anchorPoint_(other.anchorPoint_),
      transform_(other.transform_),
      opacity_(other.opacity_),
      hidden_(other.hidden_),
      masksToBounds_(other.masksToBounds_),
      backgroundColor_(other.backgroundColor_),
      cornerRadius_(other.cornerRadius_),
      borderWidth_(other.borderWidth_),
      borderColor_(other.borderColor_),
      shadowColor_(other.shadowColor_),
      shadowOpacity_(other.shadowOpacity_),
      shadowOffset_(other.shadowOffset_),
      shadowRadius_(other.shadowRadius_),
      backdropBlurRadius_(other.backdropBlurRadius_),
      backdropSaturation_(other.backdropSaturation_),
      shouldRasterize_(other.shouldRasterize_),
      rasterizationScale_(other.rasterizationScale_),
      drawsAsynchronously_(other.drawsAsynchronously_),
      name_(other.name_),
      committed_(true) {}

CALayer::~CALayer() {
    newLayers().erase(this);
    animatedLayers().erase(this);
    // Sublayers may outlive this layer through other owners, so their back pointers are cleared.
    for (auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
    // Moved out before the callbacks run, so a callback that reads this layer's animations sees
    // none; each is told it did not finish.
    auto animations = std::move(animations_);
    for (auto& [key, animation] : animations) animation->ended(false);
    changed();
}

// ---- the tree

void CALayer::detachChild(CALayer* child) {
    std::erase_if(sublayers_, [child](const auto& l) { return l.get() == child; });
}

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    auto keep = layer;  // the layer may be held only by its old superlayer
    if (layer->superlayer_) {
        // Moving a layer within the same list: removing its old entry shifts later ones left. With
        // [A,B,C], inserting A at 3 turns the index into 2; after the detach, [B,C] becomes
        // [B,C,A]. Moving C to 0 needs no change and gives [C,A,B].
        if (layer->superlayer_ == this) {
            auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
            size_t old = static_cast<size_t>(it - sublayers_.begin());
            if (old < index) --index;
        }
        layer->superlayer_->detachChild(layer.get());
    }
    // Past-the-end indexes append; addSublayer relies on this with SIZE_MAX.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), layer);
    layer->superlayer_ = this;
    changed();
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayer(layer, SIZE_MAX); }

void CALayer::insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer* sibling) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [sibling](const auto& l) { return l.get() == sibling; });
    // A sibling that is not a sublayer here makes the call a plain append.
    if (it == sublayers_.end()) return addSublayer(layer);
    insertSublayer(layer, static_cast<size_t>(it - sublayers_.begin()));
}

void CALayer::insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const CALayer* sibling) {
    auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [sibling](const auto& l) { return l.get() == sibling; });
    if (it == sublayers_.end()) return addSublayer(layer);
    // One past the sibling. When the layer already sits before the sibling in this list,
    // insertSublayer's shift keeps it directly above.
    insertSublayer(layer, static_cast<size_t>(it - sublayers_.begin()) + 1);
}

void CALayer::exchangeSublayers(const CALayer* a, const CALayer* b) {
    auto ia = std::find_if(sublayers_.begin(), sublayers_.end(), [a](const auto& l) { return l.get() == a; });
    auto ib = std::find_if(sublayers_.begin(), sublayers_.end(), [b](const auto& l) { return l.get() == b; });
    if (ia == sublayers_.end() || ib == sublayers_.end()) return;
    std::iter_swap(ia, ib);
    changed();
}

void CALayer::removeFromSuperlayer() {
    if (!superlayer_) return;
    // Detaching may drop the last strong reference and destroy this layer mid-call.
    // shared_from_this requires that the layer is owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    auto keep = shared_from_this();
    superlayer_->detachChild(this);
    superlayer_ = nullptr;
    changed();
}

// ---- geometry and appearance

void CALayer::setBounds(CGRect bounds) {
    if (bounds == bounds_) return;
    // Only a size change asks for layout and redisplay; moving just the origin shifts the drawn
    // content without redrawing it.
    bool resized = bounds.size != bounds_.size;
    bounds_ = bounds;
    if (resized) {
        needsLayout_ = true;
        needsDisplay_ = true;
    }
    changed();
}

void CALayer::setPosition(CGPoint position) {
    position_ = position;
    changed();
}

void CALayer::setAnchorPoint(CGPoint anchorPoint) {
    anchorPoint_ = anchorPoint;
    changed();
}

void CALayer::setTransform(const CATransform3D& transform) {
    transform_ = transform;
    changed();
}

CGRect CALayer::frame() const {
    // The bounds, moved so that the anchor sits at the origin, transformed,
    // then moved to the position.
    CGRect local = CGRectMake(-anchorPoint_.x * bounds_.size.width, -anchorPoint_.y * bounds_.size.height,
                              bounds_.size.width, bounds_.size.height);
    // Example: bounds 100×50, anchor (0.5, 0.5), position (200, 100), no transform: the local box
    // is (-50, -25, 100, 50), and the frame is (150, 75, 100, 50).
    CGRect r = CGRectApplyAffineTransform(local, affineTransform());
    return CGRectOffset(r, position_.x, position_.y);
}

void CALayer::setFrame(CGRect frame) {
    // A negative width or height is flipped into a positive size first.
    frame = CGRectStandardize(frame);
    // The size is taken untransformed; with a transform in force the frame
    // set is the untransformed one, as Core Animation leaves it undefined.
    setBounds(CGRect{bounds_.origin, frame.size});
    // The inverse of frame() without a transform: frame (150, 75, 100, 50) with anchor (0.5, 0.5)
    // puts the position at (200, 100).
    setPosition({frame.origin.x + anchorPoint_.x * frame.size.width, frame.origin.y + anchorPoint_.y * frame.size.height});
}

void CALayer::setOpacity(float opacity) {
    opacity_ = std::clamp(opacity, 0.0f, 1.0f);
    changed();
}

void CALayer::setHidden(bool hidden) {
    hidden_ = hidden;
    changed();
}

void CALayer::setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    changed();
}

void CALayer::setBackgroundColor(std::optional<CGColor> color) {
    backgroundColor_ = color;
    changed();
}

void CALayer::setCornerRadius(CGFloat radius) {
    cornerRadius_ = std::max(0.0, radius);
    changed();
}

void CALayer::setBorderWidth(CGFloat width) {
    borderWidth_ = std::max(0.0, width);
    changed();
}

void CALayer::setBorderColor(std::optional<CGColor> color) {
    borderColor_ = color;
    changed();
}

void CALayer::setShadowColor(std::optional<CGColor> color) {
    shadowColor_ = color;
    changed();
}

void CALayer::setShadowOpacity(float opacity) {
    shadowOpacity_ = std::clamp(opacity, 0.0f, 1.0f);
    changed();
}

void CALayer::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    changed();
}

void CALayer::setShadowRadius(CGFloat radius) {
    shadowRadius_ = std::max(0.0, radius);
    changed();
}

void CALayer::setBackdropBlurRadius(CGFloat radius) {
    backdropBlurRadius_ = std::max(0.0, radius);
    changed();
}

void CALayer::setBackdropSaturation(CGFloat factor) {
    // Infinite or NaN factors reset to 1; finite ones are held in 0…4.
    backdropSaturation_ = std::isfinite(factor) ? std::clamp(factor, 0.0, 4.0) : 1.0;
    changed();
}

// ---- display and layout

void CALayer::setNeedsDisplay() {
    needsDisplay_ = true;
    changed();
}

// Unlike setNeedsDisplay, this does not bump the display generation.
void CALayer::setNeedsLayout() { needsLayout_ = true; }

void CALayer::layoutSublayers() {
    if (delegate_) delegate_->layoutSublayersOfLayer(*this);
}

void CALayer::layoutIfNeeded() {
    // The delegate's layout may detach this layer and drop its last owner during the call.
    auto keep = shared_from_this();
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSublayers();
    }
    // Layout may add or remove sublayers: walk a snapshot.
    auto children = sublayers_;
    for (const auto& child : children)
        if (child->superlayer_ == this) child->layoutIfNeeded();
}

void CALayer::drawInContext(CGContextRef context) {
    if (delegate_) delegate_->drawLayerInContext(*this, context);
}

// ---- key-value access

CAAnimationValue CALayer::valueForKeyPath(const std::string& key) const {
    if (key == "position") return position_;
    if (key == "position.x") return position_.x;
    if (key == "position.y") return position_.y;
    if (key == "bounds") return bounds_;
    if (key == "bounds.size") return bounds_.size;
    if (key == "bounds.origin") return bounds_.origin;
    if (key == "transform") return transform_;
    // Both keys read the turn from the first row. Example: a 90° turn with scale 2 has m11 = 0 and
    // m12 = 2, so atan2 gives π/2; the scale below is hypot(0, 2) = 2. The scale reads only the x
    // axis.
    if (key == "transform.rotation.z" || key == "transform.rotation") return std::atan2(transform_.m12, transform_.m11);
    if (key == "transform.scale") return std::hypot(transform_.m11, transform_.m12);
    if (key == "opacity") return static_cast<double>(opacity_);
    if (key == "backgroundColor") return backgroundColor_ ? CAAnimationValue(*backgroundColor_) : CAAnimationValue();
    if (key == "borderColor") return borderColor_ ? CAAnimationValue(*borderColor_) : CAAnimationValue();
    if (key == "cornerRadius") return cornerRadius_;
    if (key == "borderWidth") return borderWidth_;
    if (key == "shadowOpacity") return static_cast<double>(shadowOpacity_);
    if (key == "shadowRadius") return shadowRadius_;
    if (key == "shadowOffset") return shadowOffset_;
    if (key == "backdropBlurRadius") return backdropBlurRadius_;
    // Unknown keys, and unset colours above, answer an empty value.
    return {};
}

namespace {

std::optional<CGColor> colourOf(const CAAnimationValue& value) {
    if (auto c = std::get_if<CGColor>(&value)) return *c;
    return std::nullopt;
}

}  // namespace

void CALayer::setValueForKeyPath(const std::string& key, const CAAnimationValue& value) {
    // Numeric keys act only when the value holds a double; any other type is ignored without a
    // change.
    auto number = std::get_if<double>(&value);
    if (key == "position") {
        if (auto p = std::get_if<CGPoint>(&value)) setPosition(*p);
    } else if (key == "position.x") {
        if (number) setPosition({*number, position_.y});
    } else if (key == "position.y") {
        if (number) setPosition({position_.x, *number});
    } else if (key == "bounds") {
        if (auto r = std::get_if<CGRect>(&value)) setBounds(*r);
    } else if (key == "bounds.size") {
        if (auto s = std::get_if<CGSize>(&value)) setBounds({bounds_.origin, *s});
    } else if (key == "bounds.origin") {
        if (auto p = std::get_if<CGPoint>(&value)) setBounds({*p, bounds_.size});
    } else if (key == "transform") {
        if (auto t = std::get_if<CATransform3D>(&value)) setTransform(*t);
    } else if (key == "transform.rotation.z" || key == "transform.rotation") {
        if (!number) return;
        // Keeps the scale and translation; replaces the turn.
        double sx = std::hypot(transform_.m11, transform_.m12), sy = std::hypot(transform_.m21, transform_.m22);
        CATransform3D t = CATransform3DConcat(CATransform3DMakeScale(sx, sy, 1), CATransform3DMakeRotation(*number, 0, 0, 1));
        t.m41 = transform_.m41, t.m42 = transform_.m42, t.m43 = transform_.m43;
        setTransform(t);
    } else if (key == "transform.scale") {
        if (!number) return;
        // The old turn is kept, and both axes take the one new scale.
        double angle = std::atan2(transform_.m12, transform_.m11);
        CATransform3D t = CATransform3DConcat(CATransform3DMakeScale(*number, *number, 1), CATransform3DMakeRotation(angle, 0, 0, 1));
        t.m41 = transform_.m41, t.m42 = transform_.m42, t.m43 = transform_.m43;
        setTransform(t);
    } else if (key == "opacity") {
        if (number) setOpacity(static_cast<float>(*number));
    } else if (key == "backgroundColor") {
        // Any non-colour value, empty included, clears the colour.
        setBackgroundColor(colourOf(value));
    } else if (key == "borderColor") {
        setBorderColor(colourOf(value));
    } else if (key == "cornerRadius") {
        if (number) setCornerRadius(*number);
    } else if (key == "borderWidth") {
        if (number) setBorderWidth(*number);
    } else if (key == "shadowOpacity") {
        if (number) setShadowOpacity(static_cast<float>(*number));
    } else if (key == "shadowRadius") {
        if (number) setShadowRadius(*number);
    } else if (key == "shadowOffset") {
        if (auto s = std::get_if<CGSize>(&value)) setShadowOffset(*s);
    } else if (key == "backdropBlurRadius") {
        if (number) setBackdropBlurRadius(*number);
    }
}

// ---- animations

void CALayer::addAnimation(const CAPropertyAnimation& animation, const std::string& key) {
    // A copy, so later changes to the caller's animation do not affect the running one; a begin
    // time of 0 means now.
    auto copy = std::static_pointer_cast<CAPropertyAnimation>(animation.copy());
    if (copy->beginTime() == 0) copy->setBeginTime(CACurrentMediaTime());
    // Keys made up from a per-layer serial: the first unnamed animation gets "animation-1".
    std::string name = key.empty() ? "animation-" + std::to_string(++animationSerial_) : key;
    CATransaction::enrol(*copy);
    std::shared_ptr<CAPropertyAnimation> replaced;
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& e) { return e.first == name; });
    if (it != animations_.end()) {
        replaced = std::move(it->second);
        animations_.erase(it);
    }
    animations_.emplace_back(name, std::move(copy));
    animatedLayers().insert(this);
    changed();
    // The replaced animation is told last, after the new one is in place and the change is
    // recorded, so its callback sees the layer's new state.
    if (replaced) replaced->ended(false);
}

std::shared_ptr<const CAPropertyAnimation> CALayer::animationForKey(const std::string& key) const {
    for (const auto& [name, animation] : animations_)
        if (name == key) return animation;
    return nullptr;
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : animations_) keys.push_back(entry.first);
    return keys;
}

void CALayer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& e) { return e.first == key; });
    if (it == animations_.end()) return;
    auto animation = std::move(it->second);
    animations_.erase(it);
    // The layer leaves the set only when no animation is left. A layer whose remaining animations
    // are all over is dropped by finishAnimations instead.
    if (animations_.empty()) animatedLayers().erase(this);
    changed();
    animation->ended(false);
}

void CALayer::removeAllAnimations() {
    auto animations = std::move(animations_);
    // Clearing makes sure the list is empty, since a moved-from vector's contents are not
    // guaranteed.
    animations_.clear();
    animatedLayers().erase(this);
    changed();
    for (auto& entry : animations) entry.second->ended(false);
}

CALayer* CALayer::presentation(std::shared_ptr<CALayer>& holder, CFTimeInterval now) const {
    // With no animations, holder is left empty; callers test it to know whether they got a copy.
    if (animations_.empty()) return const_cast<CALayer*>(this);
    holder = makeCopy();
    for (const auto& [key, animation] : animations_) {
        const std::string& fill = animation->fillMode();
        // Before its begin time, an animation applies only with a backwards or both fill.
        if (!animation->hasBegun(now) && fill != kCAFillModeBackwards && fill != kCAFillModeBoth) continue;
        // After its end, it still applies only when it is kept on completion and fills forwards or
        // both.
        if (animation->isOver(now) &&
            (animation->isRemovedOnCompletion() || (fill != kCAFillModeForwards && fill != kCAFillModeBoth)))
            continue;
        // Each animation starts from the value the earlier ones left in the copy, so animations on
        // one key apply in the order they were added.
        holder->setValueForKeyPath(animation->keyPath(),
                                   animation->valueAt(now, holder->valueForKeyPath(animation->keyPath())));
    }
    return holder.get();
}

std::shared_ptr<CALayer> CALayer::presentationLayer() const {
    if (!committed_) return nullptr;
    std::shared_ptr<CALayer> holder;
    CALayer* shown = presentation(holder, CACurrentMediaTime());
    // A copy even without animations, so the caller gets a snapshot rather than the live layer.
    // Clearing the delegate keeps the copy from calling into the view.
    if (!holder) holder = shown->makeCopy();
    holder->delegate_ = nullptr;
    return holder;
}

bool CALayer::finishAnimations(CFTimeInterval now) {
    std::vector<std::shared_ptr<CAPropertyAnimation>> over;
    // A snapshot, because the loop erases layers from the set, which would invalidate iterators
    // over the set itself.
    std::vector<CALayer*> layers(animatedLayers().begin(), animatedLayers().end());
    for (CALayer* layer : layers) {
        if (!animatedLayers().count(layer)) continue;
        auto& list = layer->animations_;
        for (auto it = list.begin(); it != list.end();) {
            if (it->second->isOver(now)) {
                // hasEnded keeps an animation kept on completion from being reported again in each
                // later pass.
                if (!it->second->hasEnded()) over.push_back(it->second);
                if (it->second->isRemovedOnCompletion()) {
                    it = list.erase(it);
                    changed();
                    continue;
                }
            }
            ++it;
        }
        bool running = std::any_of(list.begin(), list.end(), [&](const auto& e) { return !e.second->isOver(now); });
        // A layer whose remaining animations are all over leaves the set, but those animations
        // keep applying when it is drawn.
        if (list.empty() || !running) animatedLayers().erase(layer);
    }
    // Callbacks run only after every list is settled, so a callback that adds or removes
    // animations cannot disturb the loop.
    for (const auto& animation : over) animation->ended(true);
    return !over.empty();
}

bool CALayer::anyAnimationRunning() { return !animatedLayers().empty(); }

double CALayer::secondsUntilAnimationEnds() {
    double end = std::numeric_limits<double>::infinity();
    for (const CALayer* layer : animatedLayers())
        for (const auto& entry : layer->animations_)
            if (!entry.second->hasEnded()) end = std::min(end, entry.second->endTime());
    // Example: the earliest end at clock 12.0 and now at 11.5 gives 0.5; an end already past gives
    // 0; no pending end gives -1.
    if (std::isinf(end)) return -1;
    return std::max(0.0, end - CACurrentMediaTime());
}

void CALayer::commitNewLayers() {
    // The set holds only live layers, because the destructor erases each layer from it.
    for (CALayer* layer : newLayers()) layer->committed_ = true;
    newLayers().clear();
}
