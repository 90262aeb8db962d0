// The gallery's pages of the status bar's content by system (the signal's
// dots and bars, a device without a SIM card, the bar beside the sensor
// housing, a tablet's from iOS 12) and of the keyboard's states (shift, caps lock and the callout of
// a held key, in the flat and the older look).
#include <string>
#include <vector>

#include "CoreGraphics/CGContext.h"
#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSFoundationVersion.h"
#include "GalleryPages.h"
#include "UIKit/SWKeyboardHost.h"
#include "UIKit/SWStatusBar.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"

namespace {

// Page width in points; each status bar spans it in full, and each caption is inset 16 points on
// both sides.
constexpr CGFloat kWidth = 375;

// Chooses which SWStatusBar drawing call StatusBarContentSample makes: Plain uses drawBar, Housing
// uses drawHousingBar and Tablet uses drawTabletBar.
enum class BarKind { Plain, Housing, Tablet };

// One status bar as a system draws it: its version and carrier are in force
// while it draws, and put back after.
class StatusBarContentSample : public UIView {
public:
    StatusBarContentSample(CGRect frame, double version, std::optional<std::string> carrier, BarKind kind, bool light)
        : UIView(frame), version_(version), carrier_(std::move(carrier)), kind_(kind), light_(light) {
        // Light content is drawn over dark blue so that it shows, and dark content is drawn over
        // near-white.
        setBackgroundColor(light ? UIColor(0.1, 0.3, 0.6, 1) : UIColor(0.97, 1));
    }
    void drawRect(CGRect) override {
        CGContextRef context = UIGraphicsGetCurrentContext();
        // Without a context nothing is drawn, and the version number and carrier name are not
        // touched.
        if (!context) return;
        // The process-wide version number is saved here so that it can be restored after drawing.
        const double version = NSFoundationVersionNumber();
        SWSetFoundationVersionNumberForTesting(version_);
        // An empty carrier is how the no SIM card samples are drawn.
        SWStatusBar::setCarrierName(carrier_);
        // For Plain bars the older look is chosen by the version alone: the iOS 6 sample passes
        // true, and the iOS 8 and iOS 11 samples pass false.
        if (kind_ == BarKind::Housing)
            SWStatusBar::drawHousingBar(*context, bounds().size.width, light_);
        else if (kind_ == BarKind::Tablet)
            SWStatusBar::drawTabletBar(*context, bounds().size.width, light_);
        else
            SWStatusBar::drawBar(*context, bounds().size.width, light_, version_ < kSWFoundationVersion_iOS_7_0);
        // The carrier is reset to the fixed name Carrier, not to whatever name was set before this
        // draw.
        SWStatusBar::setCarrierName("Carrier");
        SWSetFoundationVersionNumberForTesting(version);
    }

private:
    double version_;
    std::optional<std::string> carrier_;
    BarKind kind_;
    bool light_;
};

// This caption is 20 high and as wide as the page, unlike the 150 wide caption in
// GalleryPages.cpp, because it sits above its bar and not beside it.
void caption(UIView& page, CGFloat y, const std::string& text) {
    auto label = std::make_shared<UILabel>(CGRectMake(16, y, kWidth - 32, 20));
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextColor(UIColor(0.43, 1));
    page.addSubview(label);
}

std::shared_ptr<UIView> statusBarContent() {
    auto p = galleryPageView("Status bar content");
    struct Sample {
        const char* name;
        double version;
        std::optional<std::string> carrier;
        BarKind kind;
        bool light;
        CGFloat height;
    };
    const Sample samples[] = {
        {"iOS 8: five dots", kSWFoundationVersion_iOS_8_0, "Carrier", BarKind::Plain, false, 20},
        {"iOS 11: four bars", kSWFoundationVersion_iOS_11_0, "Carrier", BarKind::Plain, false, 20},
        {"iOS 11: no SIM card", kSWFoundationVersion_iOS_11_0, std::nullopt, BarKind::Plain, true, 20},
        {"iOS 6: no SIM card", kSWFoundationVersion_iOS_6_0, std::nullopt, BarKind::Plain, false, 20},
        {"sensor housing (iOS 11)", kSWFoundationVersion_iOS_11_0, "Carrier", BarKind::Housing, false, 44},
        {"sensor housing, light content, no SIM", kSWFoundationVersion_iOS_11_0, std::nullopt, BarKind::Housing, true, 44},
        {"tablet (iOS 12): time and date at the left", kSWFoundationVersion_iOS_12_0, "Carrier", BarKind::Tablet, false, 20},
    };
    // Each sample takes 24 for its caption, then its bar height, then 18 of space: the first
    // caption is at 76 and its bar at 100, so the second caption starts at 138. Housing bars are
    // 44 high.
    CGFloat y = 76;
    for (const auto& s : samples) {
        caption(*p, y, s.name);
        y += 24;
        p->addSubview(std::make_shared<StatusBarContentSample>(CGRectMake(0, y, kWidth, s.height), s.version, s.carrier, s.kind, s.light));
        y += s.height + 18;
    }
    return p;
}

std::shared_ptr<UIView> keyboardStatePage(const std::string& title, double version) {
    // The version is set before the page is built and this function does not restore it, so the
    // page and its keyboard use that version.
    SWSetFoundationVersionNumberForTesting(version);
    auto p = galleryPageView(title);
    auto field = std::make_shared<UITextField>(CGRectMake(16, 80, kWidth - 32, 30));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setText("Shift");
    // Tag 1 lets the setup lambdas in galleryMetricsPages find this field.
    field->setTag(1);
    p->addSubview(field);
    return p;
}

void pressKey(const std::string& title) { SWUITestDriver::tapKeyboardKey(title); }

// Holds a finger of its own on the key, so that taps elsewhere go on.
void holdKey(const std::string& title) {
    // If no visible key has this title, nothing is touched.
    for (const auto& key : SWKeyboardHost::visibleKeys()) {
        if (key.title != title) continue;
        // Only a Began phase is sent, on finger 1 at the key's centre, so the key is still held
        // when the page is captured.
        SWScreenInput::touch(1, UITouchPhaseBegan, CGPoint{CGRectGetMidX(key.frame), CGRectGetMidY(key.frame)});
        return;
    }
}

}  // namespace

