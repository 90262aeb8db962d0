/*
 * Parses a strings table in one pass with PlistTextScanner: decode to UTF-8, then repeatedly read
 * a key, an optional "=" and value, and a required ";" until the scanner is at its end after space
 * and comments. Any failure returns through scanner.fail, which fills error.
 */
#include "Foundation/NSStringsFile.h"

#include "Foundation/PlistTextScanner.h"

namespace NSStringsFile {

std::optional<NSStringsTable> parse(const std::string& bytes, std::string& error) {
    auto text = PlistTextScanner::decode(bytes, error);
    if (!text) return std::nullopt;
    PlistTextScanner scanner(*text, "table");
    NSStringsTable table;
    for (;;) {
        if (!scanner.skipSpaceAndComments()) return scanner.fail(error);
        if (scanner.atEnd()) return table;
        auto key = scanner.string();
        if (!key) return scanner.fail(error);
        if (!scanner.skipSpaceAndComments()) return scanner.fail(error);
        // A key without "=" is its own text, e.g. "KEY3"; gives KEY3 mapped to KEY3.
        std::string value = *key;
        if (scanner.peek() == '=') {
            scanner.advance();
            if (!scanner.skipSpaceAndComments()) return scanner.fail(error);
            auto text = scanner.string();
            if (!text) return scanner.fail(error);
            value = std::move(*text);
            if (!scanner.skipSpaceAndComments()) return scanner.fail(error);
        }
        if (scanner.peek() != ';') {
            scanner.setReason(scanner.atEnd() ? "missing ';' at the end" : "missing ';'");
            return scanner.fail(error);
        }
        scanner.advance();
        // insert_or_assign lets a repeated key keep its later text.
        table.insert_or_assign(std::move(*key), std::move(value));
    }
}

}  // namespace NSStringsFile
