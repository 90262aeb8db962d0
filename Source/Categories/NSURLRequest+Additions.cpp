#include "Categories/NSURLRequest+Additions.h"

#include <algorithm>

namespace NSURLRequestAdditions {

NSURLRequest requestWithURLString(std::string_view URLString, std::optional<std::string_view> withHTTPMethod,
                                  std::optional<std::string_view> withHTTPBodyString, double withTimeout) {
    NSURLRequest request;
    request.URL = NSURL::URLWithString(URLString);
    request.cachePolicy = NSURLRequestUseProtocolCachePolicy;
    request.timeoutInterval = withTimeout;
    if (withHTTPMethod) request.HTTPMethod = std::string(*withHTTPMethod);
    if (withHTTPBodyString &&
        std::all_of(withHTTPBodyString->begin(), withHTTPBodyString->end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        request.HTTPBody = std::string(*withHTTPBodyString);
    }
    return request;
}

NSURLRequest requestWithURLString(std::string_view URLString) {
    return requestWithURLString(URLString, "GET", std::nullopt, 60.0);
}

}  // namespace NSURLRequestAdditions
