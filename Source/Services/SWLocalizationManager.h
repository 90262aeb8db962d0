#pragma once
// The language of the touch interface: the string tables of the bundle
// ("English.strings", "French.strings", ...), the user's choice among them
// (kept under "language" in the defaults), a choice derived from the
// device's language and region when there is none, and texts looked up with
// English as the fallback.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "Foundation/NSBundle.h"

// Posted (object: the manager) after every change of the user language.
inline constexpr const char* SWLocalizationNotification = "SWLocalizationNotification";

class SWLocalizationManager : public SWUserDefaultsSync {
public:
    // The one manager of the process, over the main bundle; created on the
    // first call, never destroyed.
    static const std::shared_ptr<SWLocalizationManager>& sharedLocalizationManager();

    // A manager over the tables of the bundle folder at bundlePath. Reads
    // the tables and the device's settings at once; the user language stays
    // empty until loadDefaults or setUserLanguage.
    explicit SWLocalizationManager(const std::string& bundlePath);

    // The text of key in the user language's table, else in "English",
    // else the key itself.
    std::string localizedStringForKey(const std::string& key) const;

    // Takes name when it is a table; otherwise (also for nullopt) the choice
    // derived from the device. Posts SWLocalizationNotification once when
    // the language changed, nothing when it stays the same.
    void setUserLanguage(const std::optional<std::string>& name);
    // Chooses the language from the device's settings.
    void resetUserLanguage();
    std::string userLanguage() const;

    // Table names sorted case-insensitively by their own language names.
    const std::vector<std::string>& languageNames() const { return languageNames_; }
    // The "LANGNAME" texts in the order of languageNames().
    std::vector<std::string> localizedLanguageNames() const;
    std::optional<std::string> localizedLanguageWithName(const std::string& name) const;

    // The English name of the device's first preferred language ("English",
    // "French (France)"); "English" when it cannot be named.
    const std::string& systemLanguage() const { return systemLanguage_; }
    // The device's region identifier ("AppleLocale"); "en_GB" when unset.
    const std::string& systemLocale() const { return systemLocale_; }

    // SWUserDefaultsSync, on the standard defaults key "language".
    void loadDefaults() override;
    void writeDefaults() override;

private:
    bool isTable(const std::string& name) const { return tables_.count(name) > 0; }
    std::string deviceLanguage() const;

    std::map<std::string, NSStringsTable> tables_;    // table name to its texts
    std::map<std::string, std::string> languages_;    // table name to "LANGNAME"
    std::vector<std::string> languageNames_;
    std::string systemLanguage_;
    std::string systemLocale_;

    mutable std::mutex mutex_;
    std::string userLanguage_;
};

// The shared manager's text of key, as every screen looks its texts up.
std::string SWLocalizedString(const std::string& key);
