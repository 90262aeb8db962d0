#pragma once
// Progress bars: a track of 2 points with the done part in the progress
// tint. Below iOS 7 the older bar: a capsule 9 points high, its track
// sunken grey, the done part a glossy blue capsule. Animated changes move
// over 0.25 s on the clock.

#include <optional>

#include "UIKit/UIView.h"

enum UIProgressViewStyle : int {
    UIProgressViewStyleDefault,
    UIProgressViewStyleBar,
};

class UIProgressView : public UIView {
public:
    explicit UIProgressView(CGRect frame = CGRectZero);
    explicit UIProgressView(UIProgressViewStyle style);

    UIProgressViewStyle progressViewStyle() const { return style_; }
    float progress() const { return progress_; }
    // Clamped to 0..1.
    void setProgress(float progress) { setProgress(progress, false); }
    void setProgress(float progress, bool animated);
    // Nil: the tint colour, and a light grey track.
    const std::optional<UIColor>& progressTintColor() const { return progressTintColor_; }
    void setProgressTintColor(std::optional<UIColor> color);
    const std::optional<UIColor>& trackTintColor() const { return trackTintColor_; }
    void setTrackTintColor(std::optional<UIColor> color);

    // The height every bar has on the running system.
    static CGFloat barHeight();
    CGSize sizeThatFits(CGSize size) const override { return {size.width > 0 ? size.width : 150, barHeight()}; }
    void setFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    void tintColorDidChange() override;

private:
    void refresh();
    UIProgressViewStyle style_ = UIProgressViewStyleDefault;
    float progress_ = 0;
    std::optional<UIColor> progressTintColor_;
    std::optional<UIColor> trackTintColor_;
    std::shared_ptr<UIView> bar_;
};
