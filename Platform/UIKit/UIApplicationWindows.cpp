// The application's windows, status bar, rotation, URLs and memory
// warnings, and the interface's step of the main run loop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWFileDescriptor.h"
#include "Foundation/SWSafePath.h"
#include "MobileCoreServices/LSApplicationWorkspace.h"
#include "MobileCoreServices/LSRegistrationDatabase.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/SWDisplayHost.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/SWKeyboardHost.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIApplicationDelegate.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

std::vector<UIWindow*> UIApplication::windows() const {
    std::vector<UIWindow*> list = windowList_;
    std::stable_sort(list.begin(), list.end(), [](UIWindow* a, UIWindow* b) { return a->windowLevel() < b->windowLevel(); });
    return list;
}

void UIApplication::registerWindow(UIWindow* window) {
    installInterfaceStep();
    windowList_.push_back(window);
}

void UIApplication::unregisterWindow(UIWindow* window) {
    std::erase(windowList_, window);
    std::erase(keyWindowHistory_, window);
    if (keyWindow_ != window) return;
    // The window is being destroyed: it is not told that it resigns.
    keyWindow_ = nullptr;
    setKeyWindow(previousKeyWindow());
}

void UIApplication::keyWindowWasHidden(UIWindow* window) {
    if (window != keyWindow_) return;
    // With none to go back to, the hidden window stays key (shown again, it
    // takes input as before).
    if (UIWindow* previous = previousKeyWindow()) setKeyWindow(previous);
}

UIWindow* UIApplication::previousKeyWindow() const {
    for (auto it = keyWindowHistory_.rbegin(); it != keyWindowHistory_.rend(); ++it)
        if (*it != keyWindow_ && !(*it)->isHidden()) return *it;
    return nullptr;
}

void UIApplication::setKeyWindow(UIWindow* window) {
    if (window == keyWindow_) return;
    UIWindow* old = keyWindow_;
    keyWindow_ = window;
    if (window) {
        std::erase(keyWindowHistory_, window);
        keyWindowHistory_.push_back(window);
    }
    if (old) old->resignKeyWindow();
    if (window) window->becomeKeyWindow();
}

CGRect UIApplication::statusBarFrame() const {
    if (statusBarHidden_ || SWInterfaceMetrics::hidesStatusBarForOrientation()) return CGRectZero;
    return CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width, SWInterfaceMetrics::statusBarHeight());
}

namespace {
UIApplication::InterfaceOrientationGate gOrientationGate = nullptr;
}

void UIApplication::setInterfaceOrientationGate(InterfaceOrientationGate gate) { gOrientationGate = gate; }

void UIApplication::rotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    UIInterfaceOrientation old = statusBarOrientation();
    if (orientation == old) return;
    if (gOrientationGate && !gOrientationGate(orientation)) return;
    auto& center = NSNotificationCenter::defaultCenter();
    center.postNotificationName(UIApplicationWillChangeStatusBarOrientationNotification, this,
                                {{UIApplicationStatusBarOrientationUserInfoKey, static_cast<int>(orientation)}});
    CGRect before = UIScreen::mainScreen().bounds();
    setStatusBarOrientation(orientation);
    CGRect after = UIScreen::mainScreen().bounds();
    if (before != after) {
        for (UIWindow* window : windows())
            if (window->frame() == before) window->setFrame(after);
    }
    center.postNotificationName(UIDeviceOrientationDidChangeNotification, this);
    center.postNotificationName(UIApplicationDidChangeStatusBarOrientationNotification, this,
                                {{UIApplicationStatusBarOrientationUserInfoKey, static_cast<int>(old)}});
}

unsigned UIApplication::supportedInterfaceOrientations() const {
    const bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    auto bit = [](UIInterfaceOrientation orientation) { return 1u << orientation; };
    const PlistValue* listed = nullptr;
    if (pad) listed = NSBundle::mainBundle().objectForInfoDictionaryKey("UISupportedInterfaceOrientations~ipad");
    if (!listed) listed = NSBundle::mainBundle().objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
    unsigned mask = 0;
    if (listed && listed->isArray()) {
        static const std::pair<const char*, UIInterfaceOrientation> names[] = {
            {"UIInterfaceOrientationPortrait", UIInterfaceOrientationPortrait},
            {"UIInterfaceOrientationPortraitUpsideDown", UIInterfaceOrientationPortraitUpsideDown},
            {"UIInterfaceOrientationLandscapeLeft", UIInterfaceOrientationLandscapeLeft},
            {"UIInterfaceOrientationLandscapeRight", UIInterfaceOrientationLandscapeRight}};
        for (const auto& value : listed->arrayValue())
            for (const auto& [name, orientation] : names)
                if (value.isString() && value.stringValue() == name) mask |= bit(orientation);
    }
    if (mask) return mask;
    mask = bit(UIInterfaceOrientationPortrait) | bit(UIInterfaceOrientationLandscapeLeft) |
           bit(UIInterfaceOrientationLandscapeRight);
    return pad ? mask | bit(UIInterfaceOrientationPortraitUpsideDown) : mask;
}

