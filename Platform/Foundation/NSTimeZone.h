#pragma once
// The system's time zone, by name. On a device it is set by the link
// kSWSystemTimeZoneLinkPath, which points into the zone database
// (".../zoneinfo/Europe/Berlin"); a device image carries the same link,
// written by make-device (--time-zone). Without a usable link the system's
// zone is "GMT", as a device without one reports.

#include <string>

inline constexpr const char* kSWSystemTimeZoneLinkPath = "/private/var/db/timezone/localtime";

class NSTimeZone {
public:
    explicit NSTimeZone(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    // The system's zone, read once and kept until resetSystemTimeZone.
    static NSTimeZone systemTimeZone();
    static void resetSystemTimeZone();

    // The zone name a link target names: the part after the last
    // "zoneinfo/", when it is a plausible zone name (letters, digits, "_",
    // "-", "+" and "/" between parts, at most 64 bytes); "" otherwise.
    static std::string zoneNameFromLinkTarget(const std::string& target);

private:
    std::string name_;
};
