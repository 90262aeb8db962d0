#include "View/SWCleanupView.h"

#include <algorithm>
#include <cmath>

#include "Categories/UIScreen+Additions.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "QuartzCore/CATransaction.h"
#include "UIKit/UIScreen.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

// How far the footer's old text travels while it fades.
CGFloat slideDistance() { return UIScreenAdditions::isiPadDisplay() ? 170 : 130; }

}  // namespace

UIFont SWCleanupView::lightFontOfSize(CGFloat size) {
    double version = NSFoundationVersionNumber();
    if (version >= kSWFoundationVersion_iOS_9_0) return UIFont::systemFontOfSize(size, UIFontWeightLight);
    if (version >= kSWFoundationVersion_iOS_5_0) return UIFont::fontWithName("HelveticaNeue-Light", size);
    return UIFont::systemFontOfSize(size);
}

UIFont SWCleanupView::thinFontOfSize(CGFloat size) {
    double version = NSFoundationVersionNumber();
    if (version >= kSWFoundationVersion_iOS_9_0) return UIFont::systemFontOfSize(size, UIFontWeightThin);
    if (version >= kSWFoundationVersion_iOS_7_0) return UIFont::fontWithName("HelveticaNeue-Thin", size);
    return lightFontOfSize(size);
}

SWCleanupView::SWCleanupView(CGRect frame) : UIView(frame) {
    // Read from the bundle's file each time the view is made: the picture is
    // large and shown only while a run is on screen, so it is not kept in
    // the named-image cache.
    std::shared_ptr<UIImage> background;
    if (auto path = NSBundle::mainBundle().pathForResource("CleanupBackground", "png"))
        background = UIImage::imageWithContentsOfFile(*path);
    backgroundImageView_ = std::make_shared<UIImageView>(background);
    backgroundImageView_->setContentMode(UIViewContentModeScaleToFill);

    bool pad = UIScreenAdditions::isiPadDisplay();
    titleLabel_ = makeLabel();
    titleLabel_->setFont(lightFontOfSize(pad ? 32 : 22));
    footerLabel_ = makeLabel();
    animationLabel_ = makeLabel();
    animationLabel_->setAlpha(0);

    CGRect screen = UIScreen::mainScreen().bounds();
    CGFloat track = std::round(std::min(screen.size.width, screen.size.height) * 0.03125);
    progressView_ = std::make_shared<SWCircularProgressView>();
    progressView_->setTrackWidth(track);
    progressView_->setFillWidth(track - 2);
    progressView_->label()->setFont(thinFontOfSize(1));
    progressView_->label()->setShadowColor(std::nullopt);
    progressView_->setAnimationSpeed(1.5);

    activityView_ = std::make_shared<SWCircularActivityView>();
    activityView_->setAnimationSpeed(1.5);

    addSubview(backgroundImageView_);
    addSubview(titleLabel_);
    addSubview(footerLabel_);
    addSubview(animationLabel_);
    addSubview(progressView_);
    addSubview(activityView_);

    setProgressFillColor(UIColorSWColorScheme::cleanupProgressFillColor());
    setProgressTrackColor(UIColorSWColorScheme::cleanupProgressTrackColor());
    setProgressLabelColor(UIColorSWColorScheme::cleanupProgressLabelColor());
    setProgressLabelShadowColor(UIColorSWColorScheme::cleanupProgressLabelShadowColor());
    setLabelColor(UIColorSWColorScheme::cleanupLabelColor());
    setLabelShadowColor(UIColorSWColorScheme::cleanupLabelShadowColor());

    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setClipsToBounds(true);
}

std::shared_ptr<UILabel> SWCleanupView::makeLabel() const {
    auto label = std::make_shared<UILabel>();
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setShadowOffset(CGSizeMake(1, 1));
    label->setContentMode(UIViewContentModeCenter);
    label->setFont(lightFontOfSize(UIScreenAdditions::isiPadDisplay() ? 22 : 17));
    label->setNumberOfLines(2);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    return label;
}

void SWCleanupView::setProgressFillColor(std::optional<UIColor> color) {
    progressView_->setFillColor(color);
    activityView_->setFillColor(color);
}

void SWCleanupView::setProgressTrackColor(std::optional<UIColor> color) {
    progressView_->setTrackColor(color);
    activityView_->setTrackColor(color);
}

void SWCleanupView::setLabelColor(const UIColor& color) {
    for (const auto* label : {&titleLabel_, &footerLabel_, &animationLabel_}) (*label)->setTextColor(color);
}

void SWCleanupView::setLabelShadowColor(std::optional<UIColor> color) {
    for (const auto* label : {&titleLabel_, &footerLabel_, &animationLabel_}) (*label)->setShadowColor(color);
}

void SWCleanupView::setMode(unsigned long mode) {
    mode_ = mode;
    if (mode == SWCleanupViewModeStep || mode == SWCleanupViewModeFile) {
        bool stepMode = mode == SWCleanupViewModeStep;
        progressView_->setHidden(!stepMode);
        animationLabel_->setHidden(!stepMode);
    }
    activityView_->setHidden(false);
    styleActivityViewForCurrentMode();
    refresh();
}

void SWCleanupView::setTitleText(const std::string& text) {
    titleLabel_->setText(text);
    setNeedsLayout();
}

