#pragma once
// The container the ad banner sits in above the tab bar: nearly opaque
// black, as wide as the tab bar controller's view (it follows that view's
// width and bottom edge), holding the current network's ad view centred at
// the size its network gave it.

#include <memory>

#include "UIKit/UIView.h"

class SWAdBannerView : public UIView {
public:
    SWAdBannerView();

    // The ad view of the network that delivered the current banner.
    const std::shared_ptr<UIView>& banner() const { return banner_; }
    // Replaces the shown ad view; the same view again changes nothing.
    void setBanner(std::shared_ptr<UIView> banner);

    void layoutSubviews() override;

private:
    std::shared_ptr<UIView> banner_;
};
