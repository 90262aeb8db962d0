#pragma once
// The process-wide current colour scheme and the colours views read from it.
// Main thread only.

#include <memory>
#include <optional>

#include "View/Theming/SWColorScheme.h"

// The current scheme, read by views and screens that draw themselves.
namespace UIColorSWColorScheme {
// The default scheme until one is set (made on first read).
std::shared_ptr<SWColorScheme> SW_colorScheme();
void setSW_colorScheme(std::shared_ptr<SWColorScheme> scheme);

UIColor generalTintColor();
UIColor generalInactiveColor();
UIColor generalWarningColor();
UIColor generalErrorColor();
UIColor generalTextColor();
UIColor cleanupProgressFillColor();
UIColor cleanupProgressTrackColor();
UIColor cleanupProgressLabelColor();
UIColor cleanupProgressLabelShadowColor();
UIColor cleanupLabelColor();
UIColor cleanupLabelShadowColor();
UIColor tableBackgroundColor();
UIColor tableCellBackgroundColor();
std::optional<UIColor> tableCellSelectionColor();
UIColor tableIndexBackgroundColor();
NSInteger generalStatusBarStyle();
NSInteger cleanupStatusBarStyle();
}  // namespace UIColorSWColorScheme
