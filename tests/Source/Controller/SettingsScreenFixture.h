#pragma once
// A settings screen over stand-ins, for tests that need the Settings tab's
// root without the composition root: an ad controller that never fetches
// (the hosts file "blocks" ads), a plug-in loader of its own and a shortcut
// preference kept in memory. The stand-ins live as long as the process.

#include <memory>

#include "Ads/SWAdController.h"
#include "Controller/ViewController/SWSettingsViewController.h"
#include "Model/Plugins/SWPluginLoader.h"
#include "Services/SWLocalizationManager.h"

namespace SWTest {

// The shortcut preference in memory; counts the refreshes.
class MemoryShortcutPreference : public SWShortcutItemsPreference {
public:
    bool available = true;
    bool preference = true;
    int refreshes = 0;
    bool shortcutItemsAvailable() const override { return available; }
    bool shortcutItemsUserPreference() const override { return preference; }
    void setShortcutItemsUserPreference(bool enabled) override { preference = enabled; }
    void refreshShortcutItems() override { ++refreshes; }
};

inline std::shared_ptr<SWAdController> quietAdController() {
    SWAdController::Environment environment{[] { return false; }, [] { return true; }, [] { return false; }};
    return SWAdController::make(nullptr, std::move(environment));
}

inline std::shared_ptr<SWSettingsViewController> makeSettingsScreen(SWRemovalSettings& settings,
                                                                   SWShortcutItemsPreference* shortcuts = nullptr) {
    static auto* memory = new MemoryShortcutPreference();
    return std::make_shared<SWSettingsViewController>(&settings, SWLocalizationManager::sharedLocalizationManager(),
                                                      std::make_shared<SWPluginLoader>(), quietAdController(),
                                                      shortcuts ? shortcuts : memory, nullptr);
}

}  // namespace SWTest
