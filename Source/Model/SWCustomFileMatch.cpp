/*
 * Builds a match from three optional texts, refusing only the case where none is given, and keeps
 * them as the name pattern the core's helpers take.
 */
#include "Model/SWCustomFileMatch.h"

std::optional<SWCustomFileMatch> SWCustomFileMatch::make(std::optional<std::string> prefix,
                                                         std::optional<std::string> containing,
                                                         std::optional<std::string> suffix) {
    if (!prefix && !containing && !suffix) return std::nullopt;
    SWCustomFileMatch match;
    match.pattern_ = {.prefix = std::move(prefix), .containing = std::move(containing), .suffix = std::move(suffix)};
    return match;
}
