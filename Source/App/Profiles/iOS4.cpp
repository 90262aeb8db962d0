/*
 * The iOS4_Sweepora build's profile, made on the first call and kept.
 */
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWBuildProfile.h"

const SWBuildProfile& SWCurrentBuildProfile() {
    static const SWBuildProfile profile{"iOS4_Sweepora", 0, kSWFoundationVersion_iOS_6_0};
    return profile;
}
