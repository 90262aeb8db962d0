#include "Product/SWBuildProfile.h"

// Tests link the iOS 8 build's profile.
const SWBuildProfile& SWCurrentBuildProfile() { return kSWBuildProfiles[2]; }