void UIApplication::simulateMemoryWarning() {
    if (auto* d = delegate()) d->applicationDidReceiveMemoryWarning();
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidReceiveMemoryWarningNotification, this);
}

namespace {

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// Appends the URL as one line to the device's record of opened URLs. A
// control character would break the line, so each is written as its
// percent escape. The log folder is root's; the file is opened without
// following a link and written only when it is a regular file.
void recordOpenedURL(const std::string& url) {
    std::string line;
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            line += fmt::format("%{:02X}", c);
        } else {
            line += static_cast<char>(c);
        }
    }
    line += '\n';
    SWFileDescriptor fd(::open(kUIApplicationOpenedURLsLogPath,
                               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    SWSafePath::writeAll(fd.get(), line);
}

}  // namespace

std::set<std::string> UIApplication::installedURLSchemes() const {
    if (installedURLSchemesForTesting_) return *installedURLSchemesForTesting_;
    std::set<std::string> schemes;
    if (LSApplicationWorkspace* workspace = LSApplicationWorkspace::defaultWorkspace()) {
        for (const auto& app : workspace->allInstalledApplications())
            schemes.insert(app->claimedURLSchemes().begin(), app->claimedURLSchemes().end());
        return schemes;
    }
    // Without the registry the home screen reads the system folder's
    // bundles itself; the folder is root's, and a bundle that is a link is
    // passed over.
    SWFileDescriptor folder(::open(kLSSystemApplicationsFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return schemes;
    SWDirectoryListing listing;
    if (!listing.read(folder.get())) return schemes;
    for (size_t i = 0; i < listing.size(); ++i) {
        std::string_view name = listing.name(i);
        if (!name.ends_with(".app")) continue;
        SWFileDescriptor bundle(::openat(folder.get(), listing.name(i), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!bundle) continue;
        if (auto record = LSBundleRecord::read(bundle.get()))
            schemes.insert(record->urlSchemes.begin(), record->urlSchemes.end());
    }
    return schemes;
}

bool UIApplication::canOpenURL(const std::string& url) const {
    std::string scheme = schemeOf(url);
    return !scheme.empty() && installedURLSchemes().count(scheme) > 0;
}

bool UIApplication::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    openedURLs_.push_back(url);
    recordOpenedURL(url);
    return true;
}

void UIApplication::setDisplayHost(SWDisplayHost* host) {
    installInterfaceStep();
    displayHost_ = host;
    lastPresentedGeneration_ = ~0ul;
}

void UIApplication::installInterfaceStep() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SWKeyboardHost::install();
    NSRunLoop::setInterfaceStep([] { return UIApplication::sharedApplication().runInterfacePass(); },
                                [] {
                                    // The host's input, or the end of an animation
                                    // (the headless host never polls).
                                    SWDisplayHost* host = UIApplication::sharedApplication().displayHost();
                                    double poll = host ? host->pollInterval() : -1.0;
                                    double animation = CALayer::secondsUntilAnimationEnds();
                                    if (animation < 0) return poll;
                                    return poll < 0 ? animation : std::min(poll, animation);
                                });
}

// The interface's part of a main run-loop pass, in the order the device
// runs it:
//   1. input: the display host hands over what the user did (touches reach
//      windows, text reaches the first responder);
//   2. animations: those that have run their course on the clock are
//      removed, and their completions queued or run;
//   3. commit: layers made since the last pass get a presentation state;
//   4. layout: every window lays out what asked for it, top down;
//   5. display: a host that shows frames gets the screen drawn again when
//      anything changed or an animation is running.
bool UIApplication::runInterfacePass() {
    bool handled = false;
    if (displayHost_ && displayHost_->pollInput()) handled = true;
    if (CALayer::runLoopPass()) handled = true;
    for (UIWindow* window : windows()) window->layoutIfNeeded();
    if (displayHost_ && displayHost_->showsFrames()) {
        unsigned long generation = CALayer::displayGeneration();
        if (generation != lastPresentedGeneration_ || CALayer::anyAnimationRunning()) {
            lastPresentedGeneration_ = generation;
            displayHost_->displayScreen();
        }
    }
    return handled;
}
