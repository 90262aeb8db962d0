#pragma once
// The application bundle's executable for the system a device test runs on:
// the one of the three builds that accepts that system.

#include <string>

#include "Foundation/NSFoundationVersion.h"
#include "Product/SWBuildProfile.h"

namespace SWTest {

inline std::string bundleExecutable() {
    double version = NSFoundationVersionNumber();
    for (const SWBuildProfile& profile : kSWBuildProfiles)
        if (profile.accepts(version)) return std::string("/Applications/Sweepora.app/") + profile.executableName;
    return std::string("/Applications/Sweepora.app/") + kSWBuildProfiles[0].executableName;
}

}  // namespace SWTest
