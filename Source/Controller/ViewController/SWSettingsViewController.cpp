#include "Controller/ViewController/SWSettingsViewController.h"

#include "Controller/ViewController/SWTabBarController.h"
#include "Services/SWLocalizationManager.h"

namespace {
constexpr const char* kTitleKey = "SETLBL";
}  // namespace

SWSettingsViewController::SWSettingsViewController() { SWTabBarController::configureTabBarItem(*this, "SettingsIcon", kTitleKey); }

void SWSettingsViewController::localize() {
    SWTableViewController::localize();
    navigationItem().setTitle(SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(kTitleKey));
}
