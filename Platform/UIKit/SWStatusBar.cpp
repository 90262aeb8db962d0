/*
 * Draws the status bar into a cairo-backed graphics context, in one of three layouts: the housing
 * phone's ears, the tablet's bar from iOS 12, or the classic 20-point bar. It also reports whether
 * the bar is shown, its height and the colour of its content. The carrier name and the Wi-Fi state
 * each come from a function-local static override, else from a device reading cached in a second
 * static until it is reset. The time and date work the same way, with the clock used when no text
 * is set. Each drawing routine saves and restores the cairo state around its work and pushes the
 * context for text drawing, so callers can nest it inside their own drawing.
 */
#include "UIKit/SWStatusBar.h"

#include <cmath>
#include <ctime>
#include <numbers>

#include <netinet/in.h>

#include "CoreTelephony/CTTelephonyNetworkInfo.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"
#include "SystemConfiguration/SCNetworkReachability.h"

namespace {

// The carrier's name as set (the outer optional), else as the device's SIM
// card gives it, read once: a card is no file the bar reads at every frame.
std::optional<std::optional<std::string>>& carrierOverride() {
    // Function-local static, so one value serves the whole process. An empty outer optional means
    // no override is set. An engaged outer optional holding nullopt makes the bar read as having
    // no card.
    static std::optional<std::optional<std::string>> name;
    return name;
}

std::optional<std::optional<std::string>>& deviceCarrierSlot() {
    // Empty until the first read, and emptied again by resetCarrierName, so the card is queried at
    // most once between resets.
    static std::optional<std::optional<std::string>> name;
    return name;
}

// Fills the cache lazily. A missing provider is cached as nullopt (no card), and a provider
// without a carrier name is cached as "Carrier".
const std::optional<std::string>& deviceCarrierName() {
    auto& slot = deviceCarrierSlot();
    if (!slot) {
        auto provider = CTTelephonyNetworkInfo().subscriberCellularProvider();
        slot = provider ? std::optional<std::string>(provider->carrierName.value_or("Carrier")) : std::nullopt;
    }
    return *slot;
}

// Whether the fan shows as set (the outer optional), else whether the
// device reaches the network over Wi-Fi (reachable, not over the cellular
// network), read once like the carrier.
std::optional<bool>& wiFiOverride() {
    // An empty optional means no value is set, so the device reading is used.
    static std::optional<bool> shown;
    return shown;
}

// Emptied by setShowsWiFi, so the next read without an override queries reachability again.
std::optional<bool>& deviceWiFiSlot() {
    static std::optional<bool> shown;
    return shown;
}

bool deviceOnWiFi() {
    auto& slot = deviceWiFiSlot();
    if (!slot) {
        // The target is an IPv4 address with every field but the family left zero.
        sockaddr_in any{};
        any.sin_family = AF_INET;
        auto target = SCNetworkReachabilityCreateWithAddress(reinterpret_cast<const sockaddr*>(&any), sizeof any);
        SCNetworkReachabilityFlags flags = 0;
        // Any failure caches false: no target, or flags that could not be read. The fan then stays
        // hidden until setShowsWiFi clears the cache.
        slot = target && SCNetworkReachabilityGetFlags(target.get(), &flags) &&
               (flags & kSCNetworkReachabilityFlagsReachable) && !(flags & kSCNetworkReachabilityFlagsIsWWAN);
    }
    return *slot;
}

std::optional<std::string>& timeSlot() {
    static std::optional<std::string> text;
    return text;
}

std::optional<std::string>& dateSlot() {
    static std::optional<std::string> text;
    return text;
}

// Both version checks compare the running Foundation version number against the stored thresholds.
bool statusBarLooksModern() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0; }

bool drawsFourBars() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_11_0; }

