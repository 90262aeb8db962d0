// Block animations: changes made inside an animation block become basic
// animations of the view's layer, all ending in one completion.
#include <vector>

#include "QuartzCore/CATransaction.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIView.h"

namespace {

struct AnimationBlock {
    double duration;
    double delay;
    unsigned options;
    std::shared_ptr<SWAnimationCompletionGroup> group;
};

std::vector<AnimationBlock>& blocks() {
    static auto* stack = new std::vector<AnimationBlock>();
    return *stack;
}

bool gAnimationsEnabled = true;

const char* curveName(unsigned options) {
    switch (options & (3u << 16)) {
        case UIViewAnimationOptionCurveEaseIn: return kCAMediaTimingFunctionEaseIn;
        case UIViewAnimationOptionCurveEaseOut: return kCAMediaTimingFunctionEaseOut;
        case UIViewAnimationOptionCurveLinear: return kCAMediaTimingFunctionLinear;
        default: return kCAMediaTimingFunctionEaseInEaseOut;
    }
}

}  // namespace

bool UIView::areAnimationsEnabled() { return gAnimationsEnabled; }

void UIView::setAnimationsEnabled(bool enabled) { gAnimationsEnabled = enabled; }

void UIView::performWithoutAnimation(const std::function<void()>& actions) {
    bool was = gAnimationsEnabled;
    gAnimationsEnabled = false;
    actions();
    gAnimationsEnabled = was;
}

bool UIView::isInAnimationBlock() { return gAnimationsEnabled && !blocks().empty(); }

double UIView::inheritedAnimationDuration() { return blocks().empty() ? 0 : blocks().back().duration; }

void UIView::animateWithDuration(double duration, double delay, unsigned options, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    auto group = std::make_shared<SWAnimationCompletionGroup>(std::move(completion));
    // A nested block without its own duration and curve takes the outer
    // block's, unless told otherwise.
    if (!blocks().empty()) {
        const AnimationBlock& outer = blocks().back();
        if (!(options & UIViewAnimationOptionOverrideInheritedDuration)) duration = outer.duration;
        if (!(options & UIViewAnimationOptionOverrideInheritedCurve))
            options = (options & ~(3u << 16)) | (outer.options & (3u << 16));
    }
    blocks().push_back({duration, delay, options, group});
    if (animations) animations();
    blocks().pop_back();
    group->commit();
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool)> completion) {
    animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void UIView::animateChange(const char* keyPath, const CAAnimationValue& before) {
    if (!isInAnimationBlock()) return;
    const AnimationBlock& block = blocks().back();
    if (block.duration <= 0 && block.delay <= 0) return;  // a zero-length block changes at once
    // The animation starts from what is on screen now: the value an
    // animation in flight shows, else the old value.
    CAAnimationValue from = before;
    if (layer_->animationForKey(keyPath)) {
        if (auto shown = layer_->presentationLayer()) from = shown->valueForKeyPath(keyPath);
    }
    CABasicAnimation animation;
    animation.setKeyPath(keyPath);
    animation.setFromValue(from);
    animation.setDuration(block.duration > 0 ? block.duration : 1e-6);  // 0 would mean 0.25
    animation.setTimingFunction(CAMediaTimingFunction::functionWithName(curveName(block.options)));
    if (block.delay > 0) {
        animation.setBeginTime(CACurrentMediaTime() + block.delay);
        animation.setFillMode(kCAFillModeBackwards);
    }
    if (block.options & UIViewAnimationOptionRepeat) animation.setRepeatCount(HUGE_VALF);
    if (block.options & UIViewAnimationOptionAutoreverse) animation.setAutoreverses(true);
    animation.joinGroup(block.group);
    layer_->addAnimation(animation, keyPath);
}

void UIView::transitionWithView(const std::shared_ptr<UIView>& view, double duration, unsigned options,
                                const std::function<void()>& animations, std::function<void(bool)> completion) {
    const bool dissolve = (options & (7u << 20)) == UIViewAnimationOptionTransitionCrossDissolve;
    std::shared_ptr<UIImage> before;
    CGRect shown = view ? view->bounds() : CGRectZero;
    if (view && dissolve && duration > 0 && areAnimationsEnabled() && shown.size.width > 0 && shown.size.height > 0) {
        // The old look, drawn as the view shows it now (a scroll view from its
        // offset), before the block changes anything.
        view->layoutIfNeeded();
        UIGraphicsBeginImageContextWithOptions(shown.size, false, 0);
        view->layer()->renderInContext(UIGraphicsGetCurrentContext());
        before = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    }
    if (!before) {
        performWithoutAnimation([&] {
            if (animations) animations();
        });
        animateWithDuration(0, [] {}, std::move(completion));
        return;
    }
    performWithoutAnimation([&] {
        if (animations) animations();
    });
    // The new look is laid out under the picture of the old one, which
    // fades away and is then taken off.
    view->layoutIfNeeded();
    auto cover = std::make_shared<UIImageView>(before);
    cover->setFrame(view->bounds());
    cover->setUserInteractionEnabled(false);
    view->addSubview(cover);
    std::weak_ptr<UIImageView> weakCover = cover;
    animateWithDuration(duration, 0, options & ~(7u << 20), [&] { cover->setAlpha(0); },
                        [weakCover, completion = std::move(completion)](bool finished) {
                            if (auto gone = weakCover.lock()) gone->removeFromSuperview();
                            if (completion) completion(finished);
                        });
}
