#include "Categories/NSURL+SWUtils.h"

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"

namespace {

// What a mail field's value may keep unescaped: the query's characters
// without the ones that separate or join fields ("&", "=", "+").
const NSCharacterSet& mailValueAllowedCharacterSet() {
    static const NSCharacterSet* set = new NSCharacterSet(NSCharacterSet::characterSetWithCharactersInString(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$'()*,-./:;?@_~"));
    return *set;
}

std::string escapedValue(std::string_view value) {
    return NSString::stringByAddingPercentEncodingWithAllowedCharacters(value, mailValueAllowedCharacterSet());
}

}  // namespace

namespace NSURLSWUtils {

std::map<std::string, std::string> SWQueryArguments(const NSURL& url) {
    std::map<std::string, std::string> arguments;
    if (!url.query()) return arguments;
    for (const std::string& part : NSString::componentsSeparatedByString(*url.query(), "&")) {
        size_t equals = part.find('=');
        if (equals == std::string::npos) {
            arguments.insert_or_assign(part, std::string());
        } else if (equals == part.size() - 1) {
            arguments.insert_or_assign(part.substr(0, equals), std::string());
        } else if (equals > 0) {
            arguments.insert_or_assign(part.substr(0, equals), part.substr(equals + 1));
        }
    }
    return arguments;
}

std::optional<NSURL> SWMailURLTo(std::string_view to, std::string_view subject, std::string_view body) {
    return NSURL::URLWithString("mailto:?to=" + escapedValue(to) + "&subject=" + escapedValue(subject) +
                                "&body=" + escapedValue(body));
}

}  // namespace NSURLSWUtils
