/*
 * Builds segmented controls from item titles; the overload that takes no profile passes the
 * current build.
 */
#include "Categories/UISegmentedControl+SWCompatibility.h"

#include "Foundation/NSFoundationVersion.h"

namespace UISegmentedControlSWCompatibility {

std::shared_ptr<UISegmentedControl> SWControlWithItems(std::vector<std::string> items) {
    return SWControlWithItems(std::move(items), SWCurrentBuildProfile());
}

std::shared_ptr<UISegmentedControl> SWControlWithItems(std::vector<std::string> items, const SWBuildProfile& build) {
    auto control = std::make_shared<UISegmentedControl>(std::move(items));
    // Builds that end before iOS 8 get the bar style; later builds keep the default style.
    if (build.endsBefore(kSWFoundationVersion_iOS_8_0)) control->setSegmentedControlStyle(UISegmentedControlStyleBar);
    return control;
}

}  // namespace UISegmentedControlSWCompatibility
