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

int compareDigitStrings(std::string_view left, std::string_view right) {
    auto significant = [](std::string_view digits) {
        size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    std::string_view a = significant(left), b = significant(right);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int compareNumerically(std::string_view left, std::string_view right) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < left.size() && j < right.size()) {
        if (isDigit(left[i]) && isDigit(right[j])) {
            size_t endLeft = i, endRight = j;
            while (endLeft < left.size() && isDigit(left[endLeft])) ++endLeft;
            while (endRight < right.size() && isDigit(right[endRight])) ++endRight;
            if (int order = compareDigitStrings(left.substr(i, endLeft - i), right.substr(j, endRight - j))) return order;
            i = endLeft;
            j = endRight;
            continue;
        }
        unsigned char a = static_cast<unsigned char>(left[i]), b = static_cast<unsigned char>(right[j]);
        if (a != b) return a < b ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < left.size()) return 1;
    if (j < right.size()) return -1;
    return 0;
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
