#pragma once
// The name patterns the core's pattern helpers and the custom entries take,
// as values with named fields, so that a call says which texts are prefixes
// and which are suffixes: `SWNamePattern{.suffix = ".coded"}`. Names are
// compared literally and case-sensitively; only an item's own name (the
// last path component) is compared.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One pattern: a name matches when it begins with prefix, contains
// containing and ends with suffix, each test applying only when its text is
// given (with none given every name matches). The parts may overlap.
struct SWNamePattern {
    std::optional<std::string> prefix;
    std::optional<std::string> containing;
    std::optional<std::string> suffix;

    bool matches(std::string_view name) const {
        return (!prefix || name.starts_with(*prefix)) &&
               (!containing || name.find(*containing) != std::string_view::npos) &&
               (!suffix || name.ends_with(*suffix));
    }

    bool operator==(const SWNamePattern&) const = default;
};

// Lists of texts: a name matches when it equals one of exactNames, or
// begins with one of prefixes, or contains one of containing, or ends with
// one of suffixes, tested in that order (any one test suffices; an empty
// list tests nothing).
struct SWNamePatterns {
    std::vector<std::string> exactNames;
    std::vector<std::string> prefixes;
    std::vector<std::string> containing;
    std::vector<std::string> suffixes;

    bool empty() const { return exactNames.empty() && prefixes.empty() && containing.empty() && suffixes.empty(); }

    bool matches(std::string_view name) const {
        auto any = [](const std::vector<std::string>& texts, auto test) {
            return std::any_of(texts.begin(), texts.end(), test);
        };
        return any(exactNames, [&](const std::string& t) { return name == t; }) ||
               any(prefixes, [&](const std::string& t) { return name.starts_with(t); }) ||
               any(containing, [&](const std::string& t) { return name.find(t) != std::string_view::npos; }) ||
               any(suffixes, [&](const std::string& t) { return name.ends_with(t); });
    }
};
