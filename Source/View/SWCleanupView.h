#pragma once
// The cleanup runner's full-screen view: a background picture, a progress
// ring with its percentage (step mode) or a spinning ring in its place (file
// mode), a title under the ring, a footer that names the step in progress or
// counts the processed files, and a label that slides the footer's previous
// text away. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "View/Progress/SWCircularActivityView.h"
#include "View/Progress/SWCircularProgressView.h"

enum SWCleanupViewMode : unsigned long {
    SWCleanupViewModeStep = 0,
    SWCleanupViewModeFile = 1,
};

class SWCleanupView : public UIView {
public:
    explicit SWCleanupView(CGRect frame = CGRectZero);

    const std::shared_ptr<UIImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UILabel>& footerLabel() const { return footerLabel_; }
    const std::shared_ptr<UILabel>& animationLabel() const { return animationLabel_; }
    const std::shared_ptr<SWCircularProgressView>& progressView() const { return progressView_; }
    const std::shared_ptr<SWCircularActivityView>& activityView() const { return activityView_; }

    unsigned long mode() const { return mode_; }
    void setMode(unsigned long mode);

    const std::string& titleText() const { return titleLabel_->text(); }
    void setTitleText(const std::string& text);
    const std::string& footerText() const { return footerLabel_->text(); }
    void setFooterText(const std::string& text) { setFooterText(text, false); }
    // Animated, the old text slides right and fades while the new one fades
    // in; the same text again changes nothing.
    void setFooterText(const std::string& text, bool animated);

    float progress() const { return progressView_->progress(); }
    void setProgress(float progress) { setProgress(progress, false); }
    void setProgress(float progress, bool animated) { progressView_->setProgress(progress, animated); }

    // Colours, forwarded to the rings and the labels; read back from the
    // progress ring and the title label.
    std::optional<UIColor> progressFillColor() const { return progressView_->fillColor(); }
    void setProgressFillColor(std::optional<UIColor> color);
    std::optional<UIColor> progressTrackColor() const { return progressView_->trackColor(); }
    void setProgressTrackColor(std::optional<UIColor> color);
    UIColor progressLabelColor() const { return progressView_->label()->textColor(); }
    void setProgressLabelColor(const UIColor& color) { progressView_->label()->setTextColor(color); }
    std::optional<UIColor> progressLabelShadowColor() const { return progressView_->label()->shadowColor(); }
    void setProgressLabelShadowColor(std::optional<UIColor> color) { progressView_->label()->setShadowColor(color); }
    UIColor labelColor() const { return titleLabel_->textColor(); }
    void setLabelColor(const UIColor& color);
    std::optional<UIColor> labelShadowColor() const { return titleLabel_->shadowColor(); }
    void setLabelShadowColor(std::optional<UIColor> color);

    // Shows the spinner and starts it.
    void startAnimating();
    // Fills the ring and stops the spinner with a check mark; the handler
    // runs once both have been drawn to the end.
    void completeWithHandler(std::function<void()> handler);
    // Empties the spinner and the ring, without animation.
    void reset();

    // Lays every part out for the current bounds and mode.
    void refresh();
    void layoutSubviews() override;

    void updateProgressViewFrame();
    void updateTitleLabelFrame();
    void updateFooterLabelFrame();
    void updateActivityViewFrame();
    void styleActivityViewForCurrentMode();

    // The light and thin faces the view uses, as the running system has them.
    static UIFont lightFontOfSize(CGFloat size);
    static UIFont thinFontOfSize(CGFloat size);

private:
    std::shared_ptr<UILabel> makeLabel() const;
    // The label's frame for its text within the view's bounds, centred on
    // the point and rounded to whole points.
    void placeLabel(UILabel& label, CGPoint centre) const;

    std::shared_ptr<UIImageView> backgroundImageView_;
    std::shared_ptr<UILabel> titleLabel_, footerLabel_, animationLabel_;
    std::shared_ptr<SWCircularProgressView> progressView_;
    std::shared_ptr<SWCircularActivityView> activityView_;
    unsigned long mode_ = SWCleanupViewModeStep;
};
