/*
 * Decides how each simulated ad service behaves and runs the start of that service's client. A
 * behaviour comes from an in-process test override if one is set, otherwise from the device's
 * property-list record, which is read again on every call, and otherwise from the defaults.
 * fromRecord parses one service's dictionary, and record writes a behaviour back under the same
 * names. Each service has one client, kept in a process-wide map. start stores the configuration,
 * then throws, stays silent or posts its completion through report, which runs blocks later on the
 * main queue, after a delay when the delay is positive.
 */
#include "AdClients/SWSimulatedAdClient.h"

#include <cmath>
#include <map>
#include <mutex>

#include "AdClients/SWSimulatedAdViews.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSException.h"

namespace {

// Upper bound in seconds on a record's Delay; fromRecord turns anything above it, anything
// negative and anything not finite into 0.
constexpr double kMaximumDelay = 60;

// Returns the value paired with the record's string under key. It gives nullopt when stringForKey
// yields nothing or the text matches no name, so the caller keeps its default. Matching is exact:
// "Fill" does not match "fill".
template <class Value, size_t N>
std::optional<Value> named(const PlistValue& record, const char* key, const std::pair<const char*, Value> (&names)[N]) {
    auto text = record.stringForKey(key);
    if (!text) return std::nullopt;
    for (const auto& [name, value] : names) {
        if (*text == name) return value;
    }
    return std::nullopt;
}

using Behaviour = SWSimulatedAdBehaviour;
// Name tables shared by parsing and writing; the first entry of each is the name nameOf falls back
// on.
constexpr std::pair<const char*, Behaviour::Start> kStarts[] = {
    {"ready", Behaviour::Start::Ready}, {"raise", Behaviour::Start::Raise}, {"silent", Behaviour::Start::Silent}};
constexpr std::pair<const char*, Behaviour::Load> kLoads[] = {
    {"fill", Behaviour::Load::Fill}, {"fail", Behaviour::Load::Fail}, {"silent", Behaviour::Load::Silent}};
constexpr std::pair<const char*, Behaviour::Interstitial> kInterstitials[] = {
    {"fill", Behaviour::Interstitial::Fill},
    {"fail", Behaviour::Interstitial::Fail},
    {"expired", Behaviour::Interstitial::Expired},
    {"silent", Behaviour::Interstitial::Silent}};

// Reverse lookup for record(): the name paired with value, or the table's first name when no entry
// matches.
template <class Value, size_t N>
const char* nameOf(Value value, const std::pair<const char*, Value> (&names)[N]) {
    for (const auto& [name, v] : names) {
        if (v == value) return name;
    }
    return names[0].first;
}

// Never destroyed, like the clients.
struct Overrides {
    // Guards behaviours, which setForTesting writes and forService reads.
    std::mutex mutex;
    // Per-service test overrides; an entry here wins over the device record.
    std::map<std::string, SWSimulatedAdBehaviour> behaviours;
};
Overrides& overrides() {
    // Allocated on first use and never deleted, so the overrides stay usable during static
    // destruction.
    static auto* state = new Overrides();
    return *state;
}

}  // namespace

SWSimulatedAdBehaviour SWSimulatedAdBehaviour::fromRecord(const PlistValue& record) {
    SWSimulatedAdBehaviour behaviour;
    // A non-dictionary entry yields every default: ready, fill, fill, no delay.
    if (!record.isDictionary()) return behaviour;
    behaviour.start = named(record, "Start", kStarts).value_or(behaviour.start);
    behaviour.banner = named(record, "Banner", kLoads).value_or(behaviour.banner);
    behaviour.interstitial = named(record, "Interstitial", kInterstitials).value_or(behaviour.interstitial);
    // Delay is looked at only when the key is present. A boolean counts as 0, and so does a value
    // with no number. Example: 90 exceeds kMaximumDelay and becomes 0, not 60, while 2.5 stays
    // 2.5.
    if (const PlistValue* delay = record.objectForKey("Delay")) {
        double seconds = delay->isBoolean() ? 0 : delay->numberValue().value_or(0);
        behaviour.delay = std::isfinite(seconds) && seconds >= 0 && seconds <= kMaximumDelay ? seconds : 0;
    }
    return behaviour;
}

