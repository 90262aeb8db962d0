#pragma once
// Text measurement that every build uses the same way. On the device the
// iOS 6 and iOS 4 builds reach the older measurement calls here; on Linux all
// three builds measure through the same layout (NSStringDrawing), so this one
// implementation serves them all.

#include <string_view>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIFont.h"

namespace NSStringSWCompatibility {

// The size of the text on one line in the font.
CGSize SWSizeWithFont(std::string_view text, const UIFont& font);

// The size of the text laid out within constrainedToSize, broken as the mode
// says, with the last visible line truncated; rounded up to whole points.
CGSize SWSizeWithFont(std::string_view text, const UIFont& font, CGSize constrainedToSize,
                      NSLineBreakMode lineBreakMode);

}  // namespace NSStringSWCompatibility
