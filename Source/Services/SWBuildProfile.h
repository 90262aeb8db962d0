#pragma once
// What sets one executable apart from the other two: its name and the range
// of Foundation version numbers it accepts. Each executable links exactly one
// definition (Source/App/Profiles/).

struct SWBuildProfile {
    const char* executableName;
    double minimumFoundationVersion;  // accepted from this number on
    double maximumFoundationVersion;  // up to but not including this number; 0 for no upper end
};

const SWBuildProfile& SWCurrentBuildProfile();
