#pragma once
// What sets one executable apart from the other two: its name and the range
// of Foundation version numbers it accepts. Each executable links exactly one
// definition (Source/App/Profiles/), its entry of kSWBuildProfiles. The
// product's own data on the platform alone: the system's code at every level
// asks the running build's profile, and make-device takes the names and
// ranges from here (through sw_product, which shows this folder alone).

#include "Foundation/NSFoundationVersion.h"

struct SWBuildProfile {
    const char* executableName;
    double minimumFoundationVersion;  // accepted from this number on
    double maximumFoundationVersion;  // up to but not including this number; 0 for no upper end

    // Whether the build runs only on systems before the version: the iOS 6
    // and iOS 4 builds end before iOS 8, the iOS 4 build before iOS 6.
    bool endsBefore(double version) const { return maximumFoundationVersion != 0 && maximumFoundationVersion <= version; }
    // Whether the version lies in the build's range.
    bool accepts(double version) const { return version >= minimumFoundationVersion && !endsBefore(version); }
};

// The three executables' profiles, the oldest systems first: the first
// starts at the oldest system any executable accepts.
inline constexpr SWBuildProfile kSWBuildProfiles[] = {
    {"iOS4_Sweepora", kSWFoundationVersion_iOS_4_0, kSWFoundationVersion_iOS_6_0},
    {"iOS6_Sweepora", kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_8_0},
    {"iOS8_Sweepora", kSWFoundationVersion_iOS_8_0, 0},
};

const SWBuildProfile& SWCurrentBuildProfile();
