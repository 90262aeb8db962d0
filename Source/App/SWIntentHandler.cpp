#include "App/SWIntentHandler.h"

#include "Ads/SWAdController.h"
#include "App/SWFlowController.h"
#include "Categories/NSURL+SWUtils.h"
#include "Categories/UIApplication+Close.h"
#include "Controller/Other/SWAlertCenter.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/Plugins/SWPluginLoader.h"
#include "Product/SWBuildProfile.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "View/Alerts/SWAlertController+SWPresets.h"

SWIntentHandler::SWIntentHandler(std::shared_ptr<SWPluginLoader> pluginLoader,
                                 std::shared_ptr<SWAdController> adController,
                                 std::shared_ptr<SWFlowController> flowController)
    : SWIntentHandler(std::move(pluginLoader), std::move(adController), std::move(flowController),
                      NSUserDefaults::standardUserDefaults()) {}

SWIntentHandler::SWIntentHandler(std::shared_ptr<SWPluginLoader> pluginLoader,
                                 std::shared_ptr<SWAdController> adController,
                                 std::shared_ptr<SWFlowController> flowController, NSUserDefaults& defaults)
    : pluginLoader_(std::move(pluginLoader)),
      adController_(std::move(adController)),
      flowController_(std::move(flowController)),
      defaults_(defaults) {
    if (!pluginLoader_ || !adController_ || !flowController_)
        throw NSException(NSInternalInconsistencyException,
                          "Invalid parameter not satisfying: pluginLoader && adController && flowController");
}

void SWIntentHandler::performLaunchChecks() {
    SWAlertCenter::checkStoredSettingsAndShowAlert(defaults_);
    SWAlertCenter::checkStoppedRunAndShowAlert(defaults_);
    SWAlertCenter::checkiOSVersionAndShowAlert();
    SWAlertCenter::checkForNewsAndShowAlert();
    SWAlertCenter::checkForUpdatesAutomatic(true);
    adController_->refreshAds();
}

void SWIntentHandler::handleURL(const std::string& url, const std::optional<std::string>& sourceApplication) {
    auto parsed = NSURL::URLWithString(url);
    if (!parsed) return;
    const std::optional<std::string> host = parsed->host();
    if (host == "csaddons") {
        flowController_->showDylibsViewControllerAnimated(false);
        return;
    }
    if (host != "clean") return;
    // A run on screen keeps its course; the request is not queued behind it.
    if (flowController_->isCleanupRunPresented()) return;
    const auto arguments = NSURLSWUtils::SWQueryArguments(*parsed);
    std::shared_ptr<SWPlugin> plugin;
    if (auto it = arguments.find("plugin"); it != arguments.end()) plugin = pluginLoader_->pluginWithIdentifier(it->second);
    // The home-screen plug-ins send their request without a sending
    // application; anything else could be any application or web page, so
    // the user is asked first.
    if (!sourceApplication && plugin && plugin->available() && plugin->enabled()) {
        flowController_->runCleanupAndExit();
        return;
    }
    runCleanupAfterCountdown();
}

void SWIntentHandler::runCleanupAfterCountdown() {
    std::weak_ptr<SWFlowController> flow = flowController_;
    auto alert = SWAlertControllerSWPresets::yesNoAlertWithYesHandler(
        [flow](SWAlertAction&) {
            // When the countdown answers, the handler runs while the alert's
            // presenter is still finishing its dismissal; the runner is
            // presented once it has.
            dispatch_async(dispatch_get_main_queue(), [flow] {
                if (auto controller = flow.lock()) controller->runCleanupAndExit();
            });
        },
        [](SWAlertAction&) { UIApplicationClose::close(UIApplication::sharedApplication()); }, true);
    alert->setMessage(SWLocalizedString("RUNCOUNTDOWNMSG") + " " + SWLocalizedString("CONTINUE"));
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    alert->showInViewController(window ? window->rootViewController().get() : nullptr);
}

void SWIntentHandler::handleShortcutItemWithType(const std::string& type) {
    // The flow leaves a run on screen to its course.
    if (type == kSWShortcutItemClean)
        flowController_->runCleanupAndExit();
    else if (type == kSWShortcutItemCSAddons)
        flowController_->showDylibsViewControllerAnimated(false);
}

bool SWIntentHandler::shortcutItemsAvailable() const {
    return !SWCurrentBuildProfile().endsBefore(kSWFoundationVersion_iOS_6_0) &&
           NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_9_0;
}

bool SWIntentHandler::shortcutItemsUserPreference() const {
    std::optional<PlistValue> stored = defaults_.objectForKey(kSWShortcutItemsEnabledKey);
    if (!stored || !(stored->isNumber() || stored->isString())) return true;
    return defaults_.boolForKey(kSWShortcutItemsEnabledKey);
}

void SWIntentHandler::setShortcutItemsUserPreference(bool enabled) { defaults_.setBool(enabled, kSWShortcutItemsEnabledKey); }

void SWIntentHandler::refreshShortcutItems() {
    if (!shortcutItemsAvailable()) return;
    UIApplication& application = UIApplication::sharedApplication();
    if (!shortcutItemsUserPreference()) {
        application.setShortcutItems({});
        return;
    }
    application.setShortcutItems({
        {kSWShortcutItemClean, SWLocalizedString("CLEANBTN"), std::nullopt, "QACleanIcon"},
        {kSWShortcutItemCSAddons, SWLocalizedString("MSADDONSLBL"), std::nullopt, "QATweakIcon"},
    });
}
