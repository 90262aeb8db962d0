#include "Foundation/NSError.h"

#include <cstring>

#include <fmt/format.h>

NSError::NSError(std::string domain, int64_t code, UserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

NSError NSError::errorWithPOSIXCode(int code, const std::string& path) {
    UserInfo info{{NSLocalizedDescriptionKey, std::strerror(code)}};
    if (!path.empty()) info[NSFilePathErrorKey] = path;
    return NSError(NSPOSIXErrorDomain, code, std::move(info));
}

std::string NSError::localizedDescription() const {
    auto it = userInfo_.find(NSLocalizedDescriptionKey);
    if (it != userInfo_.end()) return it->second;
    return fmt::format("The operation couldn\u2019t be completed. ({} error {}.)", domain_, code_);
}
