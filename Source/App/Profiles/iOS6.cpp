#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWBuildProfile.h"

const SWBuildProfile& SWCurrentBuildProfile() {
    static const SWBuildProfile profile{"iOS6_Sweepora", kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_8_0};
    return profile;
}
