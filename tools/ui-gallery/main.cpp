// ui-gallery: draws every control of the view layer in its states.
//
//   ui-gallery [--scale N] OUTDIR
//                         writes one PNG file per page into OUTDIR (made
//                         when missing), at the screen scale N (1, 2 or 3;
//                         2 unless given)
//   ui-gallery --window   shows the pages in an SDL window (scroll with the
//                         wheel, tap with the mouse, F5 turns the device)
//
// It pretends to run on an iPhone 6 with iOS 8 (375 x 667 points, scale 2),
// outside any device image: it writes nothing but OUTDIR, and reads only the
// sizes of this machine's "/" and "/var" file systems (the disk-usage panel)
// and the source tree's Resources folder as the application's bundle (the
// alerts' texts).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Device/DeviceHardware.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWClock.h"
#include "GalleryPages.h"
#include "SDLHost/SWSDLDisplayHost.h"
#include "UIKit/SWAlertOverlayView.h"
#include "UIKit/SWStatusBar.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {

int writePages(const std::string& folder) {
    // The folder is made when missing, with the folders above it.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "ui-gallery: %s is not a folder and cannot be made one\n", folder.c_str());
        return 1;
    }
    // Animations (the keyboard sliding in) are stepped through at once.
    SWScopedManualClock clock;
    std::vector<GalleryPage> pages = galleryPages();
    for (const auto& page : galleryTableViewPages()) pages.push_back(page);
    for (const auto& page : galleryThemePages()) pages.push_back(page);
    for (const auto& page : pages) {
        auto window = std::make_shared<UIWindow>();
        auto view = page.build();
        window->addSubview(view);
        window->makeKeyAndVisible();
        if (page.prepare) page.prepare(*view);
        // Long enough for the keyboard to slide in, short enough to catch
        // the scroll indicators before they fade.
        SWUITestDriver::advance(0.3);
        std::string path = folder + "/" + page.name + ".png";
        if (!SWUITestDriver::screenshot(path)) {
            std::fprintf(stderr, "ui-gallery: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
        SWUITestDriver::advance(1);
        // A page may have pretended to run an older system.
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    }
    std::vector<GalleryScreen> screens = galleryScreens();
    for (const auto& screen : galleryMotionScreens()) screens.push_back(screen);
    for (const auto& screen : screens) {
        auto window = std::make_shared<UIWindow>();
        window->setBackgroundColor(UIColor::blackColor());
        auto root = screen.build();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        SWUITestDriver::advance(0);
        if (screen.prepare) screen.prepare(*root);
        SWUITestDriver::advance(screen.settle);
        std::string path = folder + "/" + screen.name + ".png";
        if (!SWUITestDriver::screenshot(path)) {
            std::fprintf(stderr, "ui-gallery: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        // Alerts of the older generations were shown from here on.
        for (auto* alert : SWAlertOverlayView::visibleAlerts())
            if (auto* view = alert->buttonView(alert->content().buttons.size() - 1)) SWUITestDriver::tap(view);
        SWUITestDriver::advance(1);
        window->setRootViewController(nullptr);
        UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
        SWUITestDriver::advance(1);
        // A screen may have pretended to run an older system.
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    }
    return writeGenerationPages(folder);
}

int showWindow() {
    SWSDLDisplayHost host("Sweepora UI gallery");
    if (!host.isOpen()) {
        std::fprintf(stderr, "ui-gallery: cannot open a window: %s\n", host.error().c_str());
        return 1;
    }
    UIApplication::sharedApplication().setDisplayHost(&host);
    auto window = std::make_shared<UIWindow>();
    auto scroll = std::make_shared<UIScrollView>(window->bounds());
    scroll->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    const auto& pages = galleryPages();
    CGFloat y = 0;
    for (const auto& page : pages) {
        auto view = page.build();
        view->setFrame({0, y, 375, 667});
        scroll->addSubview(view);
        y += 667;
    }
    scroll->setContentSize({375, y});
    window->addSubview(scroll);
    window->makeKeyAndVisible();
    NSRunLoop::mainRunLoop().run();
    UIApplication::sharedApplication().setDisplayHost(nullptr);
    return 0;
}

constexpr const char* kUsage = "usage: ui-gallery [--scale 1|2|3] OUTDIR | ui-gallery --window\n";

// A wrong command line: named, with the usage, status 2.
int refuse(const std::string& reason) {
    std::fprintf(stderr, "ui-gallery: %s\n%s", reason.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int scale = 2;
    bool window = false;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--window") {
            window = true;
        } else if (arg == "--scale") {
            if (i + 1 >= argc) return refuse("--scale needs 1, 2 or 3");
            std::string value = argv[++i];
            if (value != "1" && value != "2" && value != "3") return refuse("--scale takes 1, 2 or 3, not \"" + value + "\"");
            scale = value[0] - '0';
        } else if (!arg.empty() && arg[0] == '-') {
            return refuse("unknown option " + arg);
        } else if (!folder.empty()) {
            return refuse("one OUTDIR only, not also " + arg);
        } else {
            folder = arg;
        }
    }
    if (window && !folder.empty()) return refuse("--window writes no OUTDIR");
    if (!window && folder.empty()) return refuse("OUTDIR or --window is needed");
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, static_cast<double>(scale)});
    NSBundle::setMainBundlePathBeforeFirstUse(SW_GALLERY_RESOURCES);
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    // The pictures stay the same from run to run.
    SWStatusBar::setFixedTimeText("9:41 AM");
    SWStatusBar::setFixedDateText("Tue Jan 9");
    SWStatusBar::setCarrierName("Carrier");
    SWStatusBar::setShowsWiFi(true);
    if (window) return showWindow();
    return writePages(folder);
}
