#include "Foundation/NSURL.h"

#include <cctype>

#include "Foundation/NSString.h"

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The characters a URL may hold as they are (RFC 3986's unreserved and
// reserved characters); everything else must come percent-escaped.
bool isURLCharacter(char c) {
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) return true;
    switch (c) {
        case '-': case '.': case '_': case '~':
        case ':': case '/': case '?': case '#': case '[': case ']': case '@':
        case '!': case '$': case '&': case '\'': case '(': case ')':
        case '*': case '+': case ',': case ';': case '=':
            return true;
        default:
            return false;
    }
}

bool isValidScheme(std::string_view scheme) {
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

}  // namespace

std::optional<NSURL> NSURL::URLWithString(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool inFragment = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A "%" must have two hex digits inside the text: "a%20" passes, "a%2" makes no URL.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
            i += 2;
            continue;
        }
        if (!isURLCharacter(c)) return std::nullopt;
        if (c == '#') {
            if (inFragment) return std::nullopt;
            inFragment = true;
        }
    }

    NSURL url;
    url.absoluteString_ = std::string(text);
    std::string_view rest = text;

    size_t colon = rest.find(':');
    size_t firstDelimiter = rest.find_first_of("/?#");
    // A colon after the first delimiter separates no scheme: in "//h:80/p" the colon at 3 follows
    // the "/" at 0, so the text has no scheme and "h:80" becomes the authority.
    if (colon != std::string_view::npos && (firstDelimiter == std::string_view::npos || colon < firstDelimiter)) {
        std::string_view scheme = rest.substr(0, colon);
        // A colon that qualifies but follows a bad scheme, e.g. "1a:b", makes no URL.
        if (!isValidScheme(scheme)) return std::nullopt;
        url.scheme_ = std::string(scheme);
        rest.remove_prefix(colon + 1);
    }

    // The fragment is cut first, so a "?" inside it stays there: "a#b?c" has fragment "b?c" and no
    // query.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment_ = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query_ = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        url.authority_ = std::string(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    url.path_ = std::string(rest);
    return url;
}

std::optional<NSURL> NSURL::fileURLWithPath(std::string_view path, bool isDirectory) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    std::string text = "file://";
    for (char c : path) {
        // What a path may hold as it is: RFC 3986's unreserved characters,
        // the sub-delimiters, ":", "@" and "/".
        auto u = static_cast<unsigned char>(c);
        bool plain = u < 0x80 && (std::isalnum(u) || std::string_view("-._~!$&'()*+,;=:@/").find(c) != std::string_view::npos);
        if (plain) {
            text.push_back(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            text += {'%', kHex[u >> 4], kHex[u & 15]};
        }
    }
    if (isDirectory && text.back() != '/') text.push_back('/');
    return URLWithString(text);
}

std::optional<std::string> NSURL::host() const {
    if (!authority_) return std::nullopt;
    std::string_view host = *authority_;
    // User info ends at the last "@"; a bracketed literal is taken up to "]", otherwise a port
    // after the last ":" is dropped. "u@[::1]:8080" gives "::1", and "h:80" gives "h".
    if (size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        host = close == std::string_view::npos ? host.substr(1) : host.substr(1, close - 1);
    } else if (size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    // Escapes were checked when the URL was made, so this fails only when the decoded bytes are
    // not UTF-8.
    return NSString::stringByRemovingPercentEncoding(host);
}

// As for host, nullopt when the decoded path is not UTF-8.
std::optional<std::string> NSURL::path() const { return NSString::stringByRemovingPercentEncoding(path_); }
