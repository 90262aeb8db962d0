#pragma once
// Loading pages from the network for the web view: HTTPS only (redirects
// too, at most five), the peer's certificate checked against the system's
// authorities (with those the device's trust store adds), time-outs, and a
// cap on what is read. Cookies that servers
// set are kept in one store for the process (NSHTTPCookieStorage) and sent
// back to them. Safe from any thread; a load blocks its caller.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSURLRequest.h"

inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
enum NSURLErrorCode : int {
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorHTTPTooManyRedirects = -1007,
    NSURLErrorResourceUnavailable = -1008,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorNoPermissionsToReadFile = -1102,
    NSURLErrorDataLengthExceedsMaximum = -1103,
    NSURLErrorServerCertificateUntrusted = -1202,
};

struct SWURLResponse {
    long statusCode = 0;
    std::string URL;       // where the page came from, after redirects
    std::string mimeType;  // the content type without its parameters
    std::string body;
};

namespace SWURLLoader {

// At most this much of a page is read; a longer one fails.
inline constexpr size_t kMaximumPageBytes = 8 * 1024 * 1024;

// The certificate authorities the device trusts beyond the system's (PEM),
// as the user's trust settings add them on a device. Taken only from a
// regular file that root owns and no one else may write, reached through no
// link but root's, of at most kMaximumTrustStoreBytes; anything else adds
// nothing.
inline constexpr const char* kTrustStorePath = "/private/var/Keychains/TrustStore.pem";
inline constexpr size_t kMaximumTrustStoreBytes = 1024 * 1024;
// The authorities the device's trust store adds (the PEM text), when it
// adds any.
std::optional<std::string> deviceTrustStore();

// Loads an "https:" request; anything else fails with
// NSURLErrorUnsupportedURL.
std::optional<SWURLResponse> load(const NSURLRequest& request, std::optional<NSError>* error);

// For the process's exit: every later load fails with NSURLErrorCancelled
// at once, and the loads under way are aborted at curl's next progress
// report (about a second at most). Returns when none is left inside curl or
// after a few seconds, whichever comes first. The TLS library's exit-time
// clean-up must not run under a load that is still inside it. Runs by
// itself from an exit handler once the first load has started; call it
// earlier to have every worker out of the loader before the process's
// objects are torn down. A load asked for afterwards is refused before it
// touches curl.
void stopLoadsForExit();

// Tests trust their own certificate authority (a PEM file) in place of the
// system's; nullopt goes back to the system's.
void setTrustedCertificatesForTesting(std::optional<std::string> pemPath);

}  // namespace SWURLLoader

// The process's cookies, as the loader keeps them.
class NSHTTPCookieStorage {
public:
    struct Cookie {
        std::string domain;
        std::string path;
        std::string name;
        std::string value;
        bool secure = false;
    };
    static NSHTTPCookieStorage& sharedHTTPCookieStorage();
    std::vector<Cookie> cookies() const;
    std::vector<Cookie> cookiesForHost(const std::string& host) const;
    void deleteAllCookies();

private:
    NSHTTPCookieStorage() = default;
};
