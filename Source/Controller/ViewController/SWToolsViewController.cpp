#include "Controller/ViewController/SWToolsViewController.h"

#include "Controller/ViewController/SWTabBarController.h"
#include "Services/SWLocalizationManager.h"

namespace {
constexpr const char* kTitleKey = "ADVANCEDLBL";
}  // namespace

SWToolsViewController::SWToolsViewController() { SWTabBarController::configureTabBarItem(*this, "AdvancedIcon", kTitleKey); }

void SWToolsViewController::localize() {
    SWTableViewController::localize();
    navigationItem().setTitle(SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(kTitleKey));
}