// Four rising bars of the signal (iOS 11 on), standing on the baseline.
CGFloat drawFourBars(cairo_t* cr, CGFloat x, CGFloat baseline, CGFloat scale) {
    // At scale 1 the bars are 3 wide, step 4.5 apart, and rise 4, 6.5, 9 and 11.5 above the
    // baseline.
    const double width = 3 * scale, step = 4.5 * scale;
    for (int i = 0; i < 4; ++i) {
        const double h = (4 + 2.5 * i) * scale;
        const double left = x + i * step;
        cairo_new_sub_path(cr);
        // Cairo raises an end angle that is below the start angle by 2π, so this sweeps π to 2π.
        // With y pointing down, that is the rounded top of the bar.
        cairo_arc(cr, left + width / 2, baseline - h + width / 2, width / 2, std::numbers::pi, 0);
        cairo_line_to(cr, left + width, baseline);
        cairo_line_to(cr, left, baseline);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    // Returns the right edge of the last bar: at scale 1 that is x + 16.5, the signalWidth used by
    // the tablet bar.
    return x + 3 * step + width;
}

// The signal: five dots from iOS 7 (all full), four bars from iOS 11, five
// rising bars below iOS 7.
CGFloat drawSignal(cairo_t* cr, CGFloat x, bool modern) {
    // The +4 is the gap the caller's text starts after.
    if (modern && drawsFourBars()) return drawFourBars(cr, x, 14.5, 1) + 4;
    if (modern) {
        const double d = 5.5;
        for (int i = 0; i < 5; ++i) {
            // Each dot is 5.5 across, centred at y 10, with a step of 6.5. Starting at x 6, the
            // five dots plus the 3-point gap end at 41.5.
            cairo_arc(cr, x + d / 2, 10, d / 2, 0, 2 * std::numbers::pi);
            cairo_fill(cr);
            x += d + 1;
        }
        return x + 3;
    }
    for (int i = 0; i < 5; ++i) {
        // Bars 3 to 11 high and 3 wide, with a step of 4, all standing on y 14.
        const double h = 3 + 2 * i;
        cairo_rectangle(cr, x, 14 - h, 3, h);
        cairo_fill(cr);
        x += 4;
    }
    return x + 3;
}

// The Wi-Fi fan: three arcs and a dot around a point below them.
CGFloat drawWiFi(cairo_t* cr, CGFloat x, CGFloat cy = 15) {
    const double cx = x + 7.5;
    // Negative angles point up with y down, so each arc is the quarter fan opening upward around
    // the point (cx, cy).
    const double a0 = -std::numbers::pi * 3 / 4, a1 = -std::numbers::pi / 4;
    cairo_set_line_width(cr, 1.6);
    // The three arcs are separate sub-paths, so a single stroke draws them without joining lines.
    for (double r : {4.0, 7.0, 10.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, a0, a1);
    }
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, 1.8, a0, a1);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The outer arc reaches about 7.07 either side of cx, so the fan is treated as 15 wide. The 4
    // added after it is the gap.
    return x + 15 + 4;
}

// The battery, full, ending at the right edge: a rounded outline with the
// terminal's nub, filled inside.
void drawBattery(cairo_t* cr, CGFloat right, CGFloat top = 5) {
    const double w = 22, h = 10.5, r = 2.5;
    // The body's left edge lies 2 left of its 22 width, so the nub (x+w+0.5 to x+w+2) ends exactly
    // at right.
    const double x = right - 2 - w;
    auto rounded = [&](double rx, double ry, double rw, double rh, double rr) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, rx + rw - rr, ry + rr, rr, -std::numbers::pi / 2, 0);
        cairo_arc(cr, rx + rw - rr, ry + rh - rr, rr, 0, std::numbers::pi / 2);
        cairo_arc(cr, rx + rr, ry + rh - rr, rr, std::numbers::pi / 2, std::numbers::pi);
        cairo_arc(cr, rx + rr, ry + rr, rr, std::numbers::pi, std::numbers::pi * 3 / 2);
        cairo_close_path(cr);
    };
    cairo_set_line_width(cr, 1);
    // The half-point inset puts the 1-wide stroke on whole pixels at scale 1.
    rounded(x + 0.5, top + 0.5, w - 1, h - 1, r);
    cairo_stroke(cr);
    rounded(x + 2, top + 2, w - 4, h - 4, 1);
    cairo_fill(cr);
    cairo_rectangle(cr, x + w + 0.5, top + 3.5, 1.5, h - 7);
    cairo_fill(cr);
}

}  // namespace

