#pragma once
// A URL as a value: the text it was made from and its parts. A text that is
// no valid URL (characters that must be escaped, a bad "%" escape, a bad
// scheme) makes no URL, as on the platform.

#include <optional>
#include <string>
#include <string_view>

class NSURL {
public:
    static std::optional<NSURL> URLWithString(std::string_view text);
    // The "file:" URL of an absolute path, its characters percent-escaped
    // where a URL cannot hold them as they are; a folder's ends with "/".
    // nullopt for a path that is not absolute.
    static std::optional<NSURL> fileURLWithPath(std::string_view path, bool isDirectory);

    const std::string& absoluteString() const { return absoluteString_; }
    // The parts as written; nullopt when the URL has no such part.
    const std::optional<std::string>& scheme() const { return scheme_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    // Without user and port, percent-decoded; nullopt without an authority.
    std::optional<std::string> host() const;
    // Percent-decoded.
    std::optional<std::string> path() const;

    bool operator==(const NSURL& other) const { return absoluteString_ == other.absoluteString_; }

private:
    NSURL() = default;

    std::string absoluteString_;
    std::optional<std::string> scheme_;
    std::optional<std::string> authority_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};
