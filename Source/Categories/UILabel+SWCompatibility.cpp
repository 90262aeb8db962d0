#include "Categories/UILabel+SWCompatibility.h"

#include "Foundation/NSFoundationVersion.h"

namespace UILabelSWCompatibility {

namespace {
bool usesFontSize(const SWBuildProfile& build) { return build.endsBefore(kSWFoundationVersion_iOS_6_0); }
}  // namespace

CGFloat SWMinimumFontSize(const UILabel& label) { return SWMinimumFontSize(label, SWCurrentBuildProfile()); }

void setSWMinimumFontSize(UILabel& label, CGFloat size) { setSWMinimumFontSize(label, size, SWCurrentBuildProfile()); }

CGFloat SWMinimumFontSize(const UILabel& label, const SWBuildProfile& build) {
    if (usesFontSize(build)) return label.minimumFontSize();
    return label.minimumScaleFactor() * label.font().pointSize();
}

void setSWMinimumFontSize(UILabel& label, CGFloat size, const SWBuildProfile& build) {
    if (usesFontSize(build)) {
        label.setMinimumFontSize(size);
        return;
    }
    // A font of no size has nothing to shrink: no factor rather than the
    // endless one the division would give.
    CGFloat pointSize = label.font().pointSize();
    label.setMinimumScaleFactor(pointSize > 0 ? size / pointSize : 0);
}

}  // namespace UILabelSWCompatibility
