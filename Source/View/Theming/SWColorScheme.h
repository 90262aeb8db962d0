#pragma once
// The colours and platform style values one theme gives the interface. A
// scheme built from a theme file that leaves keys out still answers every
// property: the defaulted colours fall back to the built-in look when unset
// (setting one to nothing brings the default back), the plain colours stay
// empty so that consumers keep the platform's own value. The style values
// change only through their apply calls, which take the theme's boolean keys.
//
// UIColor+SWColorScheme holds the process-wide current scheme that views
// and screens read. Main thread only.

#include <optional>

#include "Foundation/NSObjCRuntime.h"
#include "Product/SWBuildProfile.h"
#include "UIKit/UIColor.h"

// The platform's enumeration values the scheme stores.
enum : NSInteger {
    SWUserInterfaceStyleLight = 1,
    SWUserInterfaceStyleDark = 2,
    SWKeyboardAppearanceDefault = 0,
    SWKeyboardAppearanceDark = 1,
    SWKeyboardAppearanceLight = 2,
    SWBarStyleDefault = 0,
    SWBarStyleBlack = 1,
    SWStatusBarStyleDefault = 0,
    SWStatusBarStyleLightContent = 1,
    SWStatusBarStyleDarkContent = 3,
    SWScrollViewIndicatorStyleBlack = 1,
    SWScrollViewIndicatorStyleWhite = 2,
    SWFullScreenPresenterStyleDark = 0,
    SWFullScreenPresenterStyleLight = 1,
};

class SWColorScheme {
public:
    using Color = std::optional<UIColor>;

    // The non-colour defaults; the system version decides the full-screen
    // presenter's style now. The builds for systems before iOS 7 use the
    // platform's default status-bar style where this one uses dark content,
    // and the iOS 4 build keeps the default keyboard.
    SWColorScheme();
    explicit SWColorScheme(const SWBuildProfile& build);

    NSInteger generalUserInterfaceStyle() const { return generalUserInterfaceStyle_; }
    NSInteger generalKeyboardStyle() const { return generalKeyboardStyle_; }
    UIColor generalTintColor() const;
    UIColor generalInactiveColor() const;
    UIColor generalWarningColor() const;
    UIColor generalErrorColor() const;
    UIColor generalTextColor() const;
    bool barIsTranslucent() const { return barIsTranslucent_; }
    NSInteger barStyle() const { return barStyle_; }
    Color barTintColor() const { return barTintColor_; }
    Color barTextColor() const { return barTextColor_; }
    UIColor tableBackgroundColor() const;
    Color tableCellSeparatorColor() const { return tableCellSeparatorColor_; }
    UIColor tableCellBackgroundColor() const;
    Color tableCellSelectionColor() const { return tableCellSelectionColor_; }
    UIColor tableHeaderFooterLabelColor() const;
    UIColor tableHeaderFooterLabelShadowColor() const;
    UIColor tableIndexBackgroundColor() const;
    UIColor cleanupProgressFillColor() const;
    UIColor cleanupProgressTrackColor() const;
    UIColor cleanupProgressLabelColor() const;
    UIColor cleanupProgressLabelShadowColor() const;
    UIColor cleanupLabelColor() const;
    UIColor cleanupLabelShadowColor() const;
    UIColor textViewBackgroundColor() const;
    UIColor textViewTextColor() const;
    UIColor textViewPrimaryHighlightColor() const;
    UIColor textViewSecondaryHighlightColor() const;
    Color activityIndicatorColor() const { return activityIndicatorColor_; }
    // Nothing below iOS 7, where the track keeps the platform's look.
    Color progressViewTrackColor() const;
    NSInteger generalStatusBarStyle() const { return generalStatusBarStyle_; }
    NSInteger cleanupStatusBarStyle() const { return cleanupStatusBarStyle_; }
    NSInteger scrollViewIndicatorStyle() const { return scrollViewIndicatorStyle_; }
    NSInteger generalFullScreenPresenterStyle() const { return generalFullScreenPresenterStyle_; }
    NSInteger cleanupFullScreenPresenterStyle() const { return cleanupFullScreenPresenterStyle_; }

