/*
 * Returns the second entry of the shared profile table, by reference.
 */
#include "Product/SWBuildProfile.h"

const SWBuildProfile& SWCurrentBuildProfile() { return kSWBuildProfiles[1]; }
