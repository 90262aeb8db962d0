#include "Categories/NSURL+SWImageCache.h"

#include "Categories/NSURL+SWCompatibility.h"

namespace NSURLSWImageCache {

std::optional<NSURL> appIconURLWithIdentifier(const std::string& identifier) {
    return NSURLSWCompatibility::SWURLWithScheme(kSWImageCacheAppIdScheme, identifier, "/");
}

std::optional<NSURL> iconURLWithPath(const std::string& path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    return NSURLSWCompatibility::SWURLWithScheme(kSWImageCacheIconScheme, "", path);
}

}  // namespace NSURLSWImageCache
