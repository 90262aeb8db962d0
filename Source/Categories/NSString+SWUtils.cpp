#include "Categories/NSString+SWUtils.h"

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"

namespace NSStringSWUtils {

std::string repeated(std::string_view text, NSUInteger count) {
    std::string result;
    result.reserve(text.size() * count);
    for (NSUInteger i = 0; i < count; ++i) result.append(text);
    return result;
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
    std::string text;
    for (const auto& part : texts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

}  // namespace NSStringSWUtils

namespace NSMutableStringSWUtils {

void insertLine(std::string& text, std::string_view line, NSUInteger lineIndex) {
    size_t point = 0;
    if (lineIndex > 0) {
        point = text.size();
        const NSCharacterSet& newlines = NSCharacterSet::newlineCharacterSet();
        NSUInteger breaks = 0;
        NSString::enumerateCharacters(text, [&](size_t, size_t end, int32_t c) {
            if (NSString::isMember(c, newlines) && ++breaks == lineIndex) {
                point = end;
                return false;
            }
            return true;
        });
    }
    std::string inserted(line);
    inserted += '\n';
    text.insert(point, inserted);
}

}  // namespace NSMutableStringSWUtils
