/*
 * Checks the make-device options that describe the device's surroundings, then writes them into a
 * device image as property lists and one link. The parse functions validate strings only, except
 * parseAdClient, which also stores the decoded behaviour in the options. main calls them while
 * reading its arguments, before install, and install relies on that: it indexes the carrier's
 * parts without counting them. install writes four things in order, stopping at the first failure:
 * the reachability record (only when there are flags), the ad clients' record for every service,
 * the carrier record and the time-zone link.
 */
#include "DeviceWorld.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "CoreTelephony/CTTelephonyNetworkInfo.h"
#include "Foundation/NSTimeZone.h"
#include "SystemConfiguration/SCNetworkReachability.h"

namespace {

// These are the services install writes a record for and the only names parseAdClient accepts.
// Their order here is the order in which the ad clients' record is filled.
const char* const kServices[] = {"AdMob", "AdColony", "MoPub"};

// Keeps empty parts. getline drops a trailing empty part, so the check below adds it back: "a,b,"
// gives {"a", "b", ""} and ",a" gives {"", "a"}, while "" gives no parts at all.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// Any value other than the three words is taken as comma-joined flag names, which parseNetwork has
// already checked. "none" gives no flags, so install writes no reachability record.
std::vector<std::string> networkFlags(const std::string& value) {
    if (value == "wifi") return {"Reachable"};
    if (value == "cellular") return {"Reachable", "TransientConnection", "IsWWAN"};
    if (value == "none") return {};
    return split(value, ',');
}

// Starts from the default-constructed behaviour, which "fill" (and any other word) keeps as it is.
// "fail" changes only the banner and the interstitial and leaves the start at its default, while
// "silent" changes all three.
SWSimulatedAdBehaviour behaviourFor(const std::string& adClients) {
    SWSimulatedAdBehaviour behaviour;
    if (adClients == "fail") {
        behaviour.banner = SWSimulatedAdBehaviour::Load::Fail;
        behaviour.interstitial = SWSimulatedAdBehaviour::Interstitial::Fail;
    } else if (adClients == "silent") {
        behaviour.start = SWSimulatedAdBehaviour::Start::Silent;
        behaviour.banner = SWSimulatedAdBehaviour::Load::Silent;
        behaviour.interstitial = SWSimulatedAdBehaviour::Interstitial::Silent;
    }
    return behaviour;
}

// True only for a non-empty string made up entirely of ASCII digits.
bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

namespace DeviceWorld {

// Each comma-separated part must be a name SWNetworkReachabilityFlagNamed knows. An empty value
// splits into no parts, so it passes, and in install it acts like "none".
bool parseNetwork(const std::string& value, std::string& error) {
    if (value == "wifi" || value == "cellular" || value == "none") return true;
    for (const auto& name : split(value, ',')) {
        if (!SWNetworkReachabilityFlagNamed(name.c_str())) {
            error = "--network: \"" + name + "\" is neither wifi, cellular, none nor a reachability flag";
            return false;
        }
    }
    return true;
}

bool parseAdClients(const std::string& value, std::string& error) {
    if (value == "fill" || value == "fail" || value == "silent") return true;
    error = "--ad-clients takes fill, fail or silent";
    return false;
}

// Worked example: "MoPub=ready,fill,expired,0.5" gives the service "MoPub" and four parts. Without
// an '=', substr(0, npos) takes the whole text as the service and there are no parts, so the value
// is refused. On any refusal the options stay untouched; a later --ad-client for the same service
// replaces the earlier one.
bool parseAdClient(const std::string& value, DeviceWorldOptions& options, std::string& error) {
    size_t equals = value.find('=');
    std::string service = value.substr(0, equals);
    bool known = false;
    for (const char* name : kServices) known = known || service == name;
    auto parts = equals == std::string::npos ? std::vector<std::string>{} : split(value.substr(equals + 1), ',');
    if (!known || parts.size() < 3 || parts.size() > 4) {
        error = "--ad-client takes SERVICE=START,BANNER,INTERSTITIAL[,DELAY] (AdMob, AdColony or MoPub)";
        return false;
    }
    PlistValue::Dictionary record{{"Start", parts[0]}, {"Banner", parts[1]}, {"Interstitial", parts[2]}};
    if (parts.size() == 4) {
        char* end = nullptr;
        // *end must reach the terminator, so "0.5s" is refused. A NaN fails both comparisons and
        // is refused by the range test as well.
        double delay = std::strtod(parts[3].c_str(), &end);
        if (parts[3].empty() || *end != '\0' || !(delay >= 0 && delay <= 60)) {
            error = "--ad-client: the delay is seconds from 0 to 60";
            return false;
        }
        record["Delay"] = delay;
    }
    // Round-trips the words through fromRecord and record(): a word the decoder did not understand
    // comes back as its default and so differs from what was given. A word that simply names the
    // default passes.
    SWSimulatedAdBehaviour behaviour = SWSimulatedAdBehaviour::fromRecord(PlistValue(record));
    // Each word must have been understood: one that was not kept its default.
    PlistValue::Dictionary back = behaviour.record().dictionaryValue();
    for (const char* key : {"Start", "Banner", "Interstitial"}) {
        if (back[key].stringValue() != record[key].stringValue()) {
            error = std::string("--ad-client: unknown ") + key + " \"" + record[key].stringValue() +
                    "\" (Start: ready, raise, silent; Banner: fill, fail, silent; Interstitial: fill, fail, "
                    "expired, silent)";
            return false;
        }
    }
    options.adClient[service] = behaviour;
    return true;
}

// The MCC must be exactly three digits and the ISO code one to three characters. "262:de" passes,
// "262:de:" passes with an empty name, "262" fails, and a name containing ':' makes four parts and
// fails.
bool parseCarrier(const std::string& value, std::string& error) {
    auto parts = split(value, ':');
    if (value == "none" || (parts.size() >= 2 && parts.size() <= 3 && isDigits(parts[0]) && parts[0].size() == 3 &&
                            parts[1].size() <= 3 && !parts[1].empty()))
        return true;
    error = "--carrier takes none or MCC:ISO[:NAME] (262:de)";
    return false;
}

// A zone counts as valid when NSTimeZone derives a non-empty zone name from "zoneinfo/" plus the
// value, the same shape of path the link written by install ends in.
bool parseTimeZone(const std::string& value, std::string& error) {
    if (!NSTimeZone::zoneNameFromLinkTarget("zoneinfo/" + value).empty()) return true;
    error = "--time-zone takes a zone name (Europe/Berlin)";
    return false;
}

bool install(const DeviceImage& device, const DeviceWorldOptions& options, std::string& error) {
    // Reads errno as it stands right after the failing write, so each call must come directly
    // after the step that failed.
    auto failed = [&](const std::string& what) {
        error = "cannot write " + what + ": " + std::strerror(errno);
        return false;
    };
    auto flags = networkFlags(options.network);
    // The reachability record is written only when there are flags; "none" and an empty value
    // leave no record, which means nothing is reachable.
    if (!flags.empty()) {
        PlistValue::Array names(flags.begin(), flags.end());
        if (!device.writePlist(kSWNetworkReachabilityPlistPath,
                               PlistValue::Dictionary{{kSWNetworkReachabilityFlagsKey, names}}))
            return failed("the reachability record");
    }
    PlistValue::Dictionary clients;
    // The ad clients' record is always written, one entry per service: the --ad-client behaviour
    // when one was given for that service, otherwise the shared --ad-clients behaviour.
    for (const char* service : kServices) {
        auto given = options.adClient.find(service);
        clients[service] = (given != options.adClient.end() ? given->second : behaviourFor(options.adClients)).record();
    }
    if (!device.writePlist(kSWSimulatedAdClientsPlistPath, clients)) return failed("the ad clients' record");
    if (options.carrier && *options.carrier != "none") {
        // parts[0] and parts[1] exist because parseCarrier accepted the value. The network code is
        // always "01", and the name is added only when a third part was given.
        auto parts = split(*options.carrier, ':');
        PlistValue::Dictionary carrier{{kSWCellularCarrierMobileCountryCodeKey, parts[0]},
                                       {kSWCellularCarrierMobileNetworkCodeKey, "01"},
                                       {kSWCellularCarrierISOCountryCodeKey, parts[1]}};
        if (parts.size() == 3) carrier[kSWCellularCarrierNameKey] = parts[2];
        if (!device.writePlist(kSWCellularCarrierPlistPath, carrier)) return failed("the carrier record");
    }
    if (options.timeZone) {
        // The link's parent folder is made first because the link cannot be created without it.
        // The target is the device path of the zone file.
        if (!device.makeDirectory("/private/var/db/timezone") ||
            !device.makeLink(kSWSystemTimeZoneLinkPath, "/usr/share/zoneinfo/" + *options.timeZone))
            return failed("the time zone's link");
    }
    return true;
}

}  // namespace DeviceWorld
