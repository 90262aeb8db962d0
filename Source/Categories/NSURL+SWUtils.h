#pragma once
// The arguments of the application's URL requests and mail links.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/NSURL.h"

namespace NSURLSWUtils {

// The query split at "&" into key=value arguments, not percent-decoded: a
// part without "=" or ending in its first "=" is a key with the empty value;
// a part starting with "=" and going on is skipped; the first "=" splits the
// others. A later key replaces an earlier one; no query, no arguments.
std::map<std::string, std::string> SWQueryArguments(const NSURL& url);

// "mailto:?to=…&subject=…&body=…". Each value is escaped on its own, "&",
// "=", "+", "#" and "%" included, so no value can add, cut or end a field.
std::optional<NSURL> SWMailURLTo(std::string_view to, std::string_view subject, std::string_view body);

}  // namespace NSURLSWUtils
