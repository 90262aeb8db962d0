#pragma once
// What the platform's regular-expression class offers the system: escaping a
// text so that it matches only itself.

#include <string>

namespace NSRegularExpression {

// A backslash before every character with a meaning in regular expressions
// ("\ * ? + [ ( ) { } ^ $ | . /"). The result matches the text literally in
// an extended regular expression and in a shell-style name pattern alike.
std::string escapedPatternForString(const std::string& text);

}  // namespace NSRegularExpression
