#include "Categories/UIFont+SWFontResize.h"

#include "Foundation/NSFoundationVersion.h"

namespace UIFontSWFontResize {

UIFont SWFontWithSize(const UIFont& font, CGFloat fontSize) {
    return SWFontWithSize(font, fontSize, SWCurrentBuildProfile());
}

UIFont SWFontWithSize(const UIFont& font, CGFloat fontSize, const SWBuildProfile& build) {
    bool byName = build.endsBefore(kSWFoundationVersion_iOS_6_0) || !UIFont::respondsToFontDescriptor();
    if (byName) return UIFont::fontWithName(font.fontName(), fontSize);
    return UIFont::fontWithDescriptor(font.fontDescriptor(), fontSize);
}

}  // namespace UIFontSWFontResize
