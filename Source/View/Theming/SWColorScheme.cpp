#include "View/Theming/SWColorScheme.h"

#include "Foundation/NSFoundationVersion.h"

namespace {

bool flatDesign() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0; }

UIColor rgb(int red, int green, int blue) { return UIColor(red / 255.0, green / 255.0, blue / 255.0, 1); }

// The platform's named colours the defaults use.
UIColor grayColor() { return UIColor(0.5, 1); }
UIColor orangeColor() { return UIColor(1, 0.5, 0, 1); }
UIColor redColor() { return UIColor(1, 0, 0, 1); }
UIColor darkTextColor() { return UIColor(0, 1); }

}  // namespace

SWColorScheme::SWColorScheme() : SWColorScheme(SWCurrentBuildProfile()) {}

SWColorScheme::SWColorScheme(const SWBuildProfile& build)
    : defaultStatusBarStyle_(build.endsBefore(kSWFoundationVersion_iOS_8_0)),
      defaultKeyboardOnly_(build.endsBefore(kSWFoundationVersion_iOS_6_0)),
      generalStatusBarStyle_(defaultStatusBarStyle_ ? SWStatusBarStyleDefault : SWStatusBarStyleDarkContent),
      generalFullScreenPresenterStyle_(flatDesign() ? SWFullScreenPresenterStyleLight : SWFullScreenPresenterStyleDark) {}

UIColor SWColorScheme::generalTintColor() const {
    if (generalTintColor_) {
        return *generalTintColor_;
    }
    return flatDesign() ? UIColor(0, 122 / 255.0, 1, 1) : rgb(0, 127, 234);
}

UIColor SWColorScheme::generalInactiveColor() const { return generalInactiveColor_.value_or(grayColor()); }
UIColor SWColorScheme::generalWarningColor() const { return generalWarningColor_.value_or(orangeColor()); }
UIColor SWColorScheme::generalErrorColor() const { return generalErrorColor_.value_or(redColor()); }
UIColor SWColorScheme::generalTextColor() const { return generalTextColor_.value_or(darkTextColor()); }
UIColor SWColorScheme::tableBackgroundColor() const { return tableBackgroundColor_.value_or(rgb(243, 243, 248)); }
UIColor SWColorScheme::tableCellBackgroundColor() const {
    return tableCellBackgroundColor_.value_or(rgb(250, 250, 255));
}
UIColor SWColorScheme::tableHeaderFooterLabelColor() const {
    return tableHeaderFooterLabelColor_.value_or(rgb(76, 86, 108));
}
UIColor SWColorScheme::tableHeaderFooterLabelShadowColor() const {
    return tableHeaderFooterLabelShadowColor_.value_or(UIColor::whiteColor());
}
UIColor SWColorScheme::tableIndexBackgroundColor() const {
    return tableIndexBackgroundColor_.value_or(UIColor(1, 0.7));
}
UIColor SWColorScheme::cleanupProgressFillColor() const {
    return cleanupProgressFillColor_.value_or(rgb(36, 205, 254));
}
UIColor SWColorScheme::cleanupProgressTrackColor() const {
    return cleanupProgressTrackColor_.value_or(UIColor(0, 0.3));
}
UIColor SWColorScheme::cleanupProgressLabelColor() const {
    return cleanupProgressLabelColor_.value_or(UIColor::whiteColor());
}
UIColor SWColorScheme::cleanupProgressLabelShadowColor() const {
    return cleanupProgressLabelShadowColor_.value_or(UIColor::clearColor());
}
UIColor SWColorScheme::cleanupLabelColor() const { return cleanupLabelColor_.value_or(UIColor::whiteColor()); }
UIColor SWColorScheme::cleanupLabelShadowColor() const {
    return cleanupLabelShadowColor_.value_or(UIColor::blackColor());
}
UIColor SWColorScheme::textViewBackgroundColor() const {
    return textViewBackgroundColor_.value_or(UIColor::whiteColor());
}
UIColor SWColorScheme::textViewTextColor() const { return textViewTextColor_.value_or(UIColor::blackColor()); }
UIColor SWColorScheme::textViewPrimaryHighlightColor() const {
    return textViewPrimaryHighlightColor_.value_or(rgb(150, 200, 255));
}
UIColor SWColorScheme::textViewSecondaryHighlightColor() const {
    return textViewSecondaryHighlightColor_.value_or(rgb(215, 240, 255));
}

SWColorScheme::Color SWColorScheme::progressViewTrackColor() const {
    if (progressViewTrackColor_) {
        return progressViewTrackColor_;
    }
    return flatDesign() ? Color(UIColor(0, 0.2)) : std::nullopt;
}

void SWColorScheme::applyGeneralUserInterfaceStyle(NSInteger light) {
    generalUserInterfaceStyle_ = light ? SWUserInterfaceStyleLight : SWUserInterfaceStyleDark;
}

void SWColorScheme::applyGeneralKeyboardStyle(NSInteger light) {
    if (defaultKeyboardOnly_) {
        generalKeyboardStyle_ = SWKeyboardAppearanceDefault;
        return;
    }
    generalKeyboardStyle_ = light ? SWKeyboardAppearanceLight : SWKeyboardAppearanceDark;
}

void SWColorScheme::applyBarStyle(NSInteger light) { barStyle_ = light ? SWBarStyleDefault : SWBarStyleBlack; }

void SWColorScheme::applyGeneralStatusBarStyle(NSInteger lightContent) {
    generalStatusBarStyle_ = lightContent ? SWStatusBarStyleLightContent : darkContentStyle();
}

void SWColorScheme::applyCleanupStatusBarStyle(NSInteger lightContent) {
    cleanupStatusBarStyle_ = lightContent ? SWStatusBarStyleLightContent : darkContentStyle();
}

void SWColorScheme::applyScrollViewIndicatorStyle(NSInteger white) {
    scrollViewIndicatorStyle_ = white ? SWScrollViewIndicatorStyleWhite : SWScrollViewIndicatorStyleBlack;
}
