#pragma once
// What a device knows of the world beyond itself, written into its image
// for the platform's stand-ins to read: whether the network is reachable
// (SystemConfiguration), the SIM card's carrier (CoreTelephony), the system
// time zone's link (Foundation's NSTimeZone) and what the simulated ad
// clients do (AdClients).

#include <map>
#include <optional>
#include <string>

#include "AdClients/SWSimulatedAdClient.h"
#include "DeviceImage.h"

struct DeviceWorldOptions {
    // "none" (no record: nothing reachable, the default), "wifi",
    // "cellular", or flag names joined by commas ("Reachable,ConnectionRequired").
    std::string network = "none";
    // Every service's client: "fill" (starts, loads), "fail" (starts, every
    // load fails) or "silent" (never answers at all).
    std::string adClients = "fill";
    // Finer control per service ("AdMob", "AdColony", "MoPub").
    std::map<std::string, SWSimulatedAdBehaviour> adClient;
    // "MCC:ISO" or "MCC:ISO:NAME" ("262:de:Telekom"); nullopt for no SIM card.
    std::optional<std::string> carrier;
    // A zone of the zone database ("Europe/Berlin"); nullopt for no link.
    std::optional<std::string> timeZone;
};

namespace DeviceWorld {

// Checks an option's value; false (with a reason) when it is unusable.
bool parseNetwork(const std::string& value, std::string& error);
bool parseAdClients(const std::string& value, std::string& error);
// "SERVICE=START,BANNER,INTERSTITIAL[,DELAY]" ("MoPub=ready,fill,expired,0.5").
bool parseAdClient(const std::string& value, DeviceWorldOptions& options, std::string& error);
bool parseCarrier(const std::string& value, std::string& error);
bool parseTimeZone(const std::string& value, std::string& error);

bool install(const DeviceImage& device, const DeviceWorldOptions& options, std::string& error);

}  // namespace DeviceWorld
