#pragma once
// Key/value texts ("key=value" lines and the like) read into a dictionary.

#include <map>
#include <string>
#include <string_view>

#include "Foundation/NSCharacterSet.h"

namespace NSDictionarySWDeserialize {

// Entries are split at entrySeparator, or at every line break when it is
// empty; an entry counts only when the key separator splits it into exactly
// two parts, both trimmed of charactersToTrim. A later key replaces an
// earlier one. An empty text or key separator gives an empty dictionary.
std::map<std::string, std::string> dictionaryWithString(std::string_view text, std::string_view keySeparator,
                                                        std::string_view entrySeparator,
                                                        const NSCharacterSet& charactersToTrim);

// Entries on lines, trimmed of white space and line breaks.
std::map<std::string, std::string> dictionaryWithString(std::string_view text, std::string_view keySeparator);

}  // namespace NSDictionarySWDeserialize
