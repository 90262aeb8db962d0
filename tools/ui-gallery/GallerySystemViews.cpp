// Pages of the system's own views (Source/View), beside the platform's.
#include <vector>

#include "GalleryPages.h"
#include "Services/UIDevice+Actions.h"
#include "Foundation/NSFoundationVersion.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewController.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/Presenters/SWActivityHUD.h"
#include "View/Progress/SWCircularActivityView.h"
#include "View/Progress/SWCircularProgressView.h"
#include "View/Progress/SWDiskUsageView.h"

namespace {

constexpr CGFloat kWidth = 375;

// Builds a centred 12-point label over the given frame and adds it to the page, which then keeps
// it as a subview; the function returns nothing.
void caption(UIView& page, CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(12));
    label->setTextColor(UIColor(0.4, 1));
    label->setTextAlignment(NSTextAlignmentCenter);
    page.addSubview(label);
}

// Builds the page without starting any animation. The four activity views get tags 10 to 13, and
// startRings finds them again by those tags once the page exists.
std::shared_ptr<UIView> rings() {
    auto p = galleryPageView("Progress and activity rings");
    // Progress at several values, the last on a dark ground as the cleanup
    // screen shows it.
    const float values[] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (int i = 0; i < 5; ++i) {
        // The rings are 66 points wide and 73 apart, which leaves a 7-point gap between them. The
        // last one (i = 4) starts at 300 and ends at 366, inside the 375-point width.
        CGFloat x = 8 + i * 73;
        auto ring = std::make_shared<SWCircularProgressView>(CGRectMake(x, 80, 66, 66));
        ring->setProgress(values[i]);
        p->addSubview(ring);
    }
    // The ring spans 112 to 262, so its centre of 187 sits in the middle of the 375-point page.
    auto big = std::make_shared<SWCircularProgressView>(CGRectMake(112, 170, 150, 150));
    big->setProgress(0.42f);
    p->addSubview(big);
    caption(*p, CGRectMake(0, 322, kWidth, 20), "0, 25, 50, 75, 100 % and 42 % at 150 points");

    // Activity: spinning, then ended with success and with failure.
    const char* names[] = {"spinning", "success", "failure", "reset"};
    for (int i = 0; i < 4; ++i) {
        // Each slot is 90 points wide. The last view (i = 3) starts at 286 and ends at 356.
        CGFloat x = 16 + i * 90;
        auto activity = std::make_shared<SWCircularActivityView>(CGRectMake(x, 370, 70, 70));
        // startRings looks up these tags. Changing the base 10 or the count here means changing it
        // there too.
        activity->setTag(10 + i);
        p->addSubview(activity);
        // The caption starts 10 points left of the ring and is 90 wide, so its centre (x + 35)
        // falls on the centre of the 70-point ring.
        caption(*p, CGRectMake(x - 10, 444, 90, 20), names[i]);
    }

    auto panel = std::make_shared<SWDiskUsageView>(CGRectMake(16, 500, kWidth - 32, 80));
    // The figures are read once, when the page is built.
    panel->refresh();
    p->addSubview(panel);
    caption(*p, CGRectMake(0, 590, kWidth, 20), "disk usage of this machine's / and /var");
    return p;
}

// Runs after rings() has built the page. Each view is laid out and started before it is ended, so
// index 0 stays spinning, indexes 1 and 2 end in success and failure, and index 3 is started and
// then reset.
void startRings(UIView& p) {
    for (int i = 0; i < 4; ++i) {
        // The cast assumes that each of tags 10 to 13 belongs to an SWCircularActivityView added
        // by rings().
        auto& activity = static_cast<SWCircularActivityView&>(*p.viewWithTag(10 + i));
        activity.layoutIfNeeded();
        // Fast enough that the ended rings are complete when the page is drawn.
        if (i > 0) activity.setAnimationSpeed(20);
        // Every view spins first, because the ended and reset states are reached from a spinning
        // view.
        activity.startSpinning();
        if (i == 1) activity.stopSpinningWithSuccess(true);
        if (i == 2) activity.stopSpinningWithSuccess(false);
        if (i == 3) activity.reset();
    }
}

// A page for the HUD to cover: text and colour, so the blur shows.
std::shared_ptr<UIView> behindHUD() {
    auto p = galleryPageView("Activity HUD");
    const char* lines[] = {"Cache files", "Log files", "Temporary files", "Message attachments", "Safari"};
    for (int i = 0; i < 5; ++i) {
        auto row = std::make_shared<UILabel>(CGRectMake(16, 90 + i * 44, kWidth - 32, 40));
        row->setText(lines[i]);
        row->setBackgroundColor(UIColor(0.2 + 0.15 * i, 0.5, 0.9 - 0.15 * i, 1));
        row->setTextColor(UIColor::whiteColor());
        p->addSubview(row);
    }
    return p;
}

