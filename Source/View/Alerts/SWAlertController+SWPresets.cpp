/*
 * Builds the application's standard alerts and sheets on the facade, each preset returning an
 * unshown facade that the caller may still change before showing it. Alert presets go through
 * defaultAlertWithActions, which adds the actions in order and turns a flagged action into a
 * ten-second countdown. Sheets start from defaultActionSheet's cancel button. A load-time
 * initializer swaps the facade's countdown placeholder as the program loads.
 */
#include "View/Alerts/SWAlertController+SWPresets.h"

#include "Services/UIDevice+Actions.h"
#include "Foundation/NSBundle.h"
#include "Services/SWLocalizationManager.h"

namespace SWAlertControllerSWPresets {

namespace {

constexpr unsigned long kCountdownSeconds = 10;

// Replaces the facade's placeholder as the program loads.
const bool placeholderSet = [] {
    // The facade keeps its placeholder in a function-local static, so this works whichever of the
    // two files is initialized first.
    SWAlertController::setCountdownPlaceholder("<countdown>");
    return true;
}();

// Returns the same action so the flag can be set inside a braced list of actions.
std::shared_ptr<SWAlertAction> flagged(std::shared_ptr<SWAlertAction> action, bool autoDismiss) {
    action->setAutoDismissFlag(autoDismiss);
    return action;
}

}  // namespace

std::string defaultTitle() {
    const PlistValue* name = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName");
    // Falls back to kSWBundleDisplayName when the key is missing or its value is not a string.
    return name && name->isString() ? name->stringValue() : kSWBundleDisplayName;
}

std::shared_ptr<SWAlertController> defaultAlertWithActions(const std::vector<std::shared_ptr<SWAlertAction>>& actions) {
    auto alert = SWAlertController::alertControllerWithTitle(defaultTitle(), std::nullopt, UIAlertControllerStyleAlert);
    for (const auto& action : actions) {
        alert->addAction(action);
        // A second flagged action makes addAction raise before this line runs again, so the
        // timeout is set at most once, and always to 10.
        if (action->autoDismissFlag()) alert->setAutoDismissTimeout(kCountdownSeconds);
    }
    return alert;
}

std::shared_ptr<SWAlertController> okAlertWithHandler(SWAlertAction::Handler handler, bool autoDismiss) {
    return defaultAlertWithActions(
        {flagged(SWAlertAction::actionWithTitle("Ok", UIAlertActionStyleDefault, std::move(handler)), autoDismiss)});
}

std::shared_ptr<SWAlertController> yesNoAlertWithYesHandler(SWAlertAction::Handler yesHandler,
                                                            SWAlertAction::Handler noHandler, bool autoDismiss) {
    // Only YES can carry the flag; NO takes the cancel style, which the facade allows once per
    // alert.
    return defaultAlertWithActions(
        {flagged(SWAlertAction::actionWithTitle(SWLocalizedString("YES"), UIAlertActionStyleDefault, std::move(yesHandler)),
                 autoDismiss),
         SWAlertAction::actionWithTitle(SWLocalizedString("NO"), UIAlertActionStyleCancel, std::move(noHandler))});
}

std::shared_ptr<SWAlertController> yesNoAlertWithDeviceAction(unsigned long deviceAction) {
    // The device-action actionWithTitle also gives nullptr for 0, and defaultAlertWithActions
    // reads every action's flag, so 0 has to stop here.
    if (deviceAction == SWDeviceActionNone) return nullptr;
    auto alert = defaultAlertWithActions(
        {SWAlertAction::actionWithTitle(SWLocalizedString("YES"), UIAlertActionStyleDefault, deviceAction),
         SWAlertAction::actionWithTitle(SWLocalizedString("NO"), UIAlertActionStyleCancel, nullptr)});
    // Both respring actions share one message; any other value leaves the alert without a message.
    if (deviceAction == SWDeviceActionRespring || deviceAction == SWDeviceActionRebuildUICacheAndRespring) {
        alert->setMessage(SWLocalizedString("RESPRINGMSG2"));
    } else if (deviceAction == SWDeviceActionReboot) {
        alert->setMessage(SWLocalizedString("REBOOTMSG"));
    }
    return alert;
}

std::shared_ptr<SWAlertController> defaultActionSheet() {
    auto sheet = SWAlertController::alertControllerWithTitle(std::nullopt, std::nullopt, UIAlertControllerStyleActionSheet);
    // This takes the sheet's one cancel slot, so callers must not add another cancel action.
    sheet->addAction(SWAlertAction::actionWithTitle(SWLocalizedString("CANCEL"), UIAlertActionStyleCancel, nullptr));
    return sheet;
}

std::shared_ptr<SWAlertController> analyzeCleanSheetWithAnalyzeHandler(SWAlertAction::Handler analyzeHandler,
                                                                       SWAlertAction::Handler cleanHandler,
                                                                       bool testModeWarning) {
    auto sheet = defaultActionSheet();
    if (testModeWarning) sheet->setTitle(SWLocalizedString("TESTMODEADV"));
    sheet->addAction(SWAlertAction::actionWithTitle(SWLocalizedString("ANALYZEBTN"), UIAlertActionStyleDefault,
                                                    std::move(analyzeHandler)));
    // Destructive, so a caller adding another destructive action to this sheet makes addAction
    // raise.
    sheet->addAction(SWAlertAction::actionWithTitle(SWLocalizedString("CLEANBTN"), UIAlertActionStyleDestructive,
                                                    std::move(cleanHandler)));
    return sheet;
}

}  // namespace SWAlertControllerSWPresets