    void setGeneralTintColor(Color color) { generalTintColor_ = color; }
    void setGeneralInactiveColor(Color color) { generalInactiveColor_ = color; }
    void setGeneralWarningColor(Color color) { generalWarningColor_ = color; }
    void setGeneralErrorColor(Color color) { generalErrorColor_ = color; }
    void setGeneralTextColor(Color color) { generalTextColor_ = color; }
    void setBarIsTranslucent(bool translucent) { barIsTranslucent_ = translucent; }
    void setBarTintColor(Color color) { barTintColor_ = color; }
    void setBarTextColor(Color color) { barTextColor_ = color; }
    void setTableBackgroundColor(Color color) { tableBackgroundColor_ = color; }
    void setTableCellSeparatorColor(Color color) { tableCellSeparatorColor_ = color; }
    void setTableCellBackgroundColor(Color color) { tableCellBackgroundColor_ = color; }
    void setTableCellSelectionColor(Color color) { tableCellSelectionColor_ = color; }
    void setTableHeaderFooterLabelColor(Color color) { tableHeaderFooterLabelColor_ = color; }
    void setTableHeaderFooterLabelShadowColor(Color color) { tableHeaderFooterLabelShadowColor_ = color; }
    void setTableIndexBackgroundColor(Color color) { tableIndexBackgroundColor_ = color; }
    void setCleanupProgressFillColor(Color color) { cleanupProgressFillColor_ = color; }
    void setCleanupProgressTrackColor(Color color) { cleanupProgressTrackColor_ = color; }
    void setCleanupProgressLabelColor(Color color) { cleanupProgressLabelColor_ = color; }
    void setCleanupProgressLabelShadowColor(Color color) { cleanupProgressLabelShadowColor_ = color; }
    void setCleanupLabelColor(Color color) { cleanupLabelColor_ = color; }
    void setCleanupLabelShadowColor(Color color) { cleanupLabelShadowColor_ = color; }
    void setTextViewBackgroundColor(Color color) { textViewBackgroundColor_ = color; }
    void setTextViewTextColor(Color color) { textViewTextColor_ = color; }
    void setTextViewPrimaryHighlightColor(Color color) { textViewPrimaryHighlightColor_ = color; }
    void setTextViewSecondaryHighlightColor(Color color) { textViewSecondaryHighlightColor_ = color; }
    void setActivityIndicatorColor(Color color) { activityIndicatorColor_ = color; }
    void setProgressViewTrackColor(Color color) { progressViewTrackColor_ = color; }
    void setGeneralFullScreenPresenterStyle(NSInteger style) { generalFullScreenPresenterStyle_ = style; }
    void setCleanupFullScreenPresenterStyle(NSInteger style) { cleanupFullScreenPresenterStyle_ = style; }

    // The theme's flags: non-zero means light for the interface, keyboard
    // and bar, light content (for dark backgrounds) for the status bars and
    // white for the scroll indicators.
    void applyGeneralUserInterfaceStyle(NSInteger light);
    void applyGeneralKeyboardStyle(NSInteger light);
    void applyBarStyle(NSInteger light);
    void applyGeneralStatusBarStyle(NSInteger lightContent);
    void applyCleanupStatusBarStyle(NSInteger lightContent);
    void applyScrollViewIndicatorStyle(NSInteger white);

private:
    NSInteger darkContentStyle() const {
        return defaultStatusBarStyle_ ? SWStatusBarStyleDefault : SWStatusBarStyleDarkContent;
    }

    bool defaultStatusBarStyle_;
    bool defaultKeyboardOnly_;
    NSInteger generalUserInterfaceStyle_ = SWUserInterfaceStyleLight;
    NSInteger generalKeyboardStyle_ = SWKeyboardAppearanceDefault;
    Color generalTintColor_;
    Color generalInactiveColor_;
    Color generalWarningColor_;
    Color generalErrorColor_;
    Color generalTextColor_;
    bool barIsTranslucent_ = true;
    NSInteger barStyle_ = SWBarStyleDefault;
    Color barTintColor_;
    Color barTextColor_;
    Color tableBackgroundColor_;
    Color tableCellSeparatorColor_;
    Color tableCellBackgroundColor_;
    Color tableCellSelectionColor_;
    Color tableHeaderFooterLabelColor_;
    Color tableHeaderFooterLabelShadowColor_;
    Color tableIndexBackgroundColor_;
    Color cleanupProgressFillColor_;
    Color cleanupProgressTrackColor_;
    Color cleanupProgressLabelColor_;
    Color cleanupProgressLabelShadowColor_;
    Color cleanupLabelColor_;
    Color cleanupLabelShadowColor_;
    Color textViewBackgroundColor_;
    Color textViewTextColor_;
    Color textViewPrimaryHighlightColor_;
    Color textViewSecondaryHighlightColor_;
    Color activityIndicatorColor_;
    Color progressViewTrackColor_;
    NSInteger generalStatusBarStyle_;
    NSInteger cleanupStatusBarStyle_ = SWStatusBarStyleLightContent;
    NSInteger scrollViewIndicatorStyle_ = SWScrollViewIndicatorStyleBlack;
    NSInteger generalFullScreenPresenterStyle_;
    NSInteger cleanupFullScreenPresenterStyle_ = SWFullScreenPresenterStyleDark;
};
