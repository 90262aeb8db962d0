/*
 * Runs the simulated banner and interstitial. Each load records its request on the client, looks
 * up the service's behaviour and schedules the outcome through the client's report, which runs it
 * later on the main queue. Reports hold only weak references, so a view or interstitial released
 * before its report is skipped without a word. The banner drops stale reports by a generation
 * counter. The interstitial loads once, and presenting it builds a placeholder controller whose
 * disappearance, confirmed a queue turn later, reports the dismissal. Failures reach delegates as
 * NSErrors in kSWSimulatedAdErrorDomain with the codes defined here.
 */
#include "AdClients/SWSimulatedAdViews.h"

#include "Dispatch/Dispatch.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"

namespace {

NSError adError(long code, const std::string& reason) {
    return NSError(kSWSimulatedAdErrorDomain, code, {{"NSLocalizedDescription", reason}});
}

// Error codes in kSWSimulatedAdErrorDomain; failToPresent chooses among the last three.
enum : long { kNoFill = 1, kNotReady = 2, kExpired = 3, kNoWindow = 4 };

// Bold, white, centred text used by both placeholders; the callers set its frame.
std::shared_ptr<UILabel> placeholderLabel(const std::string& title, CGFloat size) {
    auto label = std::make_shared<UILabel>();
    label->setText(title);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(UIFont::boldSystemFontOfSize(size));
    label->setTextColor(UIColor::whiteColor());
    return label;
}

}  // namespace

// The frame starts at the origin with the given size; clipping keeps the label inside the banner.
SWSimulatedBannerView::SWSimulatedBannerView(SWSimulatedAdClient& client, CGSize size, std::string adUnitIdentifier)
    : UIView(CGRectMake(0, 0, size.width, size.height)), client_(client), adUnit_(std::move(adUnitIdentifier)) {
    setClipsToBounds(true);
}

// Empty until a filling load has added the label; after that, the service's placeholder title.
std::string SWSimulatedBannerView::title() const { return label_ ? label_->text() : std::string(); }

void SWSimulatedBannerView::loadRequest(const SWSimulatedAdRequest& request) {
    // Every call is recorded, silent loads included, before the behaviour is consulted.
    client_.requests_.push_back(request);
    SWSimulatedAdBehaviour behaviour = SWSimulatedAdBehaviour::forService(client_.service());
    // Bumped even for a silent load, so any load cancels an earlier pending report. Example: load
    // A (generation 1) is pending, then load B takes generation 2. A's report sees generation_ 2
    // and returns.
    uint64_t generation = ++generation_;
    if (behaviour.banner == SWSimulatedAdBehaviour::Load::Silent) return;
    bool fills = behaviour.banner == SWSimulatedAdBehaviour::Load::Fill;
    // Weak, so a queued report does not keep the view alive; the report casts it back to the
    // banner type.
    std::weak_ptr<UIView> weak = weakView();
    client_.report(behaviour.delay, [weak, generation, fills] {
        auto view = std::static_pointer_cast<SWSimulatedBannerView>(weak.lock());
        if (!view || view->generation_ != generation) return;
        if (fills) {
            // The label is added only on the first fill; later fills keep it and only tell the
            // delegate again.
            if (!view->label_) {
                view->label_ = placeholderLabel(view->client_.placeholderTitle(), 15);
                view->addSubview(view->label_);
                view->setBackgroundColor(UIColor::colorWithRed(0.35, 0.38, 0.42, 1));
                view->setNeedsLayout();
            }
            view->loaded_ = true;
            if (view->delegate_) view->delegate_->bannerViewDidReceiveAd(*view);
        } else if (view->delegate_) {
            view->delegate_->bannerViewDidFailToReceiveAd(*view, adError(kNoFill, "No ad to show."));
        }
    });
}

void SWSimulatedBannerView::layoutSubviews() {
    UIView::layoutSubviews();
    // The label always covers the bounds, so it follows any size change.
    if (label_) label_->setFrame(bounds());
}

// Builds the placeholder at 320x480. The autoresizing masks keep the label's band centred
// vertically and the close button at the top right when the root is resized.
void SWSimulatedInterstitialViewController::loadView() {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    root->setBackgroundColor(UIColor::colorWithRed(0.2, 0.22, 0.26, 1));
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    label_ = placeholderLabel(title_, 24);
    label_->setFrame(CGRectMake(0, 190, 320, 100));
    label_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                UIViewAutoresizingFlexibleBottomMargin);
    root->addSubview(label_);
    closeButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    closeButton_->setTitle("Close", UIControlStateNormal);
    closeButton_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    closeButton_->setFrame(CGRectMake(240, 24, 72, 44));
    closeButton_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleBottomMargin);
    // The close action captures the controller weakly, so the controller and the button it owns do
    // not hold each other; a press after the controller is released does nothing.
    std::weak_ptr<UIViewController> weak = std::static_pointer_cast<UIViewController>(retainSelf());
    closeAction_ = closeButton_->addTarget(UIControlEventTouchUpInside, [weak](UIControl&, UIEvent*) {
        if (auto controller = weak.lock()) controller->dismissViewControllerAnimated(true);
    });
    root->addSubview(closeButton_);
    setView(root);
}

void SWSimulatedInterstitialViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    // The dismissal lets go of its presenter only after telling the
    // controller, so whether it has gone for good (and not merely under
    // another presentation) is seen on the next turn of the main queue,
    // which holds the controller until then.
    auto self = std::static_pointer_cast<SWSimulatedInterstitialViewController>(retainSelf());
    // Nothing happens while something still presents the controller, or once the handler has been
    // taken.
    dispatch_async(dispatch_get_main_queue(), [self] {
        if (self->presentingViewController() || !self->dismissHandler_) return;
        // The handler is exchanged out before it is called, so it runs at most once even if the
        // view disappears again.
        auto handler = std::exchange(self->dismissHandler_, nullptr);
        handler();
    });
}

void SWSimulatedInterstitial::loadRequest(const SWSimulatedAdRequest& request) {
    // A load while loading or after loading is ignored and not recorded.
    if (loading_ || loaded_) return;  // one load per interstitial
    client_.requests_.push_back(request);
    SWSimulatedAdBehaviour behaviour = SWSimulatedAdBehaviour::forService(client_.service());
    // Silent returns before loading_ is set, so a later load is accepted and recorded too.
    if (behaviour.interstitial == SWSimulatedAdBehaviour::Interstitial::Silent) return;
    loading_ = true;
    std::weak_ptr<SWSimulatedInterstitial> weak = weak_from_this();
    auto kind = behaviour.interstitial;
    client_.report(behaviour.delay, [weak, kind] {
        auto self = weak.lock();
        if (!self) return;
        self->loading_ = false;
        // Fail clears loading_ and leaves loaded_ false, so a failed interstitial may be loaded
        // again.
        if (kind == SWSimulatedAdBehaviour::Interstitial::Fail) {
            if (self->delegate_) self->delegate_->interstitialDidFailToReceiveAd(*self, adError(kNoFill, "No ad to show."));
            return;
        }
        self->loaded_ = true;
        // Expired still counts as loaded and tells the delegate it received an ad; the expiry
        // shows only when it is presented.
        self->expired_ = kind == SWSimulatedAdBehaviour::Interstitial::Expired;
        if (self->delegate_) self->delegate_->interstitialDidReceiveAd(*self);
    });
}

void SWSimulatedInterstitial::failToPresent(const std::string& reason) {
    std::weak_ptr<SWSimulatedInterstitial> weak = weak_from_this();
    // The code follows the state, not the reason text: expired comes first, then not loaded or
    // already presented, and otherwise kNoWindow. Example: loaded, not presented, null controller
    // gives kNoWindow.
    long code = expired_ ? kExpired : (!loaded_ || presented_) ? kNotReady : kNoWindow;
    // Sent with no delay but still on a later queue turn, never from inside
    // presentFromRootViewController.
    client_.report(0, [weak, code, reason] {
        auto self = weak.lock();
        if (self && self->delegate_) self->delegate_->interstitialDidFailToPresent(*self, adError(code, reason));
    });
}

void SWSimulatedInterstitial::presentFromRootViewController(const std::shared_ptr<UIViewController>& controller) {
    // The checks run in this order, so an interstitial that never loaded fails as not ready before
    // its expiry or the controller is looked at.
    if (!loaded_ || presented_) return failToPresent("The interstitial is not ready.");
    if (expired_) return failToPresent("The interstitial has expired.");
    if (!controller) return failToPresent("No controller to present from.");
    auto shown = std::make_shared<SWSimulatedInterstitialViewController>(client_.placeholderTitle());
    std::weak_ptr<SWSimulatedInterstitial> weak = weak_from_this();
    controller->presentViewController(shown, true);
    // Success is judged by whether the controller now presents this placeholder. If it does not,
    // presented_ stays false and presenting may be tried again.
    if (controller->presentedViewController() != shown.get()) {
        return failToPresent("The controller could not present the interstitial.");
    }
    presented_ = true;
    // Held weakly, so presentedController is empty once the placeholder is released.
    shown_ = shown;
    // The interstitial reports its dismissal when its placeholder goes from
    // the screen, whoever dismissed it.
    shown->setDismissHandler([weak] {
        auto self = weak.lock();
        if (self && self->delegate_) self->delegate_->interstitialDidDismiss(*self);
    });
}
