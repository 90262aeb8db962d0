#pragma once
// The platform's string operations that the system uses, on UTF-8 texts.
// Lengths and ranges are in UTF-16 units, as the platform counts them; an
// invalid UTF-8 byte counts as one unit (it reads as U+FFFD) and is kept
// unchanged by every operation that copies text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/utf8.h>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSRange.h"

// Text encodings, by the platform's numbers.
using NSStringEncoding = uint64_t;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;
inline constexpr NSStringEncoding NSISOLatin1StringEncoding = 5;

namespace NSString {

// Walks the characters of a UTF-8 text: visit(start, end, character) gets
// the byte offsets of each one's UTF-8 sequence and its code point, or a
// negative number for a sequence that is not UTF-8 (stepped over as ICU's
// decoder does). The walk stops when visit answers false.
template <typename Visit>
void enumerateCharacters(std::string_view text, Visit visit) {
    const auto size = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < size) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(text.data(), i, size, c);
        if (!visit(static_cast<size_t>(start), static_cast<size_t>(i), static_cast<int32_t>(c))) return;
    }
}

// Whether a code point from enumerateCharacters is a member of the set.
inline bool isMember(int32_t character, const NSCharacterSet& set) {
    return character >= 0 && set.characterIsMember(static_cast<char32_t>(character));
}

// The length in UTF-16 units.
NSUInteger length(std::string_view text);

// The byte offset where the character at a UTF-16 position begins (inside
// a surrogate pair: where the pair's character begins; at or past the end:
// the text's size).
size_t byteOffsetOfPosition(std::string_view text, NSUInteger position);

// The UTF-16 position where the character before the position begins (0 at
// the start), so that deleting backwards takes both units of a pair.
NSUInteger positionOfCharacterBefore(std::string_view text, NSUInteger position);

// Whether the bytes are well-formed UTF-8 (canBeConvertedToEncoding: UTF-8).
bool isValidUTF8(std::string_view text);

// The first character of the set, in UTF-16 units; {NSNotFound, 0} when none.
NSRange rangeOfCharacterFromSet(std::string_view text, const NSCharacterSet& set);

// A copy without the set's characters at either end.
std::string stringByTrimmingCharactersInSet(std::string_view text, const NSCharacterSet& set);

// The pieces between the separators; an empty separator or text without
// one gives the whole text as the only piece.
std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator);

// The pieces between characters of the set (two in a row give an empty piece).
std::vector<std::string> componentsSeparatedByCharactersInSet(std::string_view text, const NSCharacterSet& set);

// Each UTF-8 byte of a character outside the allowed set becomes "%XX"
// (upper-case hex digits).
std::string stringByAddingPercentEncodingWithAllowedCharacters(std::string_view text, const NSCharacterSet& allowed);

// "%XX" sequences decoded to bytes; nullopt when a "%" starts no such
// sequence or the decoded bytes are not UTF-8.
std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text);

}  // namespace NSString
