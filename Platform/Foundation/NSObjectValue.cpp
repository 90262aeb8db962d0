/*
 * Converts property-list values to the typed answers of the platform's number and string objects.
 * Numbers are read through the value's own accessors. Strings go through local parsers that skip
 * leading white space, read a prefix and never fail; they give 0 or a clamped limit instead. Each
 * public conversion returns nullopt for any other kind of value.
 */
#include "Foundation/NSObjectValue.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view skipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    return text.substr(i);
}

// Saturates instead of casting out of range: 1e19 gives INT64_MAX, -1e19 gives INT64_MIN and NaN
// gives 0. Within range it truncates towards zero, so -2.7 gives -2.
int64_t clampToInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The sign and the zeros are dropped first, so "-0" and "000" are false while "+007" and "-1" are
// true. "0.5" is false because '.' follows the zeros.
bool stringBoolValue(std::string_view text) {
    text = skipSpace(text);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    while (!text.empty() && text.front() == '0') text.remove_prefix(1);
    if (text.empty()) return false;
    char c = text.front();
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t stringIntegerValue(std::string_view text) {
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        unsigned digit = static_cast<unsigned>(c - '0');
        // Checks before multiplying that magnitude * 10 + digit still fits in 64 bits. Reading
        // stops at the first non-digit, so "12ab" gives 12 and "" gives 0.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            overflow = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        // A negative value may reach one more than a positive one: "-9223372036854775808" gives
        // INT64_MIN exactly, and anything larger clamps there.
        if (overflow || magnitude > maxPositive + 1) return std::numeric_limits<int64_t>::min();
        return magnitude == maxPositive + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    }
    if (overflow || magnitude > maxPositive) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(magnitude);
}

double stringDoubleValue(std::string_view text) {
    text = skipSpace(text);
    // from_chars takes no leading '+', so it is skipped here, while a '-' is left for from_chars.
    // Text with no number at its start, or a number outside double's range, gives 0.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

}  // namespace

namespace NSObjectValue {

std::optional<bool> boolValue(const PlistValue& value) {
    if (auto number = value.numberValue()) return *number != 0;
    if (value.isString()) return stringBoolValue(value.stringValue());
    return std::nullopt;
}

std::optional<int64_t> integerValue(const PlistValue& value) {
    // Checked before isInteger, so an unsigned integer clamps to INT64_MAX instead of being read
    // as signed.
    if (value.isUnsignedInteger()) return std::numeric_limits<int64_t>::max();
    if (value.isInteger()) return value.integerValue();
    if (auto number = value.numberValue()) return clampToInteger(*number);
    if (value.isString()) return stringIntegerValue(value.stringValue());
    return std::nullopt;
}

std::optional<uint64_t> unsignedIntegerValue(const PlistValue& value) {
    if (value.isInteger()) return value.unsignedIntegerValue();
    if (value.isReal()) {
        double real = value.realValue();
        // This constant rounds to 2^64 as a double, so the check catches exactly the reals too
        // large to convert.
        if (real >= 18446744073709551615.0) return std::numeric_limits<uint64_t>::max();
        if (real >= 0) return static_cast<uint64_t>(real);
        // A negative real is truncated, then wrapped: -1.5 gives -1, then 2^64-1.
        return static_cast<uint64_t>(clampToInteger(real));
    }
    if (value.isBoolean()) return value.booleanValue() ? 1u : 0u;
    return std::nullopt;
}

std::optional<double> doubleValue(const PlistValue& value) {
    if (auto number = value.numberValue()) return number;
    if (value.isString()) return stringDoubleValue(value.stringValue());
    return std::nullopt;
}

std::optional<std::string> stringValue(const PlistValue& value) {
    switch (value.type()) {
        case PlistValue::Type::String: return value.stringValue();
        case PlistValue::Type::Boolean: return std::string(value.booleanValue() ? "1" : "0");
        case PlistValue::Type::Integer:
            if (value.isUnsignedInteger()) return fmt::format("{}", value.unsignedIntegerValue());
            return fmt::format("{}", value.integerValue());
        // Reals use fmt's shortest round-trip text, so 0.1 gives "0.1".
        case PlistValue::Type::Real: return fmt::format("{}", value.realValue());
        default: return std::nullopt;
    }
}

}  // namespace NSObjectValue
