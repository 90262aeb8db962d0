#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWBuildProfile.h"

// Tests link the iOS 8 build's profile.
const SWBuildProfile& SWCurrentBuildProfile() {
    static const SWBuildProfile profile{"iOS8_Sweepora", kSWFoundationVersion_iOS_8_0, 0};
    return profile;
}
