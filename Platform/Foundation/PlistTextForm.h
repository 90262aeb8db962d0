#pragma once
// The old text form of property lists, which tweaks still write by hand:
//
//     { entry = { label = "My Tweak"; cell = PSLinkCell; };   // a comment
//       list = (one, "two", <0fbd 7777>); }
//
// Dictionaries "{ key = value; ... }" (every pair ends with ';'; "key;" is
// short for "key = key;"), arrays "( value, ... )" (a comma may follow the
// last value), data "<hex digits>" and strings, quoted or bare. The form has
// no numbers, booleans or dates: they are strings.
//
// The parser is strict, as the string-table parser beside it (the two share
// PlistTextScanner): anything it does not recognise fails the whole file with
// "line N: reason", so a damaged list is never used half-read. Files larger
// than kMaximumBytes and containers nested deeper than kMaximumDepth are
// refused before they can cost memory or stack.

#include <cstddef>
#include <optional>
#include <string>

#include "Foundation/PropertyList.h"

namespace PlistTextForm {

// Text-form lists are written by hand and small; a megabyte is far beyond
// any real one, and bounds what a hostile file can make us allocate.
inline constexpr size_t kMaximumBytes = 1 << 20;
inline constexpr int kMaximumDepth = 128;

// The value, or nullopt with the reason in error.
std::optional<PlistValue> parse(const std::string& bytes, std::string& error);

}  // namespace PlistTextForm