// Passes false where lightHUDFailed passes true, and the pages list pairs the two with the dark
// and light keys. The clock is never advanced here, so the HUD is caught while it spins.
void darkHUDSpinning(UIView& page) {
    auto hud = std::make_shared<SWActivityHUD>(false, page.window());
    hud->present();
}

void lightHUDFailed(UIView& page) {
    auto hud = std::make_shared<SWActivityHUD>(true, page.window());
    hud->present();
    // Half a second of driven time lets the spinner run before the HUD ends in failure.
    SWUITestDriver::advance(0.5);
    hud->dismissWithSuccess(false);
    // The cross is drawn; the fade-out waits 0.75 s.
    SWUITestDriver::advance(0.3);
}

// The screen the alerts show over, on the generation asked for.
std::shared_ptr<UIViewController> behindAlertOn(double foundationVersion) {
    // The version set here is global, so the show functions that run afterwards build their alerts
    // for this generation.
    SWSetFoundationVersionNumberForTesting(foundationVersion);
    auto root = std::make_shared<UIViewController>();
    root->view()->setBackgroundColor(UIColor::whiteColor());
    auto text = std::make_shared<UILabel>(CGRectMake(16, 60, kWidth - 32, 30));
    // Any version at or above the iOS 8 constant gets the alert-controller caption; the iOS 6
    // constant gets the alert-view one.
    text->setText(foundationVersion >= kSWFoundationVersion_iOS_8_0 ? "Alert controller (iOS 8)" : "Alert view (iOS 6)");
    root->view()->addSubview(text);
    return root;
}
std::shared_ptr<UIViewController> behindNewAlert() { return behindAlertOn(kSWFoundationVersion_iOS_8_0); }
std::shared_ptr<UIViewController> behindOldAlert() { return behindAlertOn(kSWFoundationVersion_iOS_6_0); }

using namespace SWAlertControllerSWPresets;

void showOk(UIViewController& root) {
    auto alert = okAlertWithHandler(nullptr, true);
    alert->setMessage("The run has ended. This closes in <countdown> s.");
    alert->showInViewController(&root);
    // Only this screen advances the clock after showing its alert.
    SWUITestDriver::advance(1);
}
void showYesNo(UIViewController& root) {
    auto alert = yesNoAlertWithYesHandler(nullptr, nullptr);
    alert->setMessage("Clean the caches of 12 applications?");
    alert->showInViewController(&root);
}
void showReboot(UIViewController& root) { yesNoAlertWithDeviceAction(SWDeviceActionReboot)->showInViewController(&root); }
void showRespring(UIViewController& root) {
    yesNoAlertWithDeviceAction(SWDeviceActionRespring)->showInViewController(&root);
}
void showSheet(UIViewController& root) {
    auto sheet = defaultActionSheet();
    sheet->setTitle("Sort by");
    sheet->addAction(SWAlertAction::actionWithTitle("Name", UIAlertActionStyleDefault, nullptr));
    sheet->addAction(SWAlertAction::actionWithTitle("Size", UIAlertActionStyleDefault, nullptr));
    sheet->showInViewController(&root);
}
void showAnalyzeClean(UIViewController& root) {
    analyzeCleanSheetWithAnalyzeHandler(nullptr, nullptr, true)->showInViewController(&root);
}

}  // namespace

// Built once on the first call and returned by reference. Each entry holds a key, the function
// that builds the page and the step that runs on the built page.
const std::vector<GalleryPage>& gallerySystemPages() {
    static const std::vector<GalleryPage> pages{
        {"rings", rings, startRings},
        {"hud-dark-spinning", behindHUD, darkHUDSpinning},
        {"hud-light-failed", behindHUD, lightHUDFailed},
    };
    return pages;
}

// Each of the six presets appears twice: once over the iOS 8 screen, and once, with the -ios6
// suffix, over the iOS 6 screen.
const std::vector<GalleryScreen>& gallerySystemScreens() {
    static const std::vector<GalleryScreen> screens{
        {"preset-ok-countdown", behindNewAlert, showOk},
        {"preset-yes-no", behindNewAlert, showYesNo},
        {"preset-reboot", behindNewAlert, showReboot},
        {"preset-respring", behindNewAlert, showRespring},
        {"preset-sheet", behindNewAlert, showSheet},
        {"preset-analyze-clean", behindNewAlert, showAnalyzeClean},
        {"preset-ok-countdown-ios6", behindOldAlert, showOk},
        {"preset-yes-no-ios6", behindOldAlert, showYesNo},
        {"preset-reboot-ios6", behindOldAlert, showReboot},
        {"preset-respring-ios6", behindOldAlert, showRespring},
        {"preset-sheet-ios6", behindOldAlert, showSheet},
        {"preset-analyze-clean-ios6", behindOldAlert, showAnalyzeClean},
    };
    return screens;
}
