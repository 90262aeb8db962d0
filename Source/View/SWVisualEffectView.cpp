#include "View/SWVisualEffectView.h"

#include "Foundation/NSFoundationVersion.h"

namespace {

constexpr long kDarkStyle = UIBlurEffectStyleDark;
// The starting brightness: a little shade over a blur, a nearly opaque
// overlay where the overlay is all there is.
constexpr double kBlurredDarkBrightness = -0.3;
constexpr double kBlurredLightBrightness = 0;
constexpr double kPlainDarkBrightness = -0.65;
constexpr double kPlainLightBrightness = 0.8;

}  // namespace

SWVisualEffectView::SWVisualEffectView(long blurStyle) : SWVisualEffectView(blurStyle, SWCurrentBuildProfile()) {}

SWVisualEffectView::SWVisualEffectView(long blurStyle, const SWBuildProfile& build)
    : UIView(CGRectZero), blurStyle_(blurStyle), blurAllowed_(!build.endsBefore(kSWFoundationVersion_iOS_6_0)) {
    setOpaque(false);
    visible_ = true;
    blurView();
    brightnessView();
    bool dark = blurStyle_ == kDarkStyle;
    if (isBlurred()) setBrightness(dark ? kBlurredDarkBrightness : kBlurredLightBrightness);
    else setBrightness(dark ? kPlainDarkBrightness : kPlainLightBrightness);
}

SWVisualEffectView::SWVisualEffectView(CGRect frame) : SWVisualEffectView(UIBlurEffectStyleLight) { setFrame(frame); }

SWVisualEffectView::SWVisualEffectView() : SWVisualEffectView(CGRectZero) {}

std::optional<UIBlurEffect> SWVisualEffectView::effect() const {
    // Styles the platform does not know blur as the light one.
    bool known = blurStyle_ >= UIBlurEffectStyleExtraLight && blurStyle_ <= UIBlurEffectStyleDark;
    return UIBlurEffect::effectWithStyle(known ? static_cast<UIBlurEffectStyle>(blurStyle_) : UIBlurEffectStyleLight);
}

UIVisualEffectView* SWVisualEffectView::blurView() {
    if (!blurLooked_) {
        blurLooked_ = true;
        if (blurAllowed_ && UIVisualEffectView::isAvailable()) {
            blurView_ = std::make_shared<UIVisualEffectView>(effect());
            blurView_->setFrame(bounds());
            blurView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            addSubview(blurView_);
        }
    }
    return blurView_.get();
}

UIView* SWVisualEffectView::brightnessView() {
    if (!brightnessView_) {
        brightnessView_ = std::make_shared<UIView>(bounds());
        brightnessView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        brightnessView_->setBackgroundColor(UIColor::clearColor());
        addSubview(brightnessView_);
    }
    return brightnessView_.get();
}

void SWVisualEffectView::setBrightness(double brightness) {
    if (!(brightness >= -1 && brightness <= 1) || brightness == brightness_) return;
    brightness_ = brightness;
    UIColor colour = brightness > 0   ? UIColor(1, brightness)
                     : brightness < 0 ? UIColor(0, -brightness)
                                      : UIColor::clearColor();
    brightnessView()->setBackgroundColor(colour);
}

void SWVisualEffectView::setIsVisible(bool visible) {
    visible_ = visible;
    CGFloat alpha = visible ? 1 : 0;
    // From iOS 9 the blur fades through its effect; below, only alpha can
    // hide it.
    bool effectFades = blurView_ && NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_9_0;
    for (const auto& view : std::vector<std::shared_ptr<UIView>>(subviews())) {
        if (effectFades && view == blurView_) continue;
        view->setAlpha(alpha);
    }
    if (effectFades) blurView_->setEffect(visible ? effect() : std::nullopt);
}

void SWVisualEffectView::layoutSubviews() {
    CGRect b = bounds();
    for (UIView* view : {static_cast<UIView*>(blurView_.get()), brightnessView_.get()}) {
        if (!view) continue;
        view->setBounds(CGRectMake(0, 0, b.size.width, b.size.height));
        view->setCenter({CGRectGetMidX(b), CGRectGetMidY(b)});
    }
}