namespace SWStatusBar {

bool isShown() {
    // Shown only when the application does not hide the bar and the metrics do not hide it for the
    // current orientation.
    return !UIApplication::sharedApplication().isStatusBarHidden() && !SWInterfaceMetrics::hidesStatusBarForOrientation();
}

CGFloat height() { return SWInterfaceMetrics::statusBarHeight(); }

bool drawsLightContent() {
    // The opaque black bar below iOS 7 always carries white content.
    if (!statusBarLooksModern()) return true;
    UIStatusBarStyle style = UIApplication::sharedApplication().shownStatusBarStyle();
    return style == UIStatusBarStyleLightContent || style == UIStatusBarStyleBlackOpaque;
}

bool isOpaque() { return !statusBarLooksModern(); }

void setCarrierName(std::optional<std::string> name) { carrierOverride() = std::move(name); }
void resetCarrierName() {
    carrierOverride().reset();
    deviceCarrierSlot().reset();
}
// Any override set wins, even one holding nullopt; otherwise the cached device name is used.
std::optional<std::string> carrierName() { return carrierOverride() ? *carrierOverride() : deviceCarrierName(); }
void setShowsWiFi(std::optional<bool> shows) {
    wiFiOverride() = shows;
    // Clears the cache with every call, so passing nullopt re-reads the device rather than reusing
    // an older reading.
    deviceWiFiSlot().reset();
}
bool showsWiFi() { return wiFiOverride() ? *wiFiOverride() : deviceOnWiFi(); }
void setFixedTimeText(std::optional<std::string> text) { timeSlot() = std::move(text); }
void setFixedDateText(std::optional<std::string> text) { dateSlot() = std::move(text); }

std::string dateText() {
    if (dateSlot()) return *dateSlot();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[24];
    // The modulo keeps both indexes inside the tables. Day, month and a day number fit the 24-byte
    // buffer.
    std::snprintf(text, sizeof text, "%s %s %d", kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12], local.tm_mday);
    return text;
}

bool drawsTabletBar() {
    return !SWInterfaceMetrics::isPhone() && NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_12_0;
}

std::string timeText() {
    if (timeSlot()) return *timeSlot();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Hour 0 becomes 12 and 13 becomes 1: 00:05 gives "12:05 AM" and 13:07 gives "1:07 PM".
    int hour = local.tm_hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d %s", hour == 0 ? 12 : hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    return text;
}

void draw(CGContext& context) {
    if (!isShown()) return;
    const CGRect screen = UIScreen::mainScreen().bounds();
    cairo_t* cr = context.cairo();
    // The save and restore undo the rotation below, so the caller's transform is unchanged
    // afterwards.
    cairo_save(cr);
    // Below iOS 8 the screen stays upright and the interface turns in it:
    // the bar runs along the side that is the interface's top.
    CGFloat width = screen.size.width;
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_8_0) {
        switch (UIApplication::sharedApplication().statusBarOrientation()) {
            // Translate then rotate by π/2 maps (x, y) to (screen width − y, x), so the bar's x
            // runs down the right edge. Its width becomes the screen height, such as 480 on a
            // 320×480 screen.
            case UIInterfaceOrientationLandscapeRight:  // the interface's top is the screen's right edge
                cairo_translate(cr, screen.size.width, 0);
                cairo_rotate(cr, std::numbers::pi / 2);
                width = screen.size.height;
                break;
            case UIInterfaceOrientationLandscapeLeft:  // and here its left edge
                cairo_translate(cr, 0, screen.size.height);
                cairo_rotate(cr, -std::numbers::pi / 2);
                width = screen.size.height;
                break;
            case UIInterfaceOrientationPortraitUpsideDown:
                cairo_translate(cr, screen.size.width, screen.size.height);
                cairo_rotate(cr, std::numbers::pi);
                break;
            default: break;
        }
    }
    // A sensor housing takes precedence over the tablet layout, and the classic bar is the
    // fallback.
    if (SWInterfaceMetrics::hasSensorHousing())
        drawHousingBar(context, width, drawsLightContent());
    else if (drawsTabletBar())
        drawTabletBar(context, width, drawsLightContent());
    else
        drawBar(context, width, drawsLightContent(), !statusBarLooksModern());
    cairo_restore(cr);
}

