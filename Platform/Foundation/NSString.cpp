/*
 * Implements the string operations by walking each text once with enumerateCharacters and counting
 * UTF-16 units per code point, so positions and ranges come out in the platform's units while byte
 * offsets slice the text. An ill-formed sequence arrives as a negative code point: it counts as
 * one unit and is never a member of a set, so trimming and splitting keep its bytes and
 * percent-encoding escapes them. Percent decoding alone scans bytes directly, then checks its
 * result with isValidUTF8.
 */
#include "Foundation/NSString.h"

namespace {

// A code point above U+FFFF takes a surrogate pair, e.g. U+1F600 gives 2 and U+00E9 gives 1; a
// negative value from an ill-formed sequence gives 1.
NSUInteger utf16Units(int32_t c) { return c > 0xFFFF ? 2 : 1; }

// Answers -1 for anything but a hex digit, which stringByRemovingPercentEncoding treats as a bad
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

namespace NSString {

NSUInteger length(std::string_view text) {
    NSUInteger units = 0;
    enumerateCharacters(text, [&](size_t, size_t, int32_t c) {
        units += utf16Units(c);
        return true;
    });
    return units;
}

// Stops at the first character whose end, in units, passes the position. In "a😀b", position 2
// (inside the pair) gives next 3 > 2 at the emoji, so byte 1; position 3 reaches 'b' with next 4 >
// 3, so byte 5.
size_t byteOffsetOfPosition(std::string_view text, NSUInteger position) {
    NSUInteger units = 0;
    size_t offset = text.size();
    enumerateCharacters(text, [&](size_t start, size_t, int32_t c) {
        NSUInteger next = units + utf16Units(c);
        if (next > position) {
            offset = start;
            return false;
        }
        units = next;
        return true;
    });
    return offset;
}

// Keeps the start of the last character that begins before the position: in "a😀", position 3 gives
// 1, and position 0 stops at once and gives 0.
NSUInteger positionOfCharacterBefore(std::string_view text, NSUInteger position) {
    NSUInteger units = 0, before = 0;
    enumerateCharacters(text, [&](size_t, size_t, int32_t c) {
        if (units >= position) return false;
        before = units;
        units += utf16Units(c);
        return true;
    });
    return before;
}

bool isValidUTF8(std::string_view text) {
    bool valid = true;
    enumerateCharacters(text, [&](size_t, size_t, int32_t c) {
        // Stops at the first negative code point; an empty text stays valid.
        valid = c >= 0;
        return valid;
    });
    return valid;
}

NSRange rangeOfCharacterFromSet(std::string_view text, const NSCharacterSet& set) {
    NSRange found{NSNotFound, 0};
    NSUInteger units = 0;
    enumerateCharacters(text, [&](size_t, size_t, int32_t c) {
        if (isMember(c, set)) {
            // units holds where the current character starts; a character in a pair gets length 2.
            found = {units, utf16Units(c)};
            return false;
        }
        units += utf16Units(c);
        return true;
    });
    return found;
}

// first is the start of the first non-member and end the end of the last one, e.g. "  hi " trimmed
// of spaces gives bytes 2 to 4, "hi"; an empty text or one of members only yields "".
std::string stringByTrimmingCharactersInSet(std::string_view text, const NSCharacterSet& set) {
    size_t first = std::string_view::npos;
    size_t end = 0;
    enumerateCharacters(text, [&](size_t start, size_t next, int32_t c) {
        if (!isMember(c, set)) {
            if (first == std::string_view::npos) first = start;
            end = next;
        }
        return true;
    });
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, end - first));
}

std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    size_t start = 0;
    // The search resumes after each separator, so a separator at either end gives an empty piece:
    // ",a," by "," gives "", "a", "".
    for (;;) {
        size_t found = text.find(separator, start);
        if (found == std::string_view::npos) break;
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::string> componentsSeparatedByCharactersInSet(std::string_view text, const NSCharacterSet& set) {
    std::vector<std::string> pieces;
    size_t pieceStart = 0;
    enumerateCharacters(text, [&](size_t start, size_t next, int32_t c) {
        if (isMember(c, set)) {
            pieces.emplace_back(text.substr(pieceStart, start - pieceStart));
            pieceStart = next;
        }
        return true;
    });
    // The trailing piece is always added, so an empty text gives one empty piece.
    pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

std::string stringByAddingPercentEncodingWithAllowedCharacters(std::string_view text, const NSCharacterSet& allowed) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    enumerateCharacters(text, [&](size_t start, size_t next, int32_t c) {
        if (isMember(c, allowed)) {
            result.append(text.substr(start, next - start));
            return true;
        }
        // Each byte of the character is escaped, e.g. "é" (C3 A9) becomes "%C3%A9".
        for (size_t i = start; i < next; ++i) {
            auto byte = static_cast<unsigned char>(text[i]);
            result += '%';
            result += kHex[byte >> 4];
            result += kHex[byte & 0xF];
        }
        return true;
    });
    return result;
}

std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // A "%" needs two bytes after it: in "a%4" the "%" is at 1 and 1 + 2 reaches the size 3,
        // so it fails.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Single escapes may decode to bytes that form no character, e.g. "%C3" alone, which this
    // check rejects.
    if (!isValidUTF8(result)) return std::nullopt;
    return result;
}

}  // namespace NSString
