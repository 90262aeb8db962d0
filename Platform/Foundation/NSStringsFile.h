#pragma once
// The text form of string tables (the old text property-list form; the
// lexical part is PlistTextScanner, shared with PlistTextForm):
//
//     /* comment */  // comment
//     "KEY" = "text with \"escapes\"\n and \U00e9";
//     KEY2 = word;
//     "KEY3";           (the key is its own text)
//
// The parser is strict: anything it does not recognise makes the whole
// table fail with a reason and a line number, so a damaged table is never
// used half-read. Accepted encodings: UTF-8 (with or without its byte-order
// mark) and UTF-16 with a byte-order mark; texts come out as UTF-8.

#include <map>
#include <optional>
#include <string>

using NSStringsTable = std::map<std::string, std::string>;

namespace NSStringsFile {

// The table, or nullopt with the reason ("line 3: missing ';'") in error.
// A key that appears twice keeps its last text, as the platform does.
std::optional<NSStringsTable> parse(const std::string& bytes, std::string& error);

}  // namespace NSStringsFile
