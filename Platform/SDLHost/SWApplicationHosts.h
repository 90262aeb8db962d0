#pragma once
// Which host the touch application runs in, chosen when it starts: a window
// (SWSDLDisplayHost) when the process was given a display (DISPLAY or
// WAYLAND_DISPLAY set: `tools/device-run --display`), the headless script
// runner (SWHeadlessApplicationHost) otherwise. The executables install the
// choice before they start.

#include <memory>
#include <string>
#include <vector>

#include "DisplayHost/SWUIScript.h"

#include "UIKit/UIApplicationMain.h"

// The window host: opens the window before the launch (status 1 and the
// reason when it cannot), shows every frame, and runs until the application
// ends; closing the window or F1 sends the application to the background.
// A script (SWEEPORA_UI_SCRIPT) runs in the window as it runs headless.
class SWWindowApplicationHost : public SWApplicationHost {
public:
    std::optional<int> prepare() override;
    int run() override;
    ~SWWindowApplicationHost() override;

private:
    std::unique_ptr<class SWSDLDisplayHost> window_;
    std::optional<std::vector<SWUIScriptStep>> steps_;
    std::string screenshotFolder_;
};

// Whether the environment gives this process a display.
bool SWEnvironmentHasDisplay();

// Installs the choice above as UIKit's host factory.
void SWInstallApplicationHosts();