void drawBar(CGContext& context, CGFloat width, bool lightContent, bool olderLook) {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    const bool modern = !olderLook;
    // Only the older look paints its own black ground; the modern look draws over whatever lies
    // beneath.
    if (!modern) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_rectangle(cr, 0, 0, width, kHeight);
        cairo_fill(cr);
    }
    // Text is white on the black ground of the older look, whatever the style passed in.
    const UIColor colour = lightContent || !modern ? UIColor::whiteColor() : UIColor::blackColor();
    cairo_set_source_rgba(cr, colour.red(), colour.green(), colour.blue(), 1);

    UIGraphicsPushContext(&context);
    NSStringDrawing::SWTextStyle side;
    side.font = modern ? UIFont::fontWithName("HelveticaNeue", 12) : UIFont::fontWithName("Helvetica-Bold", 13);
    side.numberOfLines = 1;
    NSStringDrawing::SWTextStyle middle = side;
    middle.font = modern ? UIFont::fontWithName("HelveticaNeue-Medium", 12) : UIFont::fontWithName("Helvetica-Bold", 14);
    // The carrier text is centred vertically on the side font's line height; the time uses its own
    // font's line height.
    const CGFloat lineHeight = side.font.lineHeight();

    CGFloat x = modern ? 6 : 5;
    // Without a SIM card the signal gives way to the words.
    const std::optional<std::string> carrier = carrierName();
    // drawSignal returns where the carrier text starts, gap included.
    if (carrier) x = drawSignal(cr, x, modern);
    const std::string name = carrier.value_or(kNoSIMText);
    CGSize size = NSStringDrawing::sizeOfText(name, 0, side);
    NSStringDrawing::drawText(name, CGRectMake(x, (kHeight - lineHeight) / 2, size.width, size.height), side, colour);
    x += size.width + 4;
    // The source is set again before the shapes, so the fan and battery take the bar's colour
    // rather than relying on whatever source the text drawing left.
    cairo_set_source_rgba(cr, colour.red(), colour.green(), colour.blue(), 1);
    if (showsWiFi()) drawWiFi(cr, x);

    const std::string time = timeText();
    CGSize timeSize = NSStringDrawing::sizeOfText(time, 0, middle);
    // The time is centred across the full width and rounded to whole points: width 320 with a
    // 50-wide time gives x 135.
    NSStringDrawing::drawText(time,
                              CGRectMake(std::round((width - timeSize.width) / 2), (kHeight - middle.font.lineHeight()) / 2,
                                         timeSize.width, timeSize.height),
                              middle, colour);
    cairo_set_source_rgba(cr, colour.red(), colour.green(), colour.blue(), 1);
    // The battery's nub ends 4 points inside the right edge.
    drawBattery(cr, width - 4);
    UIGraphicsPopContext();
    cairo_restore(cr);
}

