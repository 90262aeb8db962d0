#include "Ads/SWAdBannerView.h"

#include "UIKit/UIColor.h"

SWAdBannerView::SWAdBannerView() {
    setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.9));
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

void SWAdBannerView::setBanner(std::shared_ptr<UIView> banner) {
    if (banner == banner_) return;
    if (banner_) banner_->removeFromSuperview();
    banner_ = std::move(banner);
    if (banner_) addSubview(banner_);
    setNeedsLayout();
}

void SWAdBannerView::layoutSubviews() {
    UIView::layoutSubviews();
    if (!banner_) return;
    CGRect area = bounds();
    banner_->setCenter(CGPointMake(area.size.width / 2, area.size.height / 2));
}
