#pragma once
// The conversions the platform's value objects answer when asked for a
// typed value: a number (NSNumber) and a string (NSString) both answer
// boolValue, integerValue and doubleValue; only a number answers
// unsignedIntegerValue; a string answers itself as stringValue and a number
// its decimal text. Other values (data, dates, arrays, dictionaries) answer
// none of them: nullopt.

#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/PropertyList.h"

namespace NSObjectValue {

// A number: non-zero. A string: after leading white space, an optional sign
// and leading zeros, the first character is one of "YyTt1-9".
std::optional<bool> boolValue(const PlistValue& value);

// A number: its value, reals truncated towards zero and unsigned integers
// above the range clamped to it.
// A string: the decimal integer at its start after white space (0 when there
// is none), clamped to the range.
std::optional<int64_t> integerValue(const PlistValue& value);

// A number only; unsigned integers above the signed range as they are,
// negative values wrapped around, as the platform's unsigned conversion does.
std::optional<uint64_t> unsignedIntegerValue(const PlistValue& value);

// A number: its value. A string: the decimal number at its start (0 when
// there is none).
std::optional<double> doubleValue(const PlistValue& value);

// A string: itself. A number: its text ("1" and "0" for booleans).
std::optional<std::string> stringValue(const PlistValue& value);

}  // namespace NSObjectValue
