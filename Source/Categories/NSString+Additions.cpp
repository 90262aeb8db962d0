#include "Categories/NSString+Additions.h"

#include <chrono>

#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSString.h"

namespace NSStringAdditions {

std::string timestampString() {
    NSDateFormatter formatter;
    formatter.setDateFormat("MM-dd-yyyy HH:mm");
    return formatter.stringFromDate(std::chrono::system_clock::now());
}

bool isNotEmptyOrWhitespace(std::string_view text) {
    return !NSString::stringByTrimmingCharactersInSet(text, NSCharacterSet::whitespaceAndNewlineCharacterSet()).empty();
}

bool containsCharactersFromSet(std::string_view text, const NSCharacterSet& set) {
    return NSString::rangeOfCharacterFromSet(text, set).location != NSNotFound;
}

std::string stringByDeletingCharactersInSet(std::string_view text, const NSCharacterSet& set) {
    const NSCharacterSet& skipped = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    std::string result;
    result.reserve(text.size());
    NSString::enumerateCharacters(text, [&](size_t start, size_t end, int32_t c) {
        if (!NSString::isMember(c, set) && !NSString::isMember(c, skipped)) result.append(text.substr(start, end - start));
        return true;
    });
    return result;
}

}  // namespace NSStringAdditions
