#pragma once
// The three questions the advertising layer asks of the device: whether
// the internet is reachable (before every ad request), whether the hosts
// file blocks ad servers (once, when the ad controller is made) and whether
// the device is taken to be in the European region (for the AdColony
// client's consent options, once per process).

#include <optional>
#include <string>

#include "CoreTelephony/CTTelephonyNetworkInfo.h"
#include "SystemConfiguration/SCNetworkReachability.h"

// Whether the system reports the internet (the IPv4 zero address) as
// reachable; false when it cannot tell.
bool isNetworkReachable();
// The decision on a set of flags: reachable, and either no connection is
// required, or one is made on demand or on traffic without the user, or the
// connection is cellular.
bool isNetworkReachableWithFlags(SCNetworkReachabilityFlags flags);

// Whether "/etc/hosts" blocks ad servers: a file larger than
// kSWHostsFileMaximumBytes blocks unread; a smaller one blocks when its
// UTF-8 text holds "googleads" in any letter case. A file that is missing,
// unreadable, no regular file, or no UTF-8 text blocks nothing.
inline constexpr size_t kSWHostsFileMaximumBytes = 10240;
bool hostsFileBlocksAds();
bool hostsFileBlocksAds(const std::string& path);

// Whether the device is taken to be in the European region, computed on the
// first call and kept for the process.
bool isEURegion();
// The decision on a carrier (nullopt: no SIM card) and the system time
// zone's name.
bool isEURegion(const std::optional<CTCarrier>& carrier, const std::string& timeZoneName);
