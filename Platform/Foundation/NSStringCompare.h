#pragma once
// Comparing and searching texts with the platform's options: case-
// insensitive (Unicode case folding) and diacritic-insensitive (marks
// dropped after canonical decomposition), alone or together.

#include <string>

namespace NSStringCompare {

enum Options : unsigned {
    None = 0,
    CaseInsensitive = 1,        // NSCaseInsensitiveSearch
    DiacriticInsensitive = 128  // NSDiacriticInsensitiveSearch
};

// -1, 0 or 1 as a orders before, with or after b (UTF-16 order of the
// folded texts, as the platform's compare:options:).
int compare(const std::string& a, const std::string& b, unsigned options);

// The folded text that compare orders by, in UTF-16: texts whose keys are
// ordered (as strings of code units) compare in that order. For sorting
// many texts, each folded once.
std::u16string sortKey(const std::string& text, unsigned options);

// Whether the text contains other under the options; an empty other is
// never found, as on the platform.
bool contains(const std::string& text, const std::string& other, unsigned options);

}  // namespace NSStringCompare
