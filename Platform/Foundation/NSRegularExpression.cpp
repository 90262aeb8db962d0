#include "Foundation/NSRegularExpression.h"

namespace NSRegularExpression {

std::string escapedPatternForString(const std::string& text) {
    // "]" needs none: with every "[" escaped it can never close a bracket.
    static const std::string special = "\\*?+[(){}^$|./";
    std::string escaped;
    escaped.reserve(text.size() * 2);
    for (char c : text) {
        if (special.find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace NSRegularExpression
