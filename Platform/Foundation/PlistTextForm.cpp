#include "Foundation/PlistTextForm.h"

#include <fmt/format.h>

#include "Foundation/PlistTextScanner.h"

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : scanner_(text, "property list") {}

    std::optional<PlistValue> parse(std::string& error) {
        if (!scanner_.skipSpaceAndComments()) return scanner_.fail(error);
        if (scanner_.atEnd()) {
            scanner_.setReason("no value");
            return scanner_.fail(error);
        }
        auto value = this->value(0);
        if (!value || !scanner_.skipSpaceAndComments()) return scanner_.fail(error);
        if (!scanner_.atEnd()) {
            scanner_.setUnexpected();
            return scanner_.fail(error);
        }
        return value;
    }

private:
    // A value starting at the scanner, after white space and comments.
    std::optional<PlistValue> value(int depth) {
        switch (scanner_.peek()) {
            case '{': return dictionary(depth + 1);
            case '(': return array(depth + 1);
            case '<': return data();
            default:
                if (!scanner_.atString()) {
                    scanner_.setUnexpected();
                    return std::nullopt;
                }
                if (auto text = scanner_.string()) return PlistValue(std::move(*text));
                return std::nullopt;
        }
    }

    bool deeperThanAllowed(int depth) {
        if (depth <= PlistTextForm::kMaximumDepth) return false;
        scanner_.setReason(fmt::format("nested deeper than {} levels", PlistTextForm::kMaximumDepth));
        return true;
    }

    std::optional<PlistValue> dictionary(int depth) {
        if (deeperThanAllowed(depth)) return std::nullopt;
        size_t openedOn = scanner_.line();
        scanner_.advance();
        PlistValue::Dictionary dictionary;
        for (;;) {
            if (!scanner_.skipSpaceAndComments()) return std::nullopt;
            if (scanner_.atEnd()) return unterminated("dictionary", openedOn);
            if (scanner_.peek() == '}') {
                scanner_.advance();
                return PlistValue(std::move(dictionary));
            }
            if (!scanner_.atString()) {
                scanner_.setUnexpected();
                return std::nullopt;
            }
            auto key = scanner_.string();
            if (!key || !scanner_.skipSpaceAndComments()) return std::nullopt;
            std::optional<PlistValue> item;
            if (scanner_.peek() == '=') {
                scanner_.advance();
                if (!scanner_.skipSpaceAndComments()) return std::nullopt;
                if (scanner_.atEnd()) return unterminated("dictionary", openedOn);
                item = value(depth);
                if (!item || !scanner_.skipSpaceAndComments()) return std::nullopt;
            } else {
                item = PlistValue(*key);
            }
            if (scanner_.peek() != ';') {
                if (scanner_.atEnd()) return unterminated("dictionary", openedOn);
                scanner_.setReason("missing ';'");
                return std::nullopt;
            }
            scanner_.advance();
            // A key given twice keeps its last value, as the platform does.
            dictionary.insert_or_assign(std::move(*key), std::move(*item));
        }
    }

    std::optional<PlistValue> array(int depth) {
        if (deeperThanAllowed(depth)) return std::nullopt;
        size_t openedOn = scanner_.line();
        scanner_.advance();
        PlistValue::Array array;
        for (;;) {
            if (!scanner_.skipSpaceAndComments()) return std::nullopt;
            if (scanner_.atEnd()) return unterminated("array", openedOn);
            // An empty array, or a comma after the last value.
            if (scanner_.peek() == ')') {
                scanner_.advance();
                return PlistValue(std::move(array));
            }
            auto item = value(depth);
            if (!item || !scanner_.skipSpaceAndComments()) return std::nullopt;
            array.push_back(std::move(*item));
            if (scanner_.atEnd()) return unterminated("array", openedOn);
            if (scanner_.peek() == ',') {
                scanner_.advance();
            } else if (scanner_.peek() != ')') {
                scanner_.setReason("missing ',' between the values of an array");
                return std::nullopt;
            }
        }
    }

    std::optional<PlistValue> data() {
        size_t openedOn = scanner_.line();
        scanner_.advance();
        PlistValue::Data bytes;
        int pending = -1;  // the high half of a byte whose low half is to come
        for (;;) {
            if (!scanner_.skipSpaceAndComments()) return std::nullopt;
            if (scanner_.atEnd()) return unterminated("data", openedOn);
            char c = scanner_.peek();
            if (c == '>') {
                if (pending >= 0) {
                    scanner_.setReason("odd number of hexadecimal digits in data");
                    return std::nullopt;
                }
                scanner_.advance();
                return PlistValue(std::move(bytes));
            }
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) {
                scanner_.setUnexpected();
                return std::nullopt;
            }
            scanner_.advance();
            if (pending < 0) {
                pending = digit;
            } else {
                bytes.push_back(static_cast<uint8_t>(pending * 16 + digit));
                pending = -1;
            }
        }
    }

    std::nullopt_t unterminated(const char* what, size_t openedOn) {
        scanner_.setReason(fmt::format("unterminated {} (opened on line {})", what, openedOn));
        return std::nullopt;
    }

    PlistTextScanner scanner_;
};

}  // namespace

namespace PlistTextForm {

std::optional<PlistValue> parse(const std::string& bytes, std::string& error) {
    if (bytes.size() > kMaximumBytes) {
        error = fmt::format("larger than {} bytes", kMaximumBytes);
        return std::nullopt;
    }
    auto text = PlistTextScanner::decode(bytes, error);
    if (!text) return std::nullopt;
    return Parser(*text).parse(error);
}

}  // namespace PlistTextForm
