#pragma once
// Reachability: whether the device could reach an address, as the system's
// network configuration reports it. A device image has no network of its
// own (the sandbox has only its loopback), so what the device reports is a
// fact of the image: the stand-in record at kSWNetworkReachabilityPlistPath,
// written by make-device (--network), naming the flags in force. Without a
// record nothing is reachable; a record that cannot be read, or is no
// dictionary, makes the flags unreadable.

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <optional>

inline constexpr const char* kSWNetworkReachabilityPlistPath =
    "/private/var/preferences/SystemConfiguration/NetworkReachability.plist";
// Its key: an array of flag names ("Reachable", "IsWWAN", ...: the names of
// the flags below without their prefix).
inline constexpr const char* kSWNetworkReachabilityFlagsKey = "Flags";

using SCNetworkReachabilityFlags = uint32_t;
enum : SCNetworkReachabilityFlags {
    kSCNetworkReachabilityFlagsTransientConnection = 1u << 0,
    kSCNetworkReachabilityFlagsReachable = 1u << 1,
    kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2,
    kSCNetworkReachabilityFlagsConnectionOnTraffic = 1u << 3,
    kSCNetworkReachabilityFlagsInterventionRequired = 1u << 4,
    kSCNetworkReachabilityFlagsConnectionOnDemand = 1u << 5,
    kSCNetworkReachabilityFlagsIsLocalAddress = 1u << 16,
    kSCNetworkReachabilityFlagsIsDirect = 1u << 17,
    kSCNetworkReachabilityFlagsIsWWAN = 1u << 18,
};

// The flag of a name in the record ("Reachable"), nullopt for no flag.
std::optional<SCNetworkReachabilityFlags> SWNetworkReachabilityFlagNamed(const char* name);

// A reference for one address. Released when it goes.
class SCNetworkReachability {
public:
    explicit SCNetworkReachability(const sockaddr_storage& address) : address_(address) {}
    const sockaddr_storage& address() const { return address_; }

private:
    sockaddr_storage address_;
};
using SCNetworkReachabilityRef = std::unique_ptr<SCNetworkReachability>;

// A reference for an IPv4 or IPv6 address record; nullptr for no address, a
// family other than those two, or a length that does not fit the family.
SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const sockaddr* address, socklen_t length);

// The flags for the reference's address; false when they cannot be read.
bool SCNetworkReachabilityGetFlags(const SCNetworkReachability* target, SCNetworkReachabilityFlags* flags);

// Lets host tests pretend the device reports these flags (nullopt: the
// flags cannot be read); resetting goes back to reading the device.
void SWSetNetworkReachabilityForTesting(std::optional<std::optional<SCNetworkReachabilityFlags>> flags);
