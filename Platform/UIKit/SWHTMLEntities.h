#pragma once
// Character references of HTML text: the named entities of HTML 4 (and
// XML's "apos"), and numeric ones in decimal (&#169;) or hexadecimal
// (&#xA9;), each ended by ";". Names are case-sensitive.
//
// One pass over the text: after an "&" at most as many characters as the
// longest entity name are looked at for the ";", so text full of "&" costs
// no more than text without. An "&" that starts no known reference within
// that distance stays as it is. A numeric reference to no character (zero,
// a surrogate, beyond U+10FFFF) gives U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>

namespace SWHTMLEntities {

// The longest name between "&" and ";" that can decode ("thetasym",
// "#x10FFFF").
inline constexpr size_t kLongestReference = 8;

std::string decode(std::string_view text);

// How many bytes decode has looked at after an "&" for a reference's end
// since the last call, in this process, on any thread: tests read the pass's
// work so, whatever the machine's load.
uint64_t takeReferenceScanBytes();

}  // namespace SWHTMLEntities
