#pragma once
// Visual-effect views: a blur of what lies behind, with a content view for
// what goes on top. Whether the platform has the class is a capability
// (iOS 8 on, and switchable for tests), so that callers take their own
// fallback where it is missing. What is behind is blurred (the layer's
// backdrop blur), then washed in the style's colour (light, extra light or
// dark: the view's background). A change of effect inside an animation
// block animates.

#include <memory>
#include <optional>

#include "UIKit/UIView.h"

enum UIBlurEffectStyle : int {
    UIBlurEffectStyleExtraLight,
    UIBlurEffectStyleLight,
    UIBlurEffectStyleDark,
};

// A blur effect of a style; an effect view without one shows nothing.
class UIBlurEffect {
public:
    static UIBlurEffect effectWithStyle(UIBlurEffectStyle style) { return UIBlurEffect(style); }
    UIBlurEffectStyle style() const { return style_; }
    bool operator==(const UIBlurEffect&) const = default;

private:
    explicit UIBlurEffect(UIBlurEffectStyle style) : style_(style) {}
    UIBlurEffectStyle style_;
};

class UIVisualEffectView : public UIView {
public:
    explicit UIVisualEffectView(std::optional<UIBlurEffect> effect);

    // Whether the running system has visual-effect views (from iOS 8,
    // unless switched off).
    static bool isAvailable();
    // Tests switch it; nullopt goes back to the system's answer.
    static void setAvailableForTesting(std::optional<bool> available);

    const std::optional<UIBlurEffect>& effect() const { return effect_; }
    void setEffect(std::optional<UIBlurEffect> effect);
    UIView* contentView() const { return contentView_.get(); }

    void layoutSubviews() override;

private:
    static std::optional<UIColor> washColour(const std::optional<UIBlurEffect>& effect);
    void applyBlur();
    std::optional<UIBlurEffect> effect_;
    std::shared_ptr<UIView> contentView_;
};
