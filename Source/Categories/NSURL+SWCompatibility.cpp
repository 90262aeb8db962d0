#include "Categories/NSURL+SWCompatibility.h"

#include <string>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"

namespace NSURLSWCompatibility {

std::optional<NSURL> SWURLWithScheme(std::string_view scheme, std::string_view host, std::string_view path) {
    if (!path.empty() && path.front() != '/') return std::nullopt;
    std::string text(scheme);
    text += "://";
    text += NSString::stringByAddingPercentEncodingWithAllowedCharacters(host, NSCharacterSet::URLHostAllowedCharacterSet());
    text += NSString::stringByAddingPercentEncodingWithAllowedCharacters(path, NSCharacterSet::URLPathAllowedCharacterSet());
    auto url = NSURL::URLWithString(text);
    // A scheme that the text made into part of something else is no scheme.
    if (url && url->scheme() != std::string(scheme)) return std::nullopt;
    return url;
}

}  // namespace NSURLSWCompatibility
