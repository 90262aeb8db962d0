#pragma once
// The ground the full-screen presenters lie on: a blur of what is behind
// with a brightness overlay above it. Where the system has visual-effect
// views (iOS 8 on) the blur is one of them and the overlay only shades it a
// little; elsewhere (and always in the iOS 4 build) there is no blur and the
// overlay alone, nearly opaque, hides what is behind.
//
// Blur styles are the platform's: 1 light, 2 dark. Brightness runs from -1
// to 1: white at that alpha above 0, black at its absolute value below,
// nothing at 0. The blur and brightness views are made once, on first
// read, and kept. Main thread only.

#include <memory>

#include "Product/SWBuildProfile.h"
#include "UIKit/UIVisualEffectView.h"

class SWVisualEffectView : public UIView {
public:
    // The designated form: a view of zero frame with the style.
    explicit SWVisualEffectView(long blurStyle);
    // The same for a given build (tests).
    SWVisualEffectView(long blurStyle, const SWBuildProfile& build);
    // Light (1), then the frame.
    explicit SWVisualEffectView(CGRect frame);
    // Light, zero frame.
    SWVisualEffectView();

    long blurEffectStyle() const { return blurStyle_; }
    // The visual-effect view, made on first read where the system has the
    // class (and the build may use it); nullptr elsewhere.
    UIVisualEffectView* blurView();
    bool isBlurred() { return blurView() != nullptr; }
    // The overlay: a plain view over the bounds, made on first read and
    // added as a subview.
    UIView* brightnessView();

    double brightness() const { return brightness_; }
    // Values outside -1..1 (and NaN) and the current value change nothing.
    void setBrightness(double brightness);
    bool isVisible() const { return visible_; }
    // Shows or hides the content. Where the blur can fade (iOS 9 on) it is
    // switched through its effect and the other subviews through alpha;
    // below, every subview goes through alpha.
    void setIsVisible(bool visible);

    void layoutSubviews() override;

private:
    std::optional<UIBlurEffect> effect() const;

    long blurStyle_;
    bool blurAllowed_;
    bool blurLooked_ = false;
    std::shared_ptr<UIVisualEffectView> blurView_;
    std::shared_ptr<UIView> brightnessView_;
    double brightness_ = 0;
    bool visible_ = false;
};
