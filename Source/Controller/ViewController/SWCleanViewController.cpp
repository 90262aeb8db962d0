#include "Controller/ViewController/SWCleanViewController.h"

#include "Controller/ViewController/SWTabBarController.h"
#include "Services/SWLocalizationManager.h"

namespace {
constexpr const char* kTitleKey = "CLEANBTN";
}  // namespace

SWCleanViewController::SWCleanViewController() { SWTabBarController::configureTabBarItem(*this, "CleanIcon", kTitleKey); }

void SWCleanViewController::localize() {
    SWTableViewController::localize();
    navigationItem().setTitle(SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(kTitleKey));
}
