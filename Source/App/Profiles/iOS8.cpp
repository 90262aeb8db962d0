/*
 * The iOS8_Sweepora build's profile, made on the first call and kept.
 */
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWBuildProfile.h"

const SWBuildProfile& SWCurrentBuildProfile() {
    static const SWBuildProfile profile{"iOS8_Sweepora", kSWFoundationVersion_iOS_8_0, 0};
    return profile;
}
