#pragma once
// Requests made from URL texts.

#include <optional>
#include <string_view>

#include "Foundation/NSURLRequest.h"

namespace NSURLRequestAdditions {

// A request with the default cache policy and the timeout (seconds); the
// method when given, otherwise "GET"; the body when given and all ASCII (a
// body with other characters is left out, as the platform's ASCII encoding
// answers nothing for it). A text that is no URL gives a request without URL.
NSURLRequest requestWithURLString(std::string_view URLString, std::optional<std::string_view> withHTTPMethod,
                                  std::optional<std::string_view> withHTTPBodyString, double withTimeout);

// "GET", no body, 60 seconds.
NSURLRequest requestWithURLString(std::string_view URLString);

}  // namespace NSURLRequestAdditions
