#pragma once
// The ready-made alerts the screens ask nearly every question with. Every
// alert-style preset is titled with the application's display name and has
// no message unless said. Loading this code sets the countdown placeholder
// to "<countdown>".

#include <memory>
#include <string>

#include "View/Alerts/SWAlertController.h"

namespace SWAlertControllerSWPresets {

// The bundle's "CFBundleDisplayName".
std::string defaultTitle();
// An alert with the actions in order; one flagged to act by itself makes
// the alert count down 10 seconds.
std::shared_ptr<SWAlertController> defaultAlertWithActions(const std::vector<std::shared_ptr<SWAlertAction>>& actions);
// "Ok" (not localized).
std::shared_ptr<SWAlertController> okAlertWithHandler(SWAlertAction::Handler handler, bool autoDismiss = false);
// Localized "YES" (default style, the flag as asked), then "NO" (cancel).
std::shared_ptr<SWAlertController> yesNoAlertWithYesHandler(SWAlertAction::Handler yesHandler,
                                                            SWAlertAction::Handler noHandler,
                                                            bool autoDismiss = false);
// Asks before a device action (1 respring, 2 icon-cache rebuild and
// respring, 3 reboot): YES presents the HUD and acts; nullptr for 0.
std::shared_ptr<SWAlertController> yesNoAlertWithDeviceAction(unsigned long deviceAction);
// A sheet with only its localized "CANCEL"; callers add the rest.
std::shared_ptr<SWAlertController> defaultActionSheet();
// "ANALYZEBTN" and "CLEANBTN" (destructive), titled with the test-mode
// warning "TESTMODEADV" when asked.
std::shared_ptr<SWAlertController> analyzeCleanSheetWithAnalyzeHandler(SWAlertAction::Handler analyzeHandler,
                                                                       SWAlertAction::Handler cleanHandler,
                                                                       bool testModeWarning);

}  // namespace SWAlertControllerSWPresets
