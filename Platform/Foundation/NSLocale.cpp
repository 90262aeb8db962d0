#include "Foundation/NSLocale.h"

#include <mutex>
#include <optional>

#include "Foundation/PropertyList.h"

namespace {

struct GlobalPreferences {
    std::string locale = "en_US";
    std::vector<std::string> languages = {"en"};
};

std::mutex gMutex;
std::optional<GlobalPreferences> gCache;

GlobalPreferences load() {
    GlobalPreferences prefs;
    auto plist = PlistValue::readFile(kSWGlobalPreferencesPath);
    if (!plist) return prefs;
    if (auto locale = plist->stringForKey("AppleLocale"); locale && !locale->empty()) prefs.locale = *locale;
    if (const PlistValue* languages = plist->objectForKey("AppleLanguages"); languages && languages->isArray()) {
        std::vector<std::string> list;
        for (const auto& item : languages->arrayValue()) {
            if (item.isString() && !item.stringValue().empty()) list.push_back(item.stringValue());
        }
        if (!list.empty()) prefs.languages = std::move(list);
    }
    return prefs;
}

GlobalPreferences current() {
    std::lock_guard lock(gMutex);
    if (!gCache) gCache = load();
    return *gCache;
}

}  // namespace

namespace NSLocale {

std::string currentLocaleIdentifier() { return current().locale; }

std::vector<std::string> preferredLanguages() { return current().languages; }

void resetCache() {
    std::lock_guard lock(gMutex);
    gCache.reset();
}

}  // namespace NSLocale
