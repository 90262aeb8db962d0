#pragma once
// URLs made from their parts ("SWIcon:///var/mobile/a.png").

#include <optional>
#include <string_view>

#include "Foundation/NSURL.h"

namespace NSURLSWCompatibility {

// scheme "://" host path, with the host and the path percent-escaped where
// they hold characters a URL cannot carry. nullopt for a bad scheme or a
// path that is neither empty nor absolute.
std::optional<NSURL> SWURLWithScheme(std::string_view scheme, std::string_view host, std::string_view path);

}  // namespace NSURLSWCompatibility