// Writes the behaviour in the shape fromRecord reads, so for in-range values fromRecord(record())
// gives back the same behaviour.
PlistValue SWSimulatedAdBehaviour::record() const {
    return PlistValue::Dictionary{{"Start", nameOf(start, kStarts)},
                                  {"Banner", nameOf(banner, kLoads)},
                                  {"Interstitial", nameOf(interstitial, kInterstitials)},
                                  {"Delay", delay}};
}

SWSimulatedAdBehaviour SWSimulatedAdBehaviour::forService(const std::string& service) {
    {
        Overrides& state = overrides();
        std::lock_guard lock(state.mutex);
        // The lock covers only the map lookup and is released before the file is read.
        if (auto found = state.behaviours.find(service); found != state.behaviours.end()) return found->second;
    }
    // Read at every use: a test may change the device's record between runs
    // of one process, and it is a small file.
    auto record = PlistValue::readFile(kSWSimulatedAdClientsPlistPath);
    // A missing file and a service the record does not name both give the defaults.
    const PlistValue* entry = record ? record->objectForKey(service) : nullptr;
    return entry ? fromRecord(*entry) : SWSimulatedAdBehaviour{};
}

// Passing nullopt erases the override, so the next forService call reads the device record again.
void SWSimulatedAdBehaviour::setForTesting(const std::string& service, std::optional<SWSimulatedAdBehaviour> behaviour) {
    Overrides& state = overrides();
    std::lock_guard lock(state.mutex);
    if (behaviour) {
        state.behaviours[service] = *behaviour;
    } else {
        state.behaviours.erase(service);
    }
}

SWSimulatedAdClient& SWSimulatedAdClient::shared(const std::string& service) {
    // Main thread only, as every client call; never destroyed, since reports
    // may still be queued when the process ends.
    static auto* clients = new std::map<std::string, std::unique_ptr<SWSimulatedAdClient>>();
    // operator[] inserts an empty pointer for a new service, and the next line fills it; later
    // calls with the same name return that same client.
    auto& client = (*clients)[service];
    if (!client) client.reset(new SWSimulatedAdClient(service));
    return *client;
}

// A positive delay is converted to nanoseconds, e.g. 1.5 s becomes 1500000000. Otherwise the block
// is posted with dispatch_async, so even a zero-delay report never runs inside the caller.
void SWSimulatedAdClient::report(double delay, std::function<void()> block) const {
    if (delay > 0) {
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(delay * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), std::move(block));
    } else {
        dispatch_async(dispatch_get_main_queue(), std::move(block));
    }
}

// The configuration is stored before the behaviour is checked, so startConfiguration reflects this
// call even when start then throws or stays silent.
void SWSimulatedAdClient::start(SWSimulatedAdStartConfiguration configuration, std::function<void()> completionHandler) {
    configuration_ = std::move(configuration);
    SWSimulatedAdBehaviour behaviour = SWSimulatedAdBehaviour::forService(service_);
    switch (behaviour.start) {
        case SWSimulatedAdBehaviour::Start::Raise:
            // Thrown synchronously from start: the handler is never called and started_ is left as
            // it was.
            throw NSException(NSInternalInconsistencyException, service_ + " (simulated) could not start");
        case SWSimulatedAdBehaviour::Start::Silent: return;
        case SWSimulatedAdBehaviour::Start::Ready: break;
    }
    // started_ turns true only when this block runs, so isStarted stays false until the main queue
    // reaches it, even with a delay of 0.
    report(behaviour.delay, [this, completionHandler = std::move(completionHandler)] {
        started_ = true;
        if (completionHandler) completionHandler();
    });
}

// Clears what start, setTestDeviceIdentifiers and loads recorded; the behaviour overrides live
// elsewhere and are untouched.
void SWSimulatedAdClient::resetForTesting() {
    started_ = false;
    configuration_.reset();
    testDevices_.clear();
    requests_.clear();
}

// The view keeps a reference to this client; it does not own it.
std::shared_ptr<SWSimulatedBannerView> SWSimulatedAdClient::makeBannerView(CGSize size, std::string adUnitIdentifier) {
    return std::make_shared<SWSimulatedBannerView>(*this, size, std::move(adUnitIdentifier));
}

std::shared_ptr<SWSimulatedInterstitial> SWSimulatedAdClient::makeInterstitial(std::string adUnitIdentifier) {
    return std::make_shared<SWSimulatedInterstitial>(*this, std::move(adUnitIdentifier));
}
