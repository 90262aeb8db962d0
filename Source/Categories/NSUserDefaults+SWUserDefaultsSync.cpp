#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <vector>

#include "Foundation/NSNotificationCenter.h"

namespace {

struct Registration {
    std::weak_ptr<SWUserDefaultsSync> object;
    NSObserverToken token;
};

struct Registrations {
    std::mutex mutex;
    std::vector<Registration> list;
};

Registrations& registrations() {
    static Registrations* state = new Registrations();
    return *state;
}

// Installed when this category is loaded, before the system's code runs,
// so the standard defaults answer the registered values from their first
// use on.
const bool kDefaultSettingsInstalled = [] {
    NSUserDefaults::addStandardUserDefaultsSetUp(NSUserDefaults_SWUserDefaultsSync::registerDefaultSettings);
    return true;
}();

}  // namespace

namespace NSUserDefaults_SWUserDefaultsSync {

void registerObject(NSUserDefaults& defaults, const std::shared_ptr<SWUserDefaultsSync>& object) {
    if (!object) return;
    object->registerDefaults();
    object->loadDefaults();
    std::weak_ptr<SWUserDefaultsSync> weak = object;
    NSObserverToken token = NSNotificationCenter::defaultCenter().addObserverForName(
        SWUserDefaultsWillSynchronizeNotification, nullptr, [weak](const NSNotification&) {
            if (auto strong = weak.lock()) strong->writeDefaults();
        });
    std::vector<Registration> expired;
    {
        Registrations& state = registrations();
        std::lock_guard lock(state.mutex);
        // Registrations of objects that are gone are dropped, outside the
        // lock, as they come by.
        auto gone = std::partition(state.list.begin(), state.list.end(),
                                   [](const Registration& r) { return !r.object.expired(); });
        std::move(gone, state.list.end(), std::back_inserter(expired));
        state.list.erase(gone, state.list.end());
        state.list.push_back({weak, std::move(token)});
    }
}

void registerDefaultSettings(NSUserDefaults& defaults) {
    (void)kDefaultSettingsInstalled;
    defaults.registerDefaults({{"warningPopups", true}});
}

}  // namespace NSUserDefaults_SWUserDefaultsSync
