#pragma once
// What sets one executable apart from the other two: its name and the range
// of Foundation version numbers it accepts. Each executable links exactly one
// definition (Source/App/Profiles/).

struct SWBuildProfile {
    const char* executableName;
    double minimumFoundationVersion;  // accepted from this number on
    double maximumFoundationVersion;  // up to but not including this number; 0 for no upper end

    // Whether the build runs only on systems before the version: the iOS 6
    // and iOS 4 builds end before iOS 8, the iOS 4 build before iOS 6.
    bool endsBefore(double version) const { return maximumFoundationVersion != 0 && maximumFoundationVersion <= version; }
};

const SWBuildProfile& SWCurrentBuildProfile();
