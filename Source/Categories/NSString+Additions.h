#pragma once
// Small text tests and the log's timestamp.

#include <string>
#include <string_view>

#include "Foundation/NSCharacterSet.h"

namespace NSStringAdditions {

// Now, in the device's time zone and locale, as "MM-dd-yyyy HH:mm"
// ("03-07-2024 18:05").
std::string timestampString();

// Whether anything but white space and line breaks is left.
bool isNotEmptyOrWhitespace(std::string_view text);

// Whether any character of the set occurs in the text.
bool containsCharactersFromSet(std::string_view text, const NSCharacterSet& set);

// A copy without the set's characters and without any white space or line
// breaks.
std::string stringByDeletingCharactersInSet(std::string_view text, const NSCharacterSet& set);

}  // namespace NSStringAdditions
