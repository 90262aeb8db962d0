/*
 * Keeps one process-wide shared pointer to the current colour scheme and forwards every colour and
 * status-bar-style query to it. The pointer is built with a default scheme on its first use, and
 * setting a new scheme replaces it only when the new pointer is non-empty, so the accessors never
 * dereference an empty pointer. Each accessor looks up the current scheme on every call, so a
 * replacement is seen by all later reads.
 */
#include "View/Theming/UIColor+SWColorScheme.h"

namespace UIColorSWColorScheme {

namespace {

std::shared_ptr<SWColorScheme>& currentScheme() {
    // Made once, never destroyed, like every process-wide instance.
    static auto* scheme = new std::shared_ptr<SWColorScheme>(std::make_shared<SWColorScheme>());
    return *scheme;
}

}  // namespace

// Returns a copy of the shared pointer, so a caller keeps its scheme alive even if a later set
// replaces it.
std::shared_ptr<SWColorScheme> SW_colorScheme() { return currentScheme(); }

void setSW_colorScheme(std::shared_ptr<SWColorScheme> scheme) {
    // An empty scheme would leave every reader without colours: keep the one in place.
    if (scheme) {
        currentScheme() = std::move(scheme);
    }
}

// A colour read here is a value: a view that stored it keeps the old colour after the scheme
// changes.
UIColor generalTintColor() { return currentScheme()->generalTintColor(); }
UIColor generalInactiveColor() { return currentScheme()->generalInactiveColor(); }
UIColor generalWarningColor() { return currentScheme()->generalWarningColor(); }
UIColor generalErrorColor() { return currentScheme()->generalErrorColor(); }
UIColor generalTextColor() { return currentScheme()->generalTextColor(); }
UIColor cleanupProgressFillColor() { return currentScheme()->cleanupProgressFillColor(); }
UIColor cleanupProgressTrackColor() { return currentScheme()->cleanupProgressTrackColor(); }
UIColor cleanupProgressLabelColor() { return currentScheme()->cleanupProgressLabelColor(); }
UIColor cleanupProgressLabelShadowColor() { return currentScheme()->cleanupProgressLabelShadowColor(); }
UIColor cleanupLabelColor() { return currentScheme()->cleanupLabelColor(); }
UIColor cleanupLabelShadowColor() { return currentScheme()->cleanupLabelShadowColor(); }
UIColor tableBackgroundColor() { return currentScheme()->tableBackgroundColor(); }
UIColor tableCellBackgroundColor() { return currentScheme()->tableCellBackgroundColor(); }
// The scheme's optional is passed through unchanged, so an empty result reaches the caller as is.
std::optional<UIColor> tableCellSelectionColor() { return currentScheme()->tableCellSelectionColor(); }
UIColor tableIndexBackgroundColor() { return currentScheme()->tableIndexBackgroundColor(); }
NSInteger generalStatusBarStyle() { return currentScheme()->generalStatusBarStyle(); }
NSInteger cleanupStatusBarStyle() { return currentScheme()->cleanupStatusBarStyle(); }

}  // namespace UIColorSWColorScheme
