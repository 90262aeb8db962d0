#include "Categories/NSString+SWCompatibility.h"

#include <cmath>

#include "UIKit/NSStringDrawing.h"

namespace NSStringSWCompatibility {

CGSize SWSizeWithFont(std::string_view text, const UIFont& font) { return NSStringDrawing::sizeWithFont(text, font); }

CGSize SWSizeWithFont(std::string_view text, const UIFont& font, CGSize constrainedToSize,
                      NSLineBreakMode lineBreakMode) {
    CGRect rect = NSStringDrawing::boundingRectWithSize(
        text, constrainedToSize, NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingTruncatesLastVisibleLine,
        font, lineBreakMode);
    return {std::ceil(rect.size.width), std::ceil(rect.size.height)};
}

}  // namespace NSStringSWCompatibility
