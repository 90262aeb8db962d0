#include "Foundation/PlistTextScanner.h"

#include <fmt/format.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <vector>

std::optional<std::string> PlistTextScanner::decode(const std::string& bytes, std::string& error) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        bool little = byte(0) == 0xFF;
        if (bytes.size() % 2 != 0) {
            error = "truncated UTF-16 text";
            return std::nullopt;
        }
        std::vector<UChar> units;
        units.reserve(bytes.size() / 2 - 1);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            units.push_back(static_cast<UChar>(little ? byte(i) | (byte(i + 1) << 8) : (byte(i) << 8) | byte(i + 1)));
        }
        for (size_t i = 0; i < units.size(); ++i) {
            if (U16_IS_LEAD(units[i]) && i + 1 < units.size() && U16_IS_TRAIL(units[i + 1])) {
                ++i;
            } else if (U16_IS_SURROGATE(units[i])) {
                error = "unpaired surrogate in UTF-16 text";
                return std::nullopt;
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strToUTF8(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()), &status);
        std::string text(static_cast<size_t>(length), '\0');
        status = U_ZERO_ERROR;
        u_strToUTF8(text.data(), length, nullptr, units.data(), static_cast<int32_t>(units.size()), &status);
        if (U_FAILURE(status)) {
            error = "unreadable UTF-16 text";
            return std::nullopt;
        }
        return text;
    }
    size_t start = (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) ? 3 : 0;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t length = static_cast<int32_t>(bytes.size());
    for (int32_t i = static_cast<int32_t>(start); i < length;) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0) {
            error = "text is not UTF-8";
            return std::nullopt;
        }
    }
    return bytes.substr(start);
}

bool PlistTextScanner::skipSpaceAndComments() {
    while (!atEnd()) {
        char c = text_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            while (!atEnd() && text_[pos_] != '\n') ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            size_t end = text_.find("*/", pos_ + 2);
            if (end == std::string::npos) {
                reason_ = "unterminated comment";
                return false;
            }
            for (size_t i = pos_; i < end; ++i) line_ += text_[i] == '\n';
            pos_ = end + 2;
        } else {
            break;
        }
    }
    return true;
}

void PlistTextScanner::setUnexpected() {
    if (atEnd()) {
        reason_ = fmt::format("unexpected end of the {}", subject_);
        return;
    }
    // The text is UTF-8 by now; name a character that does not print by its
    // code point, so the reason stays one readable line.
    const auto* data = reinterpret_cast<const uint8_t*>(text_.data());
    int32_t i = static_cast<int32_t>(pos_);
    UChar32 c;
    U8_NEXT(data, i, static_cast<int32_t>(text_.size()), c);
    if (c > 0x20 && c < 0x7F) {
        reason_ = fmt::format("unexpected character '{}'", static_cast<char>(c));
    } else {
        reason_ = fmt::format("unexpected character U+{:04X}", static_cast<uint32_t>(c));
    }
}

std::nullopt_t PlistTextScanner::fail(std::string& error) const {
    error = fmt::format("line {}: {}", line_, reason_);
    return std::nullopt;
}

bool PlistTextScanner::isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

bool PlistTextScanner::atString() const {
    return peek() == '"' || (!atEnd() && isWordCharacter(peek()));
}

std::optional<std::string> PlistTextScanner::string() {
    if (peek() == '"') return quoted();
    size_t start = pos_;
    while (!atEnd() && isWordCharacter(text_[pos_])) {
        // A comment may follow a word directly.
        if (text_[pos_] == '/' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '/' || text_[pos_ + 1] == '*'))
            break;
        ++pos_;
    }
    if (pos_ == start) {
        setUnexpected();
        return std::nullopt;
    }
    return text_.substr(start, pos_ - start);
}

// Four hexadecimal digits after "\U"; nullopt when they are not there.
std::optional<unsigned> PlistTextScanner::hexUnit() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        char c = text_[pos_ + i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return std::nullopt;
        value = value * 16 + digit;
    }
    pos_ += 4;
    return value;
}

namespace {

void appendCodePoint(std::string& out, UChar32 c) {
    char buffer[4];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, c);
    out.append(buffer, static_cast<size_t>(length));
}

}  // namespace

std::optional<std::string> PlistTextScanner::quoted() {
    size_t startLine = line_;
    ++pos_;
    std::string out;
    for (;;) {
        if (atEnd()) {
            reason_ = fmt::format("unterminated string (opened on line {})", startLine);
            return std::nullopt;
        }
        char c = text_[pos_++];
        if (c == '"') return out;
        if (c == '\n') ++line_;
        // Texts end at NUL wherever they are stored or written again.
        if (c == '\0') {
            reason_ = "NUL character in a string";
            return std::nullopt;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (atEnd()) continue;  // reported as unterminated above
        char e = text_[pos_++];
        if (e == '\0') {
            reason_ = "NUL character in a string";
            return std::nullopt;
        }
        switch (e) {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'a': out.push_back('\a'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'v': out.push_back('\v'); break;
            case 'U':
            case 'u': {
                auto unit = hexUnit();
                if (!unit) {
                    reason_ = "\\U must be followed by four hexadecimal digits";
                    return std::nullopt;
                }
                UChar32 code = static_cast<UChar32>(*unit);
                if (U16_IS_LEAD(*unit)) {
                    std::optional<unsigned> trail;
                    if (pos_ + 2 <= text_.size() && text_[pos_] == '\\' &&
                        (text_[pos_ + 1] == 'U' || text_[pos_ + 1] == 'u')) {
                        pos_ += 2;
                        trail = hexUnit();
                    }
                    if (!trail || !U16_IS_TRAIL(*trail)) {
                        reason_ = "unpaired surrogate escape";
                        return std::nullopt;
                    }
                    code = U16_GET_SUPPLEMENTARY(*unit, *trail);
                } else if (U16_IS_SURROGATE(*unit)) {
                    reason_ = "unpaired surrogate escape";
                    return std::nullopt;
                }
                if (code == 0) {
                    reason_ = "NUL character in a string";
                    return std::nullopt;
                }
                appendCodePoint(out, code);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    unsigned value = static_cast<unsigned>(e - '0');
                    for (int i = 0; i < 2 && !atEnd() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++i) {
                        value = value * 8 + static_cast<unsigned>(text_[pos_++] - '0');
                    }
                    // Octal escapes above 127 name characters of an old
                    // 8-bit encoding; nothing we read uses them.
                    if (value > 127) {
                        reason_ = "octal escape outside ASCII";
                        return std::nullopt;
                    }
                    if (value == 0) {
                        reason_ = "NUL character in a string";
                        return std::nullopt;
                    }
                    out.push_back(static_cast<char>(value));
                } else {
                    // Any other escaped character stands for itself.
                    if (e == '\n') ++line_;
                    out.push_back(e);
                }
        }
    }
}
