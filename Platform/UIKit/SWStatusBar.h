#pragma once
// The status bar: 20 points across the top of the interface, over every
// window below the status bar's level, showing the signal, the carrier, the
// Wi-Fi fan, the time and the battery. From iOS 7 it has no ground of its
// own and draws its content dark or light in the style shown now
// (UIApplication::shownStatusBarStyle: the deciding view controller's, or
// the application's); below iOS 7 it is the older
// systems' opaque black bar with white content. Hidden while the
// application hides it. Screen renderers draw it (SWScreenRenderer).

#include <optional>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIApplication.h"

namespace SWStatusBar {

inline constexpr CGFloat kHeight = 20;

// Whether the bar is drawn now.
bool isShown();
// Whether its content is drawn light (white) now: the light-content style
// (and the black styles) from iOS 7, always below.
bool drawsLightContent();
// Whether it has an opaque black ground (below iOS 7).
bool isOpaque();

// What it shows: the carrier's name (nullopt: none, no signal dots either),
// and the time as text (nullopt: the local time now, as "9:41 AM").
void setCarrierName(std::optional<std::string> name);
const std::optional<std::string>& carrierName();
void setFixedTimeText(std::optional<std::string> text);
std::string timeText();

// Draws the bar along the interface's top edge into the context, whose
// origin is the upright screen's top-left corner (in points). Nothing while
// it is hidden.
void draw(CGContext& context);
// Draws a bar of the width at the context's origin in the given look
// (light or dark content; the older opaque black bar), whatever the
// application's style: the gallery shows the styles side by side.
void drawBar(CGContext& context, CGFloat width, bool lightContent, bool olderLook);

}  // namespace SWStatusBar
