#pragma once
// The status bar: 20 points across the top of the interface, over every
// window below the status bar's level, showing the signal, the carrier, the
// Wi-Fi fan (on Wi-Fi only), the time and the battery (on the phones with the sensor
// housing 44 points, the time in the left ear and the signal, the Wi-Fi fan
// and the battery in the right one; from iOS 12 a tablet shows the time and
// the date at the left and the rest grouped at the right, nothing centred). From iOS 7 it has no ground of its
// own and draws its content dark or light in the style shown now
// (UIApplication::shownStatusBarStyle: the deciding view controller's, or
// the application's); below iOS 7 it is the older
// systems' opaque black bar with white content. Hidden while the
// application hides it, and from iOS 8 while a phone is in landscape. Screen renderers draw it (SWScreenRenderer).

#include <optional>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "UIKit/UIApplication.h"

namespace SWStatusBar {

inline constexpr CGFloat kHeight = 20;
// The bar's height on the running device (SWInterfaceMetrics).
CGFloat height();

// Whether the bar is drawn now.
bool isShown();
// Whether its content is drawn light (white) now: the light-content style
// (and the black styles) from iOS 7, always below.
bool drawsLightContent();
// Whether it has an opaque black ground (below iOS 7).
bool isOpaque();

// What it shows: the carrier's name, and the time as text (nullopt: the
// local time now, as "9:41 AM"). The carrier is the SIM card's provider
// (CoreTelephony, read once), "Carrier" for a card that names none; without
// a card (nullopt) the bar reads "No SIM" and shows no signal. A name set
// here stands in for the device's until reset (which reads the card again).
void setCarrierName(std::optional<std::string> name);
void resetCarrierName();
std::optional<std::string> carrierName();
inline constexpr const char* kNoSIMText = "No SIM";
// The Wi-Fi fan shows while the device reaches the network over Wi-Fi
// (SystemConfiguration's reachability, read once): not without a network,
// nor over the cellular one. A value set here stands in until reset
// (nullopt, which reads the device again).
void setShowsWiFi(std::optional<bool> shows);
bool showsWiFi();
void setFixedTimeText(std::optional<std::string> text);
std::string timeText();
// The date a tablet's bar shows beside the time from iOS 12 ("Tue Dec 15");
// nullopt: today's.
void setFixedDateText(std::optional<std::string> text);
std::string dateText();

// Draws the bar along the interface's top edge into the context, whose
// origin is the upright screen's top-left corner (in points). Nothing while
// it is hidden.
void draw(CGContext& context);
// Draws a bar of the width at the context's origin in the given look
// (light or dark content; the older opaque black bar), whatever the
// application's style: the gallery shows the styles side by side. The
// signal is five dots from iOS 7, four rising bars from iOS 11.
void drawBar(CGContext& context, CGFloat width, bool lightContent, bool olderLook);
// The 44-point bar of the phones with the sensor housing: the time centred
// in the left ear, the signal, Wi-Fi and battery in the right.
void drawHousingBar(CGContext& context, CGFloat width, bool lightContent);
// A tablet's bar from iOS 12: the time and then the date at the left; the
// signal, the carrier (or "No SIM"), the Wi-Fi fan and the battery grouped
// at the right.
void drawTabletBar(CGContext& context, CGFloat width, bool lightContent);
// Whether the running device draws the tablet's bar (a tablet on iOS 12 or
// later).
bool drawsTabletBar();

}  // namespace SWStatusBar
