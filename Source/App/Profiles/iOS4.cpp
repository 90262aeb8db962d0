#include "App/SWBuildProfile.h"
#include "Foundation/NSFoundationVersion.h"

const SWBuildProfile& SWCurrentBuildProfile() {
    static const SWBuildProfile profile{"iOS4_Sweepora", 0, kSWFoundationVersion_iOS_6_0};
    return profile;
}
