#include "Model/SWCustomFileMatch.h"

std::optional<SWCustomFileMatch> SWCustomFileMatch::make(std::optional<std::string> prefix,
                                                         std::optional<std::string> containing,
                                                         std::optional<std::string> suffix) {
    if (!prefix && !containing && !suffix) return std::nullopt;
    SWCustomFileMatch match;
    match.prefix_ = std::move(prefix);
    match.containing_ = std::move(containing);
    match.suffix_ = std::move(suffix);
    return match;
}
