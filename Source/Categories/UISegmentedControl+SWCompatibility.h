#pragma once
// Segmented controls made alike on every system: the builds for systems
// before iOS 7's flat look (iOS 6 and iOS 4) give each the bar style, so
// that it sits in bars and cells at their height.

#include <memory>
#include <string>
#include <vector>

#include "Product/SWBuildProfile.h"
#include "UIKit/UISegmentedControl.h"

namespace UISegmentedControlSWCompatibility {

std::shared_ptr<UISegmentedControl> SWControlWithItems(std::vector<std::string> items);
// The same for a given build (tests).
std::shared_ptr<UISegmentedControl> SWControlWithItems(std::vector<std::string> items, const SWBuildProfile& build);

}  // namespace UISegmentedControlSWCompatibility
