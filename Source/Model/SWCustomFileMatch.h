#pragma once
// The name pattern of a custom cleanup entry for a folder: the names of the
// items to clean begin with prefix, contain containing and end with suffix,
// each only when given. An immutable value.

#include <optional>
#include <string>

#include "Model/SWNamePatterns.h"

class SWCustomFileMatch {
public:
    // initWithPrefix:containing:suffix:. nullopt when all three are nullopt;
    // an empty text counts as given.
    static std::optional<SWCustomFileMatch> make(std::optional<std::string> prefix,
                                                 std::optional<std::string> containing,
                                                 std::optional<std::string> suffix);

    const std::optional<std::string>& prefix() const { return pattern_.prefix; }
    const std::optional<std::string>& containing() const { return pattern_.containing; }
    const std::optional<std::string>& suffix() const { return pattern_.suffix; }
    // The three as the pattern the core's helpers take.
    const SWNamePattern& pattern() const { return pattern_; }

    bool operator==(const SWCustomFileMatch&) const = default;

private:
    SWCustomFileMatch() = default;
    SWNamePattern pattern_;
};