void SWCleanupView::setFooterText(const std::string& text, bool animated) {
    if (footerLabel_->text() == text) return;
    if (!animated) {
        footerLabel_->setText(text);
        updateFooterLabelFrame();
        updateActivityViewFrame();
        return;
    }
    animationLabel_->setText(footerLabel_->text());
    animationLabel_->setFrame(footerLabel_->frame());
    animationLabel_->setAlpha(1);
    footerLabel_->setAlpha(0);
    const CGFloat spinnerBefore = activityView_->frame().origin.x;
    footerLabel_->setText(text);
    updateFooterLabelFrame();
    // The spinner does not jump onto the old text: beside a longer new text
    // (further left) it stands at once; beside a shorter one it travels
    // right with the names while the old text slides further away.
    updateActivityViewFrame();
    const bool spinnerFollows = activityView_->frame().origin.x > spinnerBefore && mode_ == SWCleanupViewModeStep;
    if (spinnerFollows) {
        const CGRect frame = activityView_->frame();
        activityView_->setFrame(CGRectOffset(frame, spinnerBefore - frame.origin.x, 0));
    }
    std::weak_ptr<UIView> weakSelf = weakView();
    CGFloat distance = slideDistance();
    UIView::animateWithDuration(
        0.3,
        [this, distance, spinnerFollows] {
            if (spinnerFollows) updateActivityViewFrame();
            footerLabel_->setAlpha(1);
            CGPoint centre = animationLabel_->center();
            animationLabel_->setCenter(CGPointMake(centre.x + distance, centre.y));
            animationLabel_->setAlpha(0);
        },
        [weakSelf, this](bool) {
            if (weakSelf.expired()) return;
            animationLabel_->setFrame(footerLabel_->frame());
        });
}

void SWCleanupView::startAnimating() {
    activityView_->setHidden(false);
    activityView_->startSpinning();
}

void SWCleanupView::completeWithHandler(std::function<void()> handler) {
    CATransaction::begin();
    CATransaction::setCompletionBlock(std::move(handler));
    setProgress(1.0f, true);
    activityView_->stopSpinningWithSuccess(true);
    CATransaction::commit();
    if (mode_ == SWCleanupViewModeStep) activityView_->setHidden(true);
}

void SWCleanupView::reset() {
    activityView_->reset();
    setProgress(0.0f, false);
}

void SWCleanupView::layoutSubviews() {
    UIView::layoutSubviews();
    refresh();
}

void SWCleanupView::refresh() {
    backgroundImageView_->setFrame(bounds());
    updateProgressViewFrame();
    updateTitleLabelFrame();
    updateFooterLabelFrame();
    updateActivityViewFrame();
}

void SWCleanupView::updateProgressViewFrame() {
    CGFloat w = bounds().size.width, h = bounds().size.height;
    CGFloat side = std::min(w, h) * 0.55;
    progressView_->setFrame(CGRectMake((w - side) * 0.5, (h - side) * 0.4, side, side));
}

void SWCleanupView::placeLabel(UILabel& label, CGPoint centre) const {
    // The text's own size: one line as wide as it needs, or wrapped at the
    // view's width when it is wider (so the footer's spinner sits right
    // beside a short text).
    CGSize fit = label.sizeThatFits(CGSizeZero);
    if (fit.width > bounds().size.width) fit = label.textRectForBounds(bounds(), 0).size;
    label.setFrame(CGRectMake(0, 0, fit.width, fit.height));
    label.setCenter(centre);
    label.setFrame(CGRectIntegral(label.frame()));
}

void SWCleanupView::updateTitleLabelFrame() {
    CGFloat w = bounds().size.width, h = bounds().size.height;
    CGFloat ringBottom = CGRectGetMaxY(progressView_->frame());
    placeLabel(*titleLabel_, CGPointMake(w * 0.5, ringBottom + (h - ringBottom) * 0.25));
}

void SWCleanupView::updateFooterLabelFrame() {
    CGFloat h = bounds().size.height;
    CGFloat ringBottom = CGRectGetMaxY(progressView_->frame());
    placeLabel(*footerLabel_, CGPointMake(titleLabel_->center().x, ringBottom + (h - ringBottom) * 2.0 / 3.0));
}

void SWCleanupView::updateActivityViewFrame() {
    if (mode_ == SWCleanupViewModeFile) {
        activityView_->setFrame(progressView_->frame());
        return;
    }
    // Step mode: a small spinner left of the footer's text, as tall as one
    // footer line.
    CGFloat side = footerLabel_->textRectForBounds(bounds(), 0).size.height;
    CGRect footer = footerLabel_->frame();
    activityView_->setFrame(CGRectMake(footer.origin.x - 1.5 * side, footer.origin.y + (footer.size.height - side) * 0.5,
                                       side, side));
}

void SWCleanupView::styleActivityViewForCurrentMode() {
    if (mode_ == SWCleanupViewModeFile) {
        activityView_->setTrackWidth(progressView_->trackWidth());
        activityView_->setFillWidth(progressView_->fillWidth());
        activityView_->setAnimationSpeed(1.0);
    } else {
        activityView_->setTrackWidth(3);
        activityView_->setFillWidth(3);
        activityView_->setAnimationSpeed(progressView_->animationSpeed());
    }
}
