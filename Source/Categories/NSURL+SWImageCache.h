#pragma once
// The URLs of the image cache's own two schemes: "SWAppId://<bundle
// identifier>/" for an application's icon and "SWIcon:///<path>" for an
// image file shown at the size of a list icon. Catalogues store them in
// their items' icon URLs; screens hand them to the image cache.

#include <optional>
#include <string>

#include "Foundation/NSURL.h"

inline constexpr const char* kSWImageCacheAppIdScheme = "SWAppId";
inline constexpr const char* kSWImageCacheIconScheme = "SWIcon";

namespace NSURLSWImageCache {

// The "SWAppId" URL of a bundle identifier; nullopt when no URL can carry it.
std::optional<NSURL> appIconURLWithIdentifier(const std::string& identifier);
// The "SWIcon" URL of an absolute path; nullopt when the path does not
// begin with "/".
std::optional<NSURL> iconURLWithPath(const std::string& path);

}  // namespace NSURLSWImageCache
