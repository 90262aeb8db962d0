#include "View/Presenters/SWActivityHUD.h"

#include "UIKit/UIDevice.h"

namespace {

constexpr unsigned kCentredMask = UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                  UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin;

void centre(UIView& view, const UIView& in) {
    view.setCenter({CGRectGetMidX(in.bounds()), CGRectGetMidY(in.bounds())});
}

}  // namespace

SWActivityHUD::SWActivityHUD(bool lightStyle, UIWindow* window) : SWFullScreenPresenter(lightStyle, window) {
    setDismissDelay(0.75);
}

std::shared_ptr<SWActivityHUD> SWActivityHUD::hudWithGeneralStyle() {
    return std::make_shared<SWActivityHUD>(SW_colorScheme()->generalFullScreenPresenterStyle() ==
                                           SWFullScreenPresenterStyleLight);
}

std::shared_ptr<SWActivityHUD> SWActivityHUD::hudWithCleanupStyle() {
    return std::make_shared<SWActivityHUD>(SW_colorScheme()->cleanupFullScreenPresenterStyle() ==
                                           SWFullScreenPresenterStyleLight);
}

const std::shared_ptr<UIView>& SWActivityHUD::hud() {
    if (!hud_) {
        CGFloat side = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad ? 150 : 100;
        hud_ = std::make_shared<UIView>(CGRectMake(0, 0, side, side));
        hud_->layer()->setCornerRadius(side * 0.2);
        double alpha = lightStyle() ? 0.2 : (contentView()->isBlurred() ? 0.35 : 0.5);
        hud_->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(alpha));
        hud_->setAutoresizingMask(kCentredMask);
    }
    return hud_;
}

const std::shared_ptr<SWCircularActivityView>& SWActivityHUD::activityView() {
    if (!activityView_) {
        CGSize size = hud()->bounds().size;
        activityView_ = std::make_shared<SWCircularActivityView>(CGRectMake(0, 0, size.width * 0.6, size.height * 0.6));
        activityView_->setAutoresizingMask(kCentredMask);
        activityView_->setFillColor(UIColor::whiteColor().colorWithAlphaComponent(0.75));
        activityView_->setFillWidth(4);
        activityView_->setTrackColor(UIColor::clearColor());
        activityView_->setTrackWidth(4);
        activityView_->setAnimationSpeed(1.25);
    }
    return activityView_;
}

void SWActivityHUD::dismissWithSuccess(bool success) {
    success_ = success;
    dismiss();
}

void SWActivityHUD::willPresent() {
    SWFullScreenPresenter::willPresent();
    const auto& content = contentView();
    if (hud()->superview() != content.get()) content->addSubview(hud_);
    centre(*hud_, *content);
    if (activityView()->superview() != hud_.get()) hud_->addSubview(activityView_);
    centre(*activityView_, *hud_);
    activityView_->startSpinning();
}

void SWActivityHUD::willDismiss() {
    SWFullScreenPresenter::willDismiss();
    activityView()->stopSpinningWithSuccess(success_);
}