void drawHousingBar(CGContext& context, CGFloat width, bool lightContent) {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    const UIColor colour = lightContent ? UIColor::whiteColor() : UIColor::blackColor();
    UIGraphicsPushContext(&context);
    // The ears either side of the housing, which takes the middle 209
    // points of a 375-point screen; the content stands on one line across
    // both, a little below the middle of the 44 points.
    const CGFloat housing = 209;
    // On a 375-point screen each ear is 83 points wide. A screen narrower than the housing gives 0
    // rather than a negative width.
    const CGFloat ear = std::max(0.0, (width - housing) / 2);
    const CGFloat middle = 23;
    NSStringDrawing::SWTextStyle style;
    style.font = UIFont::fontWithName("HelveticaNeue-Medium", 15);
    style.numberOfLines = 1;
    // The time without its half of the day, as these phones show it.
    std::string time = timeText();
    // The length check keeps a time such as " AM" from being cut to nothing: "9:41 AM" becomes
    // "9:41", but " AM" stays as it is.
    for (const char* half : {" AM", " PM"})
        if (time.size() > 3 && time.ends_with(half)) time.resize(time.size() - 3);
    CGSize timeSize = NSStringDrawing::sizeOfText(time, 0, style);
    NSStringDrawing::drawText(time,
                              CGRectMake(std::round((ear - timeSize.width) / 2 + 6), std::round(middle - style.font.lineHeight() / 2),
                                         timeSize.width, timeSize.height),
                              style, colour);
    cairo_set_source_rgba(cr, colour.red(), colour.green(), colour.blue(), 1);
    // From the right: the battery, the Wi-Fi fan, the signal (none without
    // a card), centred as a group in the right ear.
    const CGFloat batteryWidth = 24, wifiWidth = 15, signalWidth = 18, gap = 5;
    const bool signal = carrierName().has_value();
    const bool wiFi = showsWiFi();
    // With both the signal and Wi-Fi the group is 24 + 20 + 23 = 67 wide.
    const CGFloat group = batteryWidth + (wiFi ? gap + wifiWidth : 0) + (signal ? gap + signalWidth : 0);
    // For 375 points with a 67-wide group: 375 − 83 + round(8) − 6 = 294.
    CGFloat x = width - ear + std::round((ear - group) / 2) - 6;
    // At scale 1.1 the bars end near 312.15, and the gap puts the fan at about 317.15. The battery
    // then ends near 361.15, and its body starts exactly where x stands.
    if (signal) x = drawFourBars(cr, x, middle + 5.5, 1.1) + gap;
    if (wiFi) {
        drawWiFi(cr, x, middle + 5);
        x += wifiWidth + gap;
    }
    // The top 17.75 plus the 10.5 height puts the battery's bottom near the 28.5 baseline of the
    // bars.
    drawBattery(cr, x + batteryWidth, middle - 5.25);
    UIGraphicsPopContext();
    cairo_restore(cr);
}

void drawTabletBar(CGContext& context, CGFloat width, bool lightContent) {
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    const UIColor colour = lightContent ? UIColor::whiteColor() : UIColor::blackColor();
    UIGraphicsPushContext(&context);
    NSStringDrawing::SWTextStyle clock;
    clock.font = UIFont::fontWithName("HelveticaNeue-Medium", 12);
    clock.numberOfLines = 1;
    NSStringDrawing::SWTextStyle side = clock;
    side.font = UIFont::fontWithName("HelveticaNeue", 12);
    // Both fonts are 12 points, so one top line is used for all the text.
    const CGFloat top = std::round((kHeight - clock.font.lineHeight()) / 2);

    // The time, then the date a word's space further on.
    CGFloat x = 8;
    for (const std::string& text : {timeText(), dateText()}) {
        const CGSize size = NSStringDrawing::sizeOfText(text, 0, clock);
        NSStringDrawing::drawText(text, CGRectMake(x, top, size.width, size.height), clock, colour);
        // Rounding the width up keeps the date from starting inside the time's last partial point.
        x += std::ceil(size.width) + 6;
    }

    // From the right edge leftwards: the battery, the Wi-Fi fan, the
    // carrier and the signal before it (the words alone without a card).
    const CGFloat batteryRight = width - 4, batteryWidth = 24, fanWidth = 15, signalWidth = 16.5, gap = 5;
    cairo_set_source_rgba(cr, colour.red(), colour.green(), colour.blue(), 1);
    drawBattery(cr, batteryRight);
    // The battery spans width − 28 to width − 4, so the next item ends 5 points to its left: at
    // 735 on a 768-point bar.
    CGFloat right = batteryRight - batteryWidth - gap;
    if (showsWiFi()) {
        right -= fanWidth;
        drawWiFi(cr, right);
        right -= gap;
    }
    const std::optional<std::string> carrier = carrierName();
    const std::string name = carrier.value_or(kNoSIMText);
    const CGSize nameSize = NSStringDrawing::sizeOfText(name, 0, side);
    // The name is right-aligned against whatever lies to its right, the fan or the battery.
    right -= std::ceil(nameSize.width);
    NSStringDrawing::drawText(name, CGRectMake(right, top, nameSize.width, nameSize.height), side, colour);
    if (carrier) {
        cairo_set_source_rgba(cr, colour.red(), colour.green(), colour.blue(), 1);
        // The four bars span 16.5 at scale 1, so they end 4 points before the name's left edge.
        drawFourBars(cr, right - 4 - signalWidth, 14.5, 1);
    }
    UIGraphicsPopContext();
    cairo_restore(cr);
}

}  // namespace SWStatusBar
