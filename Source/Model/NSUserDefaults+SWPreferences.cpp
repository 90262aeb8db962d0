#include "Model/NSUserDefaults+SWPreferences.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <map>
#include <mutex>

#include <sys/stat.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSObjectValue.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/NSStringCompare.h"
#include "Services/SWLocalizationManager.h"

namespace {

constexpr const char* kCleanupSettingsKey = "cleanupSettings";
constexpr const char* kFileTypesKey = "fileTypes";
constexpr const char* kCustomFilesKey = "customFiles";
constexpr const char* kLanguagesToRemoveKey = "languagesToRemove";
constexpr const char* kTestModeKey = "testMode";
constexpr const char* kThemeKey = "theme";
constexpr const char* kAttachments = "ATTACHMENTS";

struct StepTables {
    std::vector<std::string> steps;
    PlistValue::Dictionary defaults;
};

// Built once per Foundation version, which is one per process; tests that
// pretend to run on another system get that system's list.
const StepTables& stepTables() {
    static std::mutex mutex;
    static auto* tables = new std::map<double, StepTables>();
    double version = NSFoundationVersionNumber();
    std::lock_guard lock(mutex);
    auto it = tables->find(version);
    if (it != tables->end()) return it->second;
    StepTables built;
    built.steps = {"ATTACHMENTS", "SAFARI", "APPLICATIONS", "OTAUPDATES"};
    if (version >= kSWFoundationVersion_iOS_8_0) built.steps.push_back("BATTERYDATA");
    for (const char* key : {"DEPENDENCIES", "LOGFILES", "CACHEFILES", "TEMPFILES", "FILETYPECLEANUP", "CUSTOMFILES"}) {
        built.steps.push_back(key);
    }
    for (const auto& key : built.steps) {
        built.defaults[key] = !(key == "ATTACHMENTS" || key == "DEPENDENCIES" || key == "CUSTOMFILES");
    }
    return tables->emplace(version, std::move(built)).first->second;
}

// The mode stored under "ATTACHMENTS". Only a number from 0 to 2 is a mode:
// anything else (a text, a tampered or negative number) reads as off.
uint64_t attachmentsMode(const PlistValue::Dictionary& steps) {
    auto it = steps.find(kAttachments);
    if (it == steps.end()) return SWMessageAttachmentsModeOff;
    auto mode = NSObjectValue::unsignedIntegerValue(it->second);
    return (mode && *mode <= SWMessageAttachmentsModeOn) ? *mode : SWMessageAttachmentsModeOff;
}

// Whether a step of the dictionary is on. The attachments step is on only
// with a valid mode of 1 or 2, so that a value that reads as "off" never
// runs the step.
bool isStepEnabled(const PlistValue::Dictionary& steps, const std::string& key) {
    if (key == kAttachments) return attachmentsMode(steps) != SWMessageAttachmentsModeOff;
    auto it = steps.find(key);
    return it != steps.end() && NSObjectValue::boolValue(it->second).value_or(false);
}

// Letters, marks and digits of any script, and "_", "-", "%".
bool isAllowedFileType(const std::string& type) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(type.data());
    int32_t length = static_cast<int32_t>(type.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
        if (c == '_' || c == '-' || c == '%') continue;
        uint32_t category = U_MASK(u_charType(c));
        if (!(category & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK))) return false;
    }
    return true;
}

// The settings that decide what a clean takes and whether it deletes for
// good. Only the user's own choice of one of them stands in for settings
// that were kept aside; what the application writes back for itself at every
// synchronize (the language, the plug-ins, the excluded applications) does not.
constexpr const char* kCleanSettingKeys[] = {kTestModeKey, kCleanupSettingsKey, kCustomFilesKey, kFileTypesKey};

// The user changes a setting of the clean other than test mode. While kept
// settings make every run a test run, the screens show test mode on: it
// stays on with the new choice, so the change does not turn deletion on
// behind the user's back.
void keepTestModeShown(NSUserDefaults& defaults) {
    if (SWPreferences::keptAsideSettings(defaults)) defaults.setBool(true, kTestModeKey);
}

