#include "Categories/NSDictionary+SWDeserialize.h"

#include "Foundation/NSString.h"

namespace NSDictionarySWDeserialize {

std::map<std::string, std::string> dictionaryWithString(std::string_view text, std::string_view keySeparator,
                                                        std::string_view entrySeparator,
                                                        const NSCharacterSet& charactersToTrim) {
    std::map<std::string, std::string> dictionary;
    if (text.empty() || keySeparator.empty()) return dictionary;
    const std::vector<std::string> entries =
        entrySeparator.empty() ? NSString::componentsSeparatedByCharactersInSet(text, NSCharacterSet::newlineCharacterSet())
                               : NSString::componentsSeparatedByString(text, entrySeparator);
    for (const std::string& entry : entries) {
        std::vector<std::string> parts = NSString::componentsSeparatedByString(entry, keySeparator);
        if (parts.size() != 2) continue;
        dictionary.insert_or_assign(NSString::stringByTrimmingCharactersInSet(parts[0], charactersToTrim),
                                    NSString::stringByTrimmingCharactersInSet(parts[1], charactersToTrim));
    }
    return dictionary;
}

std::map<std::string, std::string> dictionaryWithString(std::string_view text, std::string_view keySeparator) {
    return dictionaryWithString(text, keySeparator, {}, NSCharacterSet::whitespaceAndNewlineCharacterSet());
}

}  // namespace NSDictionarySWDeserialize
