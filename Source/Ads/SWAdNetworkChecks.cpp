#include "Ads/SWAdNetworkChecks.h"

#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>

#include "Foundation/NSString.h"
#include "Foundation/NSTimeZone.h"
#include "Foundation/SWFileRead.h"

namespace {

// The member states' codes as carriers give them, with the old "UK" and
// "EL" and the outlying regions the consent rules also reach; sorted, for a
// binary search with plain comparison.
constexpr const char* kEURegionCountries[] = {
    "AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "EL", "ES", "FI", "FR", "GB", "GF", "GR", "HR", "HU",
    "IE", "IT", "LT", "LU", "LV", "MT", "NL", "PF", "PL", "PT", "RO", "SE", "SI", "SK", "TF", "UK",
};

bool isEURegionCountry(const std::string& code) {
    return std::binary_search(std::begin(kEURegionCountries), std::end(kEURegionCountries), code.c_str(),
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

std::string asciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string asciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

bool isNetworkReachableWithFlags(SCNetworkReachabilityFlags flags) {
    if (!(flags & kSCNetworkReachabilityFlagsReachable)) return false;
    if (!(flags & kSCNetworkReachabilityFlagsConnectionRequired)) return true;
    if ((flags & (kSCNetworkReachabilityFlagsConnectionOnTraffic | kSCNetworkReachabilityFlagsConnectionOnDemand)) &&
        !(flags & kSCNetworkReachabilityFlagsInterventionRequired))
        return true;
    return (flags & kSCNetworkReachabilityFlagsIsWWAN) != 0;
}

bool isNetworkReachable() {
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    SCNetworkReachabilityRef reachability =
        SCNetworkReachabilityCreateWithAddress(reinterpret_cast<const sockaddr*>(&zero), sizeof zero);
    if (!reachability) return false;
    SCNetworkReachabilityFlags flags = 0;
    if (!SCNetworkReachabilityGetFlags(reachability.get(), &flags)) return false;
    return isNetworkReachableWithFlags(flags);
}

bool hostsFileBlocksAds() { return hostsFileBlocksAds("/etc/hosts"); }

bool hostsFileBlocksAds(const std::string& path) {
    // Opened without blocking and checked to be a regular file first, so a
    // pipe or a device in its place cannot hold the controller up.
    SWFileDescriptor fd = SWOpenRegularFile(path);
    if (!fd.valid()) return false;
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) return false;
    // A hosts file this large is taken to be an ad blocker's list.
    if (static_cast<uint64_t>(info.st_size) > kSWHostsFileMaximumBytes) return true;
    auto text = SWReadOpenRegularFile(fd.get(), kSWHostsFileMaximumBytes);
    if (!text) {
        // It grew past the limit between the size and the read.
        return false;
    }
    if (!NSString::isValidUTF8(*text)) return false;
    return asciiLower(*text).find("googleads") != std::string::npos;
}

namespace {

// Steps 1 and 2: the carrier's country, when it tells.
bool carrierIsInEURegion(const std::optional<CTCarrier>& carrier) {
    if (!carrier) return false;
    if (carrier->mobileCountryCode && !carrier->mobileCountryCode->empty() && carrier->mobileCountryCode->front() == '2')
        return true;
    if (!carrier->isoCountryCode) return false;
    std::string code = asciiUpper(*carrier->isoCountryCode);
    return code.size() == 2 && isEURegionCountry(code);
}

// Step 3: the time zone's name.
bool timeZoneIsInEURegion(const std::string& timeZoneName) {
    std::string zone = asciiLower(timeZoneName);
    if (zone.size() > 8) return zone.rfind("europe", 0) == 0;
    // Short names are abbreviations ("GMT", "CET", "UTC"), taken as the
    // region's.
    return true;
}

}  // namespace

bool isEURegion(const std::optional<CTCarrier>& carrier, const std::string& timeZoneName) {
    return carrierIsInEURegion(carrier) || timeZoneIsInEURegion(timeZoneName);
}

bool isEURegion() {
    static std::once_flag once;
    static bool answer = false;
    std::call_once(once, [] {
        if (carrierIsInEURegion(CTTelephonyNetworkInfo().subscriberCellularProvider())) {
            answer = true;
            return;
        }
        NSTimeZone::resetSystemTimeZone();
        answer = timeZoneIsInEURegion(NSTimeZone::systemTimeZone().name());
    });
    return answer;
}
