#pragma once
// A URL request as a plain value: what to load and how.

#include <optional>
#include <string>

#include "Foundation/NSURL.h"

enum NSURLRequestCachePolicy : unsigned {
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringLocalCacheData = 1,
    NSURLRequestReturnCacheDataElseLoad = 2,
    NSURLRequestReturnCacheDataDontLoad = 3,
};

struct NSURLRequest {
    std::optional<NSURL> URL;  // nullopt when the request was made from no valid URL
    std::string HTTPMethod = "GET";
    std::optional<std::string> HTTPBody;
    NSURLRequestCachePolicy cachePolicy = NSURLRequestUseProtocolCachePolicy;
    double timeoutInterval = 60.0;  // seconds
};