void storeCleanupSteps(NSUserDefaults& defaults, PlistValue::Dictionary steps) {
    keepTestModeShown(defaults);
    defaults.setObject(std::move(steps), kCleanupSettingsKey);
}

bool isWhitespace(char c) { return c == ' ' || c == '\t'; }
bool isNewline(char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

namespace SWPreferences {

// ---- class methods ------------------------------------------------------------

const std::vector<std::string>& allCleanupSteps() { return stepTables().steps; }

const PlistValue::Dictionary& defaultCleanupSteps() { return stepTables().defaults; }

PlistValue::Array defaultFileTypes() { return {"log", "logs", "tmp", "temp"}; }

std::vector<std::string> enabledCleanupSteps(const PlistValue::Dictionary& steps) {
    std::vector<std::string> enabled;
    for (const auto& key : allCleanupSteps()) {
        if (isStepEnabled(steps, key)) enabled.push_back(key);
    }
    return enabled;
}

void resetCleanupSteps(PlistValue::Dictionary& steps) { steps = defaultCleanupSteps(); }

void resetCleanupStep(const std::string& key, PlistValue::Dictionary& inSteps) {
    const auto& defaults = defaultCleanupSteps();
    if (auto it = defaults.find(key); it != defaults.end()) inSteps.insert_or_assign(key, it->second);
}

void sanitizeCleanupSteps(PlistValue::Dictionary& steps) {
    const auto& defaults = defaultCleanupSteps();
    for (auto& [key, value] : steps) {
        if (key == kAttachments || NSObjectValue::boolValue(value)) continue;
        if (auto it = defaults.find(key); it != defaults.end()) value = it->second;
    }
    auto mode = steps.find(kAttachments);
    if (mode == steps.end()) {
        steps.emplace(kAttachments, PlistValue(int64_t{SWMessageAttachmentsModeOff}));
    } else if (auto value = NSObjectValue::unsignedIntegerValue(mode->second);
               !value || *value > SWMessageAttachmentsModeOn) {
        mode->second = PlistValue(int64_t{SWMessageAttachmentsModeOff});
    }
}

const std::set<std::string>& protectedFileTypes() {
    static const auto* types = new std::set<std::string>{
        "bin", "cpio", "dat", "data", "db", "dmg", "dylib", "h", "jpeg", "jpg",
        "maps", "nib", "plist", "png", "so", "strings", "ttc", "ttf", "xml"};
    return *types;
}

void sanitizeFileTypes(PlistValue::Array& fileTypes) {
    std::erase_if(fileTypes, [](const PlistValue& value) {
        if (!value.isString()) return true;
        const std::string& type = value.stringValue();
        return type.empty() || protectedFileTypes().count(type) > 0 || !isAllowedFileType(type);
    });
    if (fileTypes.empty()) fileTypes = defaultFileTypes();
}

void sanitizeCustomFiles(std::vector<SWCustomFile>& customFiles) {}

// ---- test mode and theme ----------------------------------------------------------

bool testMode(const NSUserDefaults& defaults) { return defaults.boolForKey(kTestModeKey); }

void setTestMode(NSUserDefaults& defaults, bool testMode) { defaults.setBool(testMode, kTestModeKey); }

std::optional<std::string> keptAsideSettings(const NSUserDefaults& defaults) {
    // A setting of the clean chosen since (stored in this process, or in
    // the file an earlier one saved) stands in for the kept ones: the user
    // has chosen anew. Only a stored value is a choice; a registered default
    // is none.
    for (const char* key : kCleanSettingKeys) {
        if (defaults.storedObjectForKey(key)) return std::nullopt;
    }
    if (auto aside = defaults.setAsideFile()) return aside;
    // An earlier run set them aside and no setting of the clean has been
    // chosen since: the defaults still stand in for what the user chose.
    std::string earlier = defaults.path() + ".unreadable";
    struct stat st {};
    if (::lstat(earlier.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return earlier;
    return std::nullopt;
}

std::optional<std::string> theme(const NSUserDefaults& defaults) { return defaults.stringForKey(kThemeKey); }

void setTheme(NSUserDefaults& defaults, const std::optional<std::string>& theme) {
    if (theme) {
        defaults.setObject(*theme, kThemeKey);
    } else {
        defaults.removeObjectForKey(kThemeKey);
    }
}

// ---- cleanup steps --------------------------------------------------------------

PlistValue::Dictionary cleanupSteps(const NSUserDefaults& defaults) {
    if (auto stored = defaults.dictionaryForKey(kCleanupSettingsKey)) return std::move(*stored);
    return defaultCleanupSteps();
}

void setCleanupSteps(NSUserDefaults& defaults, const std::optional<PlistValue::Dictionary>& steps) {
    if (!steps) {
        storeCleanupSteps(defaults, defaultCleanupSteps());
        return;
    }
    PlistValue::Dictionary copy = *steps;
    sanitizeCleanupSteps(copy);
    storeCleanupSteps(defaults, std::move(copy));
}

bool isCleanupStepEnabled(const NSUserDefaults& defaults, const std::string& key) {
    return isStepEnabled(cleanupSteps(defaults), key);
}

void setCleanupStep(NSUserDefaults& defaults, const std::string& key, bool enabled) {
    PlistValue::Dictionary steps = cleanupSteps(defaults);
    steps.insert_or_assign(key, PlistValue(enabled));
    storeCleanupSteps(defaults, std::move(steps));
}

void resetCleanupStep(NSUserDefaults& defaults, const std::string& key) {
    PlistValue::Dictionary steps = cleanupSteps(defaults);
    resetCleanupStep(key, steps);
    storeCleanupSteps(defaults, std::move(steps));
}

void resetCleanupSteps(NSUserDefaults& defaults) { setCleanupSteps(defaults, std::nullopt); }

std::vector<std::string> enabledCleanupSteps(const NSUserDefaults& defaults) {
    return enabledCleanupSteps(cleanupSteps(defaults));
}

uint64_t messageAttachmentsMode(const NSUserDefaults& defaults) { return attachmentsMode(cleanupSteps(defaults)); }

void setMessageAttachmentsMode(NSUserDefaults& defaults, uint64_t mode) {
    if (mode > SWMessageAttachmentsModeOn) mode = SWMessageAttachmentsModeOff;
    PlistValue::Dictionary steps = cleanupSteps(defaults);
    steps.insert_or_assign(kAttachments, PlistValue(mode));
    storeCleanupSteps(defaults, std::move(steps));
}

// ---- file types -------------------------------------------------------------------

std::vector<std::string> fileTypes(const NSUserDefaults& defaults) {
    // Sanitised on the way out as well: the file-type step deletes as root
    // from "/", so an old or edited store must never hand it a protected
    // type, an empty text or a pattern character.
    PlistValue::Array stored = defaults.arrayForKey(kFileTypesKey).value_or(defaultFileTypes());
    sanitizeFileTypes(stored);
    std::vector<std::string> types;
    types.reserve(stored.size());
    for (const auto& type : stored) types.push_back(type.stringValue());
    return types;
}

void setFileTypes(NSUserDefaults& defaults, const std::optional<PlistValue::Array>& fileTypes) {
    PlistValue::Array copy = fileTypes.value_or(PlistValue::Array{});
    sanitizeFileTypes(copy);
    keepTestModeShown(defaults);
    defaults.setObject(std::move(copy), kFileTypesKey);
}

// ---- custom files -----------------------------------------------------------------

std::optional<std::vector<SWCustomFile>> customFiles(const NSUserDefaults& defaults) {
    auto stored = defaults.arrayForKey(kCustomFilesKey);
    if (!stored) return std::nullopt;
    std::vector<SWCustomFile> entries;
    for (const auto& dictionary : *stored) {
        if (auto entry = SWCustomFile::fromDictionary(dictionary)) entries.push_back(std::move(*entry));
    }
    return entries;
}

void setCustomFiles(NSUserDefaults& defaults, const std::optional<std::vector<SWCustomFile>>& customFiles) {
    keepTestModeShown(defaults);
    if (!customFiles || customFiles->empty()) {
        defaults.removeObjectForKey(kCustomFilesKey);
        return;
    }
    PlistValue::Array dictionaries;
    dictionaries.reserve(customFiles->size());
    // An entry whose path or patterns are not UTF-8 could not be stored:
    // it is dropped, and the others are kept.
    for (const auto& entry : *customFiles) {
        PlistValue dictionary(entry.toDictionary());
        if (dictionary.isWritable()) dictionaries.push_back(std::move(dictionary));
    }
    if (dictionaries.empty()) defaults.removeObjectForKey(kCustomFilesKey);
    else defaults.setObject(std::move(dictionaries), kCustomFilesKey);
}

// ---- languages to remove ---------------------------------------------------------

std::optional<std::set<std::string>> languagesToRemove(const NSUserDefaults& defaults) {
    auto stored = defaults.arrayForKey(kLanguagesToRemoveKey);
    if (!stored) return std::nullopt;
    std::set<std::string> languages;
    for (const auto& name : *stored) {
        if (name.isString()) languages.insert(name.stringValue());
    }
    return languages;
}

void setLanguagesToRemove(NSUserDefaults& defaults, const std::optional<std::set<std::string>>& languages) {
    if (!languages || languages->empty()) {
        defaults.removeObjectForKey(kLanguagesToRemoveKey);
        return;
    }
    // Stored sorted, so that the same choice always gives the same file.
    PlistValue::Array names(languages->begin(), languages->end());
    defaults.setObject(std::move(names), kLanguagesToRemoveKey);
}

void addLanguageToRemove(NSUserDefaults& defaults, const std::string& name) {
    std::set<std::string> languages = languagesToRemove(defaults).value_or(std::set<std::string>{});
    languages.insert(name);
    setLanguagesToRemove(defaults, languages);
}

void removeLanguageToRemove(NSUserDefaults& defaults, const std::string& name) {
    std::set<std::string> languages = languagesToRemove(defaults).value_or(std::set<std::string>{});
    languages.erase(name);
    setLanguagesToRemove(defaults, languages);
}

void removeAllLanguagesToRemove(NSUserDefaults& defaults) { defaults.removeObjectForKey(kLanguagesToRemoveKey); }

std::optional<std::vector<std::string>> langFileLines() {
    static std::mutex mutex;
    static std::optional<std::vector<std::string>> kept;
    std::lock_guard lock(mutex);
    if (kept) return kept;
    auto path = NSBundle::mainBundle().pathForResource("lang", "");
    if (!path) return std::nullopt;
    auto text = SWReadRegularFile(*path, SWFileKind::Text);
    if (!text || std::any_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) > 127; }))
        return std::nullopt;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text->size(); ++i) {
        if (i < text->size() && !isNewline((*text)[i])) continue;
        std::string piece = text->substr(start, i - start);
        if (!std::all_of(piece.begin(), piece.end(), isWhitespace)) lines.push_back(std::move(piece));
        start = i + 1;
    }
    kept = std::move(lines);
    return kept;
}

bool isProtectedLanguage(const std::string& name, const SWLocalizationManager& manager) {
    for (const std::string& exclusion : {std::string("English"), manager.systemLanguage(), manager.userLanguage()}) {
        if (NSStringCompare::contains(exclusion, name,
                                      NSStringCompare::CaseInsensitive | NSStringCompare::DiacriticInsensitive))
            return true;
    }
    return false;
}

std::vector<std::string> removableLanguages(const SWLocalizationManager& manager) {
    std::vector<std::string> removable;
    for (const auto& line : langFileLines().value_or(std::vector<std::string>{})) {
        // The first word of the line is the language's name.
        size_t begin = line.find_first_not_of(" \t");
        std::string name = line.substr(begin, line.find_first_of(" \t", begin) - begin);
        if (!isProtectedLanguage(name, manager)) removable.push_back(std::move(name));
    }
    return removable;
}

std::vector<std::string> removableLanguages() {
    return removableLanguages(*SWLocalizationManager::sharedLocalizationManager());
}

Settings& standardSettings() {
    static auto* settings = new Settings(NSUserDefaults::standardUserDefaults());
    return *settings;
}

}  // namespace SWPreferences
