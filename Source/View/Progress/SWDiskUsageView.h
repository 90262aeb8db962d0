#pragma once
// The storage panel of the clean screen: the application's icon, then one
// bar per partition (the root file system, and the data partition where the
// device has one) with "path : used / total" and the percentage used. The
// bar turns the almost-full colour from 80 % used and the full colour from
// 95 %. Figures come from the file system when refresh is called. Main
// thread only.

#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UIView.h"

class SWDiskUsageView : public UIView {
public:
    explicit SWDiskUsageView(CGRect frame = CGRectZero);

    // Reads every mount point again and asks for a layout.
    void refresh();
    // Shows one mount point's figures: the root's on the system bar, any
    // other's on the data bar.
    void refreshMountPoint(const std::string& mountPoint);

    // Bar colours below 80 %, from 80 % and from 95 % used; the platform's
    // blue, orange and red until set.
    UIColor progressTintColor() const;
    void setProgressTintColor(std::optional<UIColor> color) { progressTintColor_ = color; }
    UIColor almostFullTintColor() const;
    void setAlmostFullTintColor(std::optional<UIColor> color) { almostFullTintColor_ = color; }
    UIColor fullTintColor() const;
    void setFullTintColor(std::optional<UIColor> color) { fullTintColor_ = color; }
    // The data label's colour; setting it colours all four labels.
    UIColor textColor() const { return dataLabel_->textColor(); }
    void setTextColor(const UIColor& color);

    // Made on first read.
    const std::shared_ptr<UIImageView>& iconView();
    const std::shared_ptr<UILabel>& systemLabel() const { return systemLabel_; }
    const std::shared_ptr<UILabel>& systemPercentLabel() const { return systemPercentLabel_; }
    const std::shared_ptr<UIProgressView>& systemProgressView() const { return systemProgressView_; }
    const std::shared_ptr<UILabel>& dataLabel() const { return dataLabel_; }
    const std::shared_ptr<UILabel>& dataPercentLabel() const { return dataPercentLabel_; }
    const std::shared_ptr<UIProgressView>& dataProgressView() const { return dataProgressView_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<UIImageView> iconView_;
    std::shared_ptr<UILabel> systemLabel_, systemPercentLabel_, dataLabel_, dataPercentLabel_;
    std::shared_ptr<UIProgressView> systemProgressView_, dataProgressView_;
    std::optional<UIColor> progressTintColor_, almostFullTintColor_, fullTintColor_;
};
