#include "UIKit/UIApplicationMain.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWClock.h"
#include "UIKit/NSStringDrawing+Preparation.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"

namespace {

// The system from which URL requests carry the source application.
constexpr double kFoundationVersion_iOS_4_2 = 751.49;

std::map<std::string, UIApplicationDelegateFactory>& delegateClasses() {
    static auto* classes = new std::map<std::string, UIApplicationDelegateFactory>();
    return *classes;
}

SWApplicationHostFactory& hostFactory() {
    static auto* factory = new SWApplicationHostFactory();
    return *factory;
}

// Set on the main thread by the application's end (termination or
// suspension in the background); read by the host there.
bool gEnded = false;

// The delegate of the run, kept after it: blocks still queued may reach it.
UIApplicationDelegate* gRunDelegate = nullptr;

void endApplication() {
    gEnded = true;
    NSRunLoop::mainRunLoop().stop();
}

std::optional<std::string> environmentText(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

}  // namespace

bool UIApplicationRegisterDelegateClass(const std::string& className, UIApplicationDelegateFactory factory) {
    delegateClasses()[className] = std::move(factory);
    return true;
}

void UIApplicationSetHostFactory(SWApplicationHostFactory factory) { hostFactory() = std::move(factory); }

namespace UIApplicationRun {

bool hasEnded() { return gEnded; }

void runUntilEnded() {
    while (!gEnded) NSRunLoop::mainRunLoop().run();
}

bool runUntilEndedOrDate(double limitDate) {
    while (!gEnded && SWClock::current()->now() < limitDate) NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, limitDate);
    return gEnded;
}

}  // namespace UIApplicationRun

bool UIApplicationOpenURLFromOtherApplication(const std::string& url,
                                              const std::optional<std::string>& sourceApplication) {
    UIApplication& application = UIApplication::sharedApplication();
    UIApplicationDelegate* delegate = application.delegate();
    if (!delegate) return false;
    double version = NSFoundationVersionNumber();
    if (version >= kSWFoundationVersion_iOS_9_0)
        return delegate->applicationOpenURLWithOptions(application, url, UIApplicationOpenURLOptions{sourceApplication});
    if (version >= kFoundationVersion_iOS_4_2) return delegate->applicationOpenURL(application, url, sourceApplication);
    return delegate->applicationHandleOpenURL(application, url);
}

void UIApplicationPerformShortcutItem(const std::string& type) {
    UIApplication& application = UIApplication::sharedApplication();
    UIApplicationDelegate* delegate = application.delegate();
    // Home-screen shortcut items came with iOS 9, and the home screen
    // offers only the items the application installed on its icon.
    if (!delegate || !application.hasShortcutItemOfType(type)) return;
    delegate->applicationPerformActionForShortcutItem(application, type, [](bool) {});
}

UIApplicationLaunchOptions UIApplicationLaunchOptionsFromEnvironment() {
    UIApplicationLaunchOptions options;
    options.url = environmentText("SWEEPORA_LAUNCH_URL");
    options.sourceApplication = environmentText("SWEEPORA_LAUNCH_SOURCE_APPLICATION");
    options.shortcutItemType = environmentText("SWEEPORA_LAUNCH_SHORTCUT");
    // The home screen launches with an item only from the icon that shows it.
    if (options.shortcutItemType && !UIApplication::sharedApplication().hasShortcutItemOfType(*options.shortcutItemType))
        options.shortcutItemType.reset();
    // Who opened a URL means nothing without one.
    if (!options.url) options.sourceApplication.reset();
    return options;
}

int UIApplicationMain(int argc, char* argv[], const std::string& principalClassName,
                      const std::string& delegateClassName) {
    auto it = delegateClasses().find(delegateClassName);
    if (it == delegateClasses().end()) {
        std::string text = fmt::format("The touch application is not part of this build ({} is missing).\n",
                                       delegateClassName);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 1;
    }
    std::unique_ptr<SWApplicationHost> host = hostFactory() ? hostFactory()() : nullptr;
    if (host)
        if (std::optional<int> refused = host->prepare()) return *refused;
    // The first text is measured late in the launch: the faces are set up
    // meanwhile.
    NSStringDrawing::prepareInBackground();

    UIApplication& application = UIApplication::sharedApplication();
    std::unique_ptr<UIApplicationDelegate> delegate = it->second();
    application.setDelegate(delegate.get());
    gEnded = false;
    // The private operations the application object answers while it runs:
    // suspending is what the home button does, terminating ends the run.
    application.setSuspendHandler([&application] { application.enterBackground(); });
    application.setTerminateWithSuccessHandler(endApplication);
    application.setBackgroundSuspensionHandler(endApplication);

    UIApplicationLaunchOptions options = UIApplicationLaunchOptionsFromEnvironment();
    bool deliver = delegate->applicationDidFinishLaunchingWithOptions(application, options);
    if (UIWindow* window = application.keyWindow(); window && window->isHidden()) window->makeKeyAndVisible();
    if (deliver && !gEnded) {
        if (options.url) UIApplicationOpenURLFromOtherApplication(*options.url, options.sourceApplication);
        if (options.shortcutItemType) UIApplicationPerformShortcutItem(*options.shortcutItemType);
    }

    int status = 0;
    if (host)
        status = host->run();
    else
        UIApplicationRun::runUntilEnded();

    application.setSuspendHandler(nullptr);
    application.setTerminateWithSuccessHandler(nullptr);
    application.setBackgroundSuspensionHandler(nullptr);
    application.setDelegate(nullptr);
    gRunDelegate = delegate.release();
    return status;
}
