/*
 * Builds a catalogue of the bundle's string tables at construction, keeping only tables that carry
 * a language name, and orders their names by that name. The user language is one table name held
 * under mutex_. setUserLanguage falls back to a choice derived from the device's language and
 * region, and posts the change outside the lock. Lookups read the user language once, then search
 * its table and the English table in turn, and end at the key itself. loadDefaults and
 * writeDefaults move the choice to and from the standard defaults.
 */
#include "Services/SWLocalizationManager.h"

#include <algorithm>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/NSUserDefaults.h"

namespace {

constexpr const char* kEnglish = "English";
constexpr const char* kLanguageNameKey = "LANGNAME";
constexpr const char* kLanguageDefaultsKey = "language";
// Language names are given in British English.
constexpr const char* kDisplayLocale = "en_GB";

}  // namespace

const std::shared_ptr<SWLocalizationManager>& SWLocalizationManager::sharedLocalizationManager() {
    // A function-local static is initialised only once even when first calls race, so a single
    // manager is built. The heap copy is never freed, so the returned reference stays valid during
    // static destruction.
    static auto* shared =
        new std::shared_ptr<SWLocalizationManager>(std::make_shared<SWLocalizationManager>(NSBundle::mainBundle().bundlePath()));
    return *shared;
}

SWLocalizationManager::SWLocalizationManager(const std::string& bundlePath) {
    // The device's settings live in the mobile user's global preferences;
    // the process runs as root, whose own defaults do not show them.
    std::string firstLanguage = NSLocale::preferredLanguages().front();
    // The name is given in English; an identifier the platform cannot name yields English.
    systemLanguage_ = NSLocale::displayNameForLocaleIdentifier(firstLanguage, kDisplayLocale).value_or(kEnglish);
    systemLocale_ = NSLocale::globalLocaleIdentifier().value_or(kDisplayLocale);

    NSBundle bundle(bundlePath);
    for (const auto& path : bundle.pathsForResourcesOfType("strings")) {
        auto table = NSBundle::stringsTableWithContentsOfFile(path);
        if (!table) continue;
        auto languageName = table->find(kLanguageNameKey);
        // Tables without a language name hold other texts, not a language.
        if (languageName == table->end()) continue;
        // The key is the file name without folder or extension, so ".../French.strings" is stored
        // as "French". A later file with the same base name replaces the earlier one in both maps.
        std::string name = NSStringPathAdditions::stringByDeletingPathExtension(NSStringPathAdditions::lastPathComponent(path));
        languages_[name] = languageName->second;
        tables_[name] = std::move(*table);
    }
    // languages_ is ordered by table name, and the stable sort keeps that order among language
    // names that compare equal ignoring case.
    for (const auto& [name, text] : languages_) languageNames_.push_back(name);
    std::stable_sort(languageNames_.begin(), languageNames_.end(), [this](const std::string& a, const std::string& b) {
        return NSStringCompare::compare(languages_.at(a), languages_.at(b), NSStringCompare::CaseInsensitive) < 0;
    });
}

std::string SWLocalizationManager::localizedStringForKey(const std::string& key) const {
    std::string language = userLanguage();
    // With user language "French" and a key missing from French.strings, the English table
    // answers. If it lacks the key too, the key is returned.
    for (const std::string& name : {language, std::string(kEnglish)}) {
        auto table = tables_.find(name);
        if (table == tables_.end()) continue;
        if (auto text = table->second.find(key); text != table->second.end()) return text->second;
    }
    return key;
}

std::string SWLocalizationManager::deviceLanguage() const {
    // The whole region identifier first: a table may be named after a
    // language together with its country.
    if (auto name = NSLocale::displayNameForLocaleIdentifier(systemLocale_, kDisplayLocale); name && isTable(*name))
        return *name;
    if (isTable(systemLanguage_)) return systemLanguage_;
    // Last comes the language part alone: for "fr_CA" the prefix "fr" is named, giving "French"
    // when such a table exists.
    if (size_t separator = systemLocale_.find_first_of("-_"); separator != std::string::npos) {
        auto name = NSLocale::displayNameForLocaleIdentifier(systemLocale_.substr(0, separator), kDisplayLocale);
        if (name && isTable(*name)) return *name;
    }
    // Taken even when the bundle somehow lacks an English table, so the
    // choice always ends here.
    return kEnglish;
}

void SWLocalizationManager::setUserLanguage(const std::optional<std::string>& name) {
    std::string chosen = (name && isTable(*name)) ? *name : deviceLanguage();
    {
        std::lock_guard lock(mutex_);
        if (chosen == userLanguage_) return;
        userLanguage_ = chosen;
    }
    // Posted after the lock is released, so an observer that calls userLanguage() does not block
    // on the same non-recursive mutex.
    NSNotificationCenter::defaultCenter().postNotificationName(SWLocalizationNotification, this);
}

void SWLocalizationManager::resetUserLanguage() { setUserLanguage(std::nullopt); }

std::string SWLocalizationManager::userLanguage() const {
    std::lock_guard lock(mutex_);
    return userLanguage_;
}

std::vector<std::string> SWLocalizationManager::localizedLanguageNames() const {
    std::vector<std::string> names;
    names.reserve(languageNames_.size());
    // at() finds every entry, since languageNames_ was filled from the keys of languages_.
    for (const auto& name : languageNames_) names.push_back(languages_.at(name));
    return names;
}

std::optional<std::string> SWLocalizationManager::localizedLanguageWithName(const std::string& name) const {
    auto it = languages_.find(name);
    if (it == languages_.end()) return std::nullopt;
    return it->second;
}

void SWLocalizationManager::loadDefaults() {
    setUserLanguage(NSUserDefaults::standardUserDefaults().stringForKey(kLanguageDefaultsKey));
}

void SWLocalizationManager::writeDefaults() {
    std::string language = userLanguage();
    // Nothing is written while no language has been chosen, so a stored choice is not overwritten
    // before then.
    if (!language.empty()) NSUserDefaults::standardUserDefaults().setObject(language, kLanguageDefaultsKey);
}

std::string SWLocalizedString(const std::string& key) {
    return SWLocalizationManager::sharedLocalizationManager()->localizedStringForKey(key);
}