std::vector<GalleryPage> galleryMetricsPages() {
    // Focuses the field, taps shift, and then holds G, so the page shows the callout of a shifted
    // key.
    auto held = [](UIView& p) {
        p.viewWithTag(1)->becomeFirstResponder();
        pressKey("shift");
        holdKey("G");
    };
    // Two shift taps in a row, for the caps lock pages.
    auto locked = [](UIView& p) {
        p.viewWithTag(1)->becomeFirstResponder();
        pressKey("shift");
        pressKey("shift");
    };
    // Each entry is a name, a builder that sets its own version number and a setup run on the
    // built page; the iOS 9 page only focuses the field.
    return {
        {"status-bar-content", statusBarContent, nullptr},
        {"keyboard-held", [] { return keyboardStatePage("Keyboard: shift, G held", kSWFoundationVersion_iOS_8_0); }, held},
        {"keyboard-held-ios6", [] { return keyboardStatePage("Keyboard: shift, G held (iOS 6)", kSWFoundationVersion_iOS_6_0); }, held},
        {"keyboard-caps-lock", [] { return keyboardStatePage("Keyboard: caps lock", kSWFoundationVersion_iOS_8_0); }, locked},
        {"keyboard-caps-lock-ios6", [] { return keyboardStatePage("Keyboard: caps lock (iOS 6)", kSWFoundationVersion_iOS_6_0); }, locked},
        {"keyboard-ios9", [] { return keyboardStatePage("Keyboard: caps follow shift (iOS 9)", kSWFoundationVersion_iOS_9_0); },
         [](UIView& p) { p.viewWithTag(1)->becomeFirstResponder(); }},
    };
}
