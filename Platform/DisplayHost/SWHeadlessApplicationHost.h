#pragma once
// The application without a screen (no display was given): it runs the
// steps of the script named by SWEEPORA_UI_SCRIPT and writes its pictures
// into the folder named by SWEEPORA_SCREENSHOTS (kSWDefaultScreenshotFolder
// when unset). Without a script it draws the launch screen into that
// folder as "launch.png" and prints the picture's path. Either way the
// application then goes to the background, as the user leaving it does,
// and the run ends when the application does.
//
// Statuses: 0 when every step passed; 3 when a step failed (an expectation,
// a wait-for, a text to tap that is not on screen; the line, the step and
// every text on screen are printed); 2 when the script cannot be read or a
// line cannot (the line is printed), before the application launches.
//
// Steps run on the main thread in real time: after each step that acts,
// the run loop runs for kSWUIScriptSettleTime so that animations end before
// the next step looks.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DisplayHost/SWUIScript.h"
#include "UIKit/UIApplicationMain.h"

inline constexpr const char* kSWDefaultScreenshotFolder = "/private/var/tmp/Sweepora-screens";
inline constexpr double kSWUIScriptSettleTime = 0.4;

class SWHeadlessApplicationHost : public SWApplicationHost {
public:
    std::optional<int> prepare() override;
    int run() override;

    // Runs steps against the running application; answers 0 or 3. Exposed
    // for the in-process tests of the steps.
    static int runSteps(const std::vector<SWUIScriptStep>& steps, const std::string& screenshotFolder);
    // Writes the whole screen as NAME.png into the folder (made when
    // missing; reached through no link but root's, the picture written
    // beside and renamed over what stood there); the path written, or
    // nullopt.
    static std::optional<std::string> writeScreenshot(const std::string& folder, const std::string& name);
    // Every text visible on screen, front window first.
    static std::vector<std::string> visibleTexts();
    // Reads the script named by the environment (steps stay empty without
    // one) and the screenshot folder; a status when the script cannot be
    // read (the reason printed). The window host runs scripts this way too.
    static std::optional<int> loadScript(std::optional<std::vector<SWUIScriptStep>>& steps, std::string& screenshotFolder);
    // Runs the steps, then sends the application to the background and runs
    // until it has ended; answers the steps' status.
    static int runScript(const std::vector<SWUIScriptStep>& steps, const std::string& screenshotFolder);

private:
    std::optional<std::vector<SWUIScriptStep>> steps_;
    std::string screenshotFolder_;
};
