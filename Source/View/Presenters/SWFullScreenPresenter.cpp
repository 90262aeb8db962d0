#include "View/Presenters/SWFullScreenPresenter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Categories/UIWindow+Convenience.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSFoundationVersion.h"

namespace {

enum : long { kBlurStyleLight = 1, kBlurStyleDark = 2 };

std::shared_ptr<SWColorScheme>& presentersScheme() {
    static auto* scheme = new std::shared_ptr<SWColorScheme>();
    return *scheme;
}

double angleForOrientation(UIInterfaceOrientation orientation) {
    switch (static_cast<int>(orientation)) {
        case 2: return std::numbers::pi;
        case 3: return std::numbers::pi / 2;
        case 4: return -std::numbers::pi / 2;
        default: return 0;
    }
}

}  // namespace

SWFullScreenPresenter::SWFullScreenPresenter(bool lightStyle, UIWindow* window) : lightStyle_(lightStyle) {
    if (!window) window = UIWindowConvenience::topWindow();
    if (window) window_ = window->weakView();
    rotateToInterfaceOrientation(UIApplication::sharedApplication().statusBarOrientation(), false);
    // The token unregisters when the presenter goes.
    rotationObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationWillChangeStatusBarOrientationNotification, nullptr,
        [this](const NSNotification& notification) { handleAutorotation(notification); });
}

SWFullScreenPresenter::~SWFullScreenPresenter() = default;

UIWindow* SWFullScreenPresenter::window() const {
    auto window = window_.lock();
    return static_cast<UIWindow*>(window.get());
}

const std::shared_ptr<SWVisualEffectView>& SWFullScreenPresenter::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<SWVisualEffectView>(lightStyle_ ? kBlurStyleLight : kBlurStyleDark);
        if (UIWindow* w = window()) contentView_->setFrame(w->bounds());
    }
    return contentView_;
}

void SWFullScreenPresenter::present() {
    auto self = shared_from_this();
    presenters().insert(self);
    presented_ = true;
    const auto& content = contentView();
    if (UIWindow* w = window()) w->addSubview(content);
    willPresent();
    content->setIsVisible(false);
    animating_ = true;
    // A fade-in cut short still ends the fade, so that a dismissal waiting
    // for it is not put off for ever.
    UIView::animateWithDuration(
        fadeDuration_, [&content] { content->setIsVisible(true); }, [self](bool) { self->animating_ = false; });
}

void SWFullScreenPresenter::dismiss() {
    if (!presented_) return;
    auto self = shared_from_this();
    if (animating_) {
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(fadeDuration_ / 2 * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), [self] { self->dismiss(); });
        return;
    }
    willDismiss();
    animating_ = true;
    const auto& content = contentView();
    // The completion holds the presenter until the layer has gone; a fade cut
    // short removes the layer all the same, so it never stays on screen.
    UIView::animateWithDuration(
        fadeDuration_, dismissDelay_, UIViewAnimationOptionCurveLinear, [&content] { content->setIsVisible(false); },
        [self](bool) {
            self->contentView_->removeFromSuperview();
            if (self->onDismiss_) self->onDismiss_();
            self->animating_ = false;
            self->presented_ = false;
        });
    presenters().erase(self);
}

void SWFullScreenPresenter::handleAutorotation(const NSNotification& notification) {
    auto it = notification.userInfo().find(UIApplicationStatusBarOrientationUserInfoKey);
    auto orientation = it == notification.userInfo().end()
                           ? UIInterfaceOrientationPortrait
                           : static_cast<UIInterfaceOrientation>(it->second.integerValue());
    rotateToInterfaceOrientation(orientation, true);
}

void SWFullScreenPresenter::rotateToInterfaceOrientation(UIInterfaceOrientation orientation, bool animated) {
    UIWindow* w = window();
    if (!w) return;
    double angle = angleForOrientation(orientation);
    CGRect windowBounds = w->bounds();
    CGAffineTransform rotation = CGAffineTransformMakeRotation(angle);
    CGSize size;
    CGPoint center;
    bool turnLayer = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_8_0;
    if (!turnLayer) {
        // The window itself follows the interface: only the size changes.
        CGFloat shorter = std::min(windowBounds.size.width, windowBounds.size.height);
        CGFloat longer = std::max(windowBounds.size.width, windowBounds.size.height);
        size = CGRectApplyAffineTransform(CGRectMake(0, 0, shorter, longer), rotation).size;
        center = {size.width / 2, size.height / 2};
    } else {
        // The window stays upright: the layer turns about its middle.
        size = CGRectApplyAffineTransform(windowBounds, rotation).size;
        center = w->center();
    }
    // Quarter turns only: drop what sine and cosine leave behind, so that a
    // turned screen is exactly the other way round.
    size = {std::round(size.width * 1000) / 1000, std::round(size.height * 1000) / 1000};
    center = {std::round(center.x * 1000) / 1000, std::round(center.y * 1000) / 1000};
    const auto& content = contentView();
    auto update = [&] {
        rotationAnimationsWithRotatedSize(size);
        if (turnLayer) content->setTransform(rotation);
        content->setBounds(CGRectMake(0, 0, size.width, size.height));
        content->setCenter(center);
    };
    if (animated) {
        UIView::animateWithDuration(UIApplication::sharedApplication().statusBarOrientationAnimationDuration(), update);
    } else {
        UIView::performWithoutAnimation(update);
    }
}

std::shared_ptr<SWColorScheme> SWFullScreenPresenter::SW_colorScheme() {
    auto& scheme = presentersScheme();
    if (!scheme) scheme = std::make_shared<SWColorScheme>();
    return scheme;
}

void SWFullScreenPresenter::setSW_colorScheme(std::shared_ptr<SWColorScheme> scheme) {
    presentersScheme() = std::move(scheme);
}

std::set<std::shared_ptr<SWFullScreenPresenter>>& SWFullScreenPresenter::presenters() {
    static auto* set = new std::set<std::shared_ptr<SWFullScreenPresenter>>();
    return *set;
}
