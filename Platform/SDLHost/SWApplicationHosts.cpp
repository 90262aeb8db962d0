/*
 * prepare loads the UI script, opens the SDL window, sends the home action to enterBackground, and
 * attaches the window as the application's display host. It returns a status only when the host
 * must stop. run executes the script when one was loaded and otherwise runs the application loop.
 * The destructor detaches the window, and the factory picks the window host only when a display
 * variable is set.
 */
#include "SDLHost/SWApplicationHosts.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "DisplayHost/SWHeadlessApplicationHost.h"
#include "SDLHost/SWSDLDisplayHost.h"
#include "UIKit/UIApplication.h"

std::optional<int> SWWindowApplicationHost::prepare() {
    // A refused script returns its status before any window is opened.
    if (std::optional<int> refused = SWHeadlessApplicationHost::loadScript(steps_, screenshotFolder_)) return refused;
    window_ = std::make_unique<SWSDLDisplayHost>("Sweepora");
    if (!window_->isOpen()) {
        std::string text = fmt::format("The window cannot be opened: {}\n", window_->error());
        std::fwrite(text.data(), 1, text.size(), stderr);
        // Resetting the window means the destructor will not detach a host that was never
        // attached.
        window_.reset();
        return 1;
    }
    UIApplication& application = UIApplication::sharedApplication();
    window_->setHomeHandler([&application] { application.enterBackground(); });
    application.setDisplayHost(window_.get());
    return std::nullopt;
}

int SWWindowApplicationHost::run() {
    // A script drives the run by itself, in place of the normal application loop.
    if (steps_) return SWHeadlessApplicationHost::runScript(*steps_, screenshotFolder_);
    UIApplicationRun::runUntilEnded();
    return 0;
}

SWWindowApplicationHost::~SWWindowApplicationHost() {
    if (window_) UIApplication::sharedApplication().setDisplayHost(nullptr);
}

bool SWEnvironmentHasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty does not count as a display.
        if (value && *value) return true;
    }
    return false;
}

void SWInstallApplicationHosts() {
    UIApplicationSetHostFactory([]() -> std::unique_ptr<SWApplicationHost> {
        if (SWEnvironmentHasDisplay()) return std::make_unique<SWWindowApplicationHost>();
        return std::make_unique<SWHeadlessApplicationHost>();
    });
}
