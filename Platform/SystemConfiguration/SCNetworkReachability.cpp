#include "SystemConfiguration/SCNetworkReachability.h"

#include <netinet/in.h>
#include <sys/stat.h>

#include <cerrno>

#include <cstring>
#include <mutex>

#include "Foundation/PropertyList.h"

namespace {

struct FlagName {
    const char* name;
    SCNetworkReachabilityFlags flag;
};
constexpr FlagName kFlagNames[] = {
    {"TransientConnection", kSCNetworkReachabilityFlagsTransientConnection},
    {"Reachable", kSCNetworkReachabilityFlagsReachable},
    {"ConnectionRequired", kSCNetworkReachabilityFlagsConnectionRequired},
    {"ConnectionOnTraffic", kSCNetworkReachabilityFlagsConnectionOnTraffic},
    {"InterventionRequired", kSCNetworkReachabilityFlagsInterventionRequired},
    {"ConnectionOnDemand", kSCNetworkReachabilityFlagsConnectionOnDemand},
    {"IsLocalAddress", kSCNetworkReachabilityFlagsIsLocalAddress},
    {"IsDirect", kSCNetworkReachabilityFlagsIsDirect},
    {"IsWWAN", kSCNetworkReachabilityFlagsIsWWAN},
};

// Never destroyed: another thread may ask while the process exits.
struct Override {
    std::mutex mutex;
    std::optional<std::optional<SCNetworkReachabilityFlags>> flags;
};
Override& override() {
    static auto* state = new Override();
    return *state;
}

// The record is read at every question: the network may come and go while
// the process runs, and the record is a few hundred bytes.
std::optional<SCNetworkReachabilityFlags> readFlags() {
    std::string error;
    auto record = PlistValue::readFile(kSWNetworkReachabilityPlistPath, &error);
    if (!record) {
        // No record: a device without network. A record that is there but
        // cannot be read says nothing.
        struct stat info;
        return ::lstat(kSWNetworkReachabilityPlistPath, &info) != 0 && errno == ENOENT
                   ? std::optional<SCNetworkReachabilityFlags>(0)
                   : std::nullopt;
    }
    if (!record->isDictionary()) return std::nullopt;
    SCNetworkReachabilityFlags flags = 0;
    if (const PlistValue* names = record->objectForKey(kSWNetworkReachabilityFlagsKey); names && names->isArray()) {
        for (const PlistValue& name : names->arrayValue()) {
            if (!name.isString()) continue;
            if (auto flag = SWNetworkReachabilityFlagNamed(name.stringValue().c_str())) flags |= *flag;
        }
    }
    return flags;
}

}  // namespace

std::optional<SCNetworkReachabilityFlags> SWNetworkReachabilityFlagNamed(const char* name) {
    for (const FlagName& entry : kFlagNames) {
        if (std::strcmp(entry.name, name) == 0) return entry.flag;
    }
    return std::nullopt;
}

SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const sockaddr* address, socklen_t length) {
    if (!address) return nullptr;
    if (address->sa_family == AF_INET && length < static_cast<socklen_t>(sizeof(sockaddr_in))) return nullptr;
    if (address->sa_family == AF_INET6 && length < static_cast<socklen_t>(sizeof(sockaddr_in6))) return nullptr;
    if ((address->sa_family != AF_INET && address->sa_family != AF_INET6) || length > sizeof(sockaddr_storage))
        return nullptr;
    sockaddr_storage copy{};
    std::memcpy(&copy, address, length);
    return std::make_unique<SCNetworkReachability>(copy);
}

bool SCNetworkReachabilityGetFlags(const SCNetworkReachability* target, SCNetworkReachabilityFlags* flags) {
    if (!target || !flags) return false;
    std::optional<SCNetworkReachabilityFlags> read;
    {
        Override& state = override();
        std::lock_guard lock(state.mutex);
        if (state.flags) {
            read = *state.flags;
        } else {
            read = readFlags();
        }
    }
    if (!read) return false;
    // Every address of the device's one network answers alike: the sandbox
    // has no routes to tell them apart.
    *flags = *read;
    return true;
}

void SWSetNetworkReachabilityForTesting(std::optional<std::optional<SCNetworkReachabilityFlags>> flags) {
    Override& state = override();
    std::lock_guard lock(state.mutex);
    state.flags = std::move(flags);
}
