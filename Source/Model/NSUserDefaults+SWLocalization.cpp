/*
 * Keeps the stored removal list free of protected languages whenever the localization manager
 * posts: protected names are erased and the rest written back.
 */
#include "Model/NSUserDefaults+SWLocalization.h"

#include "Model/NSUserDefaults+SWPreferences.h"
#include "Services/SWLocalizationManager.h"

namespace SWLocalization {

void localize(NSUserDefaults& defaults, const NSNotification& notification) {
    const SWLocalizationManager* manager = notification.objectAs<SWLocalizationManager>();
    if (!manager) return;
    auto languages = SWPreferences::languagesToRemove(defaults);
    // An absent key stays absent instead of being written as empty.
    if (!languages) return;
    std::erase_if(*languages, [&](const std::string& name) { return SWPreferences::isProtectedLanguage(name, *manager); });
    SWPreferences::setLanguagesToRemove(defaults, languages);
}

}  // namespace SWLocalization
