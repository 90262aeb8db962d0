#pragma once
// The name pattern of a custom cleanup entry for a folder: the names of the
// items to clean begin with prefix, contain containing and end with suffix,
// each only when given. An immutable value.

#include <optional>
#include <string>

class SWCustomFileMatch {
public:
    // initWithPrefix:containing:suffix:. nullopt when all three are nullopt;
    // an empty text counts as given.
    static std::optional<SWCustomFileMatch> make(std::optional<std::string> prefix,
                                                 std::optional<std::string> containing,
                                                 std::optional<std::string> suffix);

    const std::optional<std::string>& prefix() const { return prefix_; }
    const std::optional<std::string>& containing() const { return containing_; }
    const std::optional<std::string>& suffix() const { return suffix_; }

    bool operator==(const SWCustomFileMatch&) const = default;

private:
    SWCustomFileMatch() = default;
    std::optional<std::string> prefix_;
    std::optional<std::string> containing_;
    std::optional<std::string> suffix_;
};
