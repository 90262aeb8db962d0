#include "CoreTelephony/CTTelephonyNetworkInfo.h"

#include <mutex>

#include "Foundation/PropertyList.h"

namespace {

// Never destroyed: another thread may ask while the process exits.
struct Override {
    std::mutex mutex;
    std::optional<std::optional<CTCarrier>> carrier;
};
Override& override() {
    static auto* state = new Override();
    return *state;
}

// A code longer than this is no code of a card (names are at most a few
// dozen characters); it is left out rather than carried around.
constexpr size_t kMaximumFieldBytes = 64;

std::optional<CTCarrier> readCarrier() {
    auto record = PlistValue::readFile(kSWCellularCarrierPlistPath);
    if (!record || !record->isDictionary()) return std::nullopt;
    auto field = [&](const char* key) -> std::optional<std::string> {
        auto text = record->stringForKey(key);
        if (!text || text->size() > kMaximumFieldBytes) return std::nullopt;
        return text;
    };
    return CTCarrier{field(kSWCellularCarrierNameKey), field(kSWCellularCarrierMobileCountryCodeKey),
                     field(kSWCellularCarrierMobileNetworkCodeKey), field(kSWCellularCarrierISOCountryCodeKey)};
}

}  // namespace

std::optional<CTCarrier> CTTelephonyNetworkInfo::subscriberCellularProvider() const {
    Override& state = override();
    {
        std::lock_guard lock(state.mutex);
        if (state.carrier) return *state.carrier;
    }
    return readCarrier();
}

void CTTelephonyNetworkInfo::setProviderForTesting(std::optional<std::optional<CTCarrier>> carrier) {
    Override& state = override();
    std::lock_guard lock(state.mutex);
    state.carrier = std::move(carrier);
}
