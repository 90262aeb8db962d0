#include "Foundation/SWURLLoader.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "Foundation/SWFileRead.h"

namespace {

std::mutex gTrustMutex;
std::optional<std::string> gTrusted;

// The loads inside the transfer library, and whether the process has
// stopped them for its exit. Never destroyed: an exiting process reads it
// after its other objects are gone.
struct InFlight {
    std::mutex mutex;
    std::condition_variable idle;
    size_t loads = 0;
    std::atomic<bool> stopped{false};
};

InFlight& inFlight() {
    static auto* s = new InFlight();
    return *s;
}

// The time an exit gives the loads to leave the transfer library: curl asks
// about progress about once a second even while it waits.
constexpr std::chrono::seconds kExitWait{3};

// Counts a load from before its first call into curl until after its last.
class InFlightLoad {
public:
    InFlightLoad() {
        std::lock_guard lock(inFlight().mutex);
        admitted_ = !inFlight().stopped;
        if (admitted_) ++inFlight().loads;
    }
    ~InFlightLoad() {
        if (!admitted_) return;
        std::lock_guard lock(inFlight().mutex);
        if (--inFlight().loads == 0) inFlight().idle.notify_all();
    }
    InFlightLoad(const InFlightLoad&) = delete;
    InFlightLoad& operator=(const InFlightLoad&) = delete;
    bool admitted() const { return admitted_; }

private:
    bool admitted_ = false;
};

int abortWhenStopped(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return inFlight().stopped.load() ? 1 : 0;
}

// The curl functions the loader calls. libcurl, and the TLS and protocol
// libraries under it, are opened at the first admitted load rather than
// when the program starts: most runs load nothing.
#define SW_CURL_FUNCTIONS(X)                                                                                  \
    X(global_init) X(share_init) X(share_setopt) X(easy_init) X(easy_setopt) X(easy_getinfo) X(easy_perform) \
    X(easy_cleanup) X(easy_strerror) X(slist_free_all)

struct Curl {
#define SW_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    SW_CURL_FUNCTIONS(SW_CURL_POINTER)
#undef SW_CURL_POINTER
};

// Opens the library by its soname, so the dynamic loader finds it in the
// system's library folders only; it is never closed. Empty when the library
// or one of its functions is missing.
std::optional<Curl> openCurl() {
    void* handle = dlopen(SW_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    Curl curl;
    bool complete = true;
#define SW_CURL_FIND(name)                                                            \
    curl.name = reinterpret_cast<decltype(curl.name)>(dlsym(handle, "curl_" #name)); \
    complete = complete && curl.name;
    SW_CURL_FUNCTIONS(SW_CURL_FIND)
#undef SW_CURL_FIND
    if (!complete) return std::nullopt;
    return curl;
}

// The library and one share for every load, so that cookies go from one
// load to the next; its parts are locked as curl asks. Set up once, by the
// first load (a function's static: its set-up is locked), and never torn
// down.
struct Share {
    std::optional<Curl> curl = openCurl();
    CURLSH* handle = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
    Share() {
        if (!curl) return;
        curl->global_init(CURL_GLOBAL_DEFAULT);
        handle = curl->share_init();
        curl->share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl->share_setopt(handle, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* user) {
            static_cast<Share*>(user)->locks[data].lock();
        });
        curl->share_setopt(handle, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* user) {
            static_cast<Share*>(user)->locks[data].unlock();
        });
        curl->share_setopt(handle, CURLSHOPT_USERDATA, this);
        // The TLS library frees its state from an exit handler that
        // curl_global_init has just registered. Handlers run in the reverse
        // order, so this one runs first and takes every load out of the
        // library before that happens, whichever way the process exits.
        std::atexit([] { SWURLLoader::stopLoadsForExit(); });
    }
    bool usable() const { return handle != nullptr; }
};

std::atomic<Share*> gShare{nullptr};

Share& share() {
    static auto* s = gShare = new Share();
    return *s;
}

// The share when a load has set it up; before that no cookie exists, and
// there is nothing to open the library for.
Share* shareIfLoaded() {
    Share* s = gShare.load();
    return s && s->usable() ? s : nullptr;
}

struct Body {
    std::string data;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    size_t n = size * count;
    if (body->data.size() + n > SWURLLoader::kMaximumPageBytes) {
        body->tooLarge = true;
        return 0;
    }
    body->data.append(data, n);
    return n;
}

NSError urlError(int code, const std::string& description, const std::string& url) {
    return NSError(NSURLErrorDomain, code, {{"NSLocalizedDescription", description}, {"NSErrorFailingURLStringKey", url}});
}

int codeFor(CURLcode result) {
    switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL: return NSURLErrorUnsupportedURL;
        case CURLE_URL_MALFORMAT: return NSURLErrorBadURL;
        case CURLE_COULDNT_RESOLVE_HOST: return NSURLErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT: return NSURLErrorCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT: return NSURLErrorTimedOut;
        case CURLE_TOO_MANY_REDIRECTS: return NSURLErrorHTTPTooManyRedirects;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR: return NSURLErrorServerCertificateUntrusted;
        case CURLE_WRITE_ERROR: return NSURLErrorDataLengthExceedsMaximum;
        default: return NSURLErrorNetworkConnectionLost;
    }
}

// The cookie lines curl keeps (Netscape format: domain, subdomains, path,
// secure, expiry, name, value, tab-separated).
std::vector<NSHTTPCookieStorage::Cookie> readCookies() {
    std::vector<NSHTTPCookieStorage::Cookie> list;
    Share* shared = shareIfLoaded();
    if (!shared) return list;
    const Curl& api = *shared->curl;
    CURL* curl = api.easy_init();
    if (!curl) return list;
    api.easy_setopt(curl, CURLOPT_SHARE, shared->handle);
    api.easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    curl_slist* lines = nullptr;
    if (api.easy_getinfo(curl, CURLINFO_COOKIELIST, &lines) == CURLE_OK) {
        for (curl_slist* l = lines; l; l = l->next) {
            std::vector<std::string> fields;
            std::stringstream in(l->data);
            std::string field;
            while (std::getline(in, field, '\t')) fields.push_back(field);
            if (fields.size() < 7) continue;
            std::string domain = fields[0];
            if (domain.rfind("#HttpOnly_", 0) == 0) domain = domain.substr(10);
            list.push_back({domain, fields[2], fields[5], fields[6], fields[3] == "TRUE"});
        }
        api.slist_free_all(lines);
    }
    api.easy_cleanup(curl);
    return list;
}

// The system's authorities as curl finds them by default, read once: the
// device's trust store is added to them, never put in their place.
const std::string& systemAuthorities(const Curl& api, CURL* curl) {
    static const std::string* text = [&api, curl] {
        char* path = nullptr;
        std::string bundle;
        if (api.easy_getinfo(curl, CURLINFO_CAINFO, &path) == CURLE_OK && path) {
            bundle = SWReadRegularFile(path, SWFileKind::Data).value_or("");
        }
        return new std::string(std::move(bundle));
    }();
    return *text;
}

}  // namespace

namespace SWURLLoader {

std::optional<std::string> deviceTrustStore() {
    SWFileDescriptor fd = SWOpenRegularFile(kTrustStorePath);
    if (!fd.valid()) return std::nullopt;
    struct stat info;
    // Trust is root's to give: a store another user could have written
    // would let that user vouch for any server.
    if (::fstat(fd.get(), &info) != 0 || info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    auto text = SWReadOpenRegularFile(fd.get(), kMaximumTrustStoreBytes);
    if (!text || text->empty()) return std::nullopt;
    return text;
}

void setTrustedCertificatesForTesting(std::optional<std::string> pemPath) {
    std::lock_guard lock(gTrustMutex);
    gTrusted = std::move(pemPath);
}

std::optional<SWURLResponse> load(const NSURLRequest& request, std::optional<NSError>* error) {
    std::string url = request.URL ? request.URL->absoluteString() : std::string();
    auto fail = [&](int code, const std::string& text) -> std::optional<SWURLResponse> {
        if (error) *error = urlError(code, text, url);
        return std::nullopt;
    };
    if (!request.URL) return fail(NSURLErrorBadURL, "bad URL");
    if (request.URL->scheme().value_or("") != "https" && request.URL->scheme().value_or("") != "HTTPS")
        return fail(NSURLErrorUnsupportedURL, "unsupported URL");
    // A load is admitted before it touches curl: once loads are stopped for
    // the exit, a first load must not set curl and the TLS library up again
    // (their exit-time clean-up may have run already). An admitted load sets
    // them up, and registers the exit handler that takes loads out of them,
    // while the exit waits for it.
    InFlightLoad counted;
    if (!counted.admitted()) return fail(NSURLErrorCancelled, "cancelled: the application is exiting");
    Share& shared = share();
    if (!shared.usable()) return fail(NSURLErrorNetworkConnectionLost, "cannot start a load: the transfer library is missing");
    const Curl& api = *shared.curl;
    CURL* curl = api.easy_init();
    if (!curl) return fail(NSURLErrorNetworkConnectionLost, "cannot start a load");
    Body body;
    api.easy_setopt(curl, CURLOPT_URL, url.c_str());
    api.easy_setopt(curl, CURLOPT_SHARE, shared.handle);
    api.easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory
    // Only HTTPS, also where a redirect leads: a page from the network
    // never reaches a file or another protocol this way.
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    long timeout = request.timeoutInterval > 0 ? static_cast<long>(request.timeoutInterval) : 60L;
    api.easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaximumPageBytes));
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopped);
    api.easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (iPhone; CPU iPhone OS like Mac OS X) AppleWebKit (KHTML, like Gecko) Mobile");
    bool testTrust = false;
    {
        std::lock_guard lock(gTrustMutex);
        if (gTrusted) api.easy_setopt(curl, CURLOPT_CAINFO, gTrusted->c_str());
        testTrust = gTrusted.has_value();
    }
    if (auto added = testTrust ? std::nullopt : deviceTrustStore()) {
        std::string authorities = systemAuthorities(api, curl) + "\n" + *added;
        curl_blob blob{authorities.data(), authorities.size(), CURL_BLOB_COPY};
        api.easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (request.HTTPMethod == "POST") {
        api.easy_setopt(curl, CURLOPT_POST, 1L);
        const std::string& data = request.HTTPBody ? *request.HTTPBody : std::string();
        api.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(data.size()));
        api.easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, data.c_str());
    }
    CURLcode result = api.easy_perform(curl);
    SWURLResponse response;
    if (result == CURLE_OK) {
        api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.statusCode);
        char* effective = nullptr;
        if (api.easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) response.URL = effective;
        char* type = nullptr;
        if (api.easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
            response.mimeType = type;
            response.mimeType = response.mimeType.substr(0, response.mimeType.find(';'));
        }
        response.body = std::move(body.data);
    }
    std::string message = api.easy_strerror(result);
    api.easy_cleanup(curl);
    if (result == CURLE_ABORTED_BY_CALLBACK) return fail(NSURLErrorCancelled, "cancelled: the application is exiting");
    if (result != CURLE_OK) {
        int code = body.tooLarge || result == CURLE_FILESIZE_EXCEEDED ? NSURLErrorDataLengthExceedsMaximum : codeFor(result);
        return fail(code, message);
    }
    return response;
}

void stopLoadsForExit() {
    InFlight& state = inFlight();
    std::unique_lock lock(state.mutex);
    state.stopped = true;
    state.idle.wait_for(lock, kExitWait, [&] { return state.loads == 0; });
}

}  // namespace SWURLLoader

NSHTTPCookieStorage& NSHTTPCookieStorage::sharedHTTPCookieStorage() {
    static auto* storage = new NSHTTPCookieStorage();
    return *storage;
}

std::vector<NSHTTPCookieStorage::Cookie> NSHTTPCookieStorage::cookies() const { return readCookies(); }

std::vector<NSHTTPCookieStorage::Cookie> NSHTTPCookieStorage::cookiesForHost(const std::string& host) const {
    std::vector<Cookie> list;
    for (auto& cookie : readCookies()) {
        std::string domain = cookie.domain;
        if (!domain.empty() && domain[0] == '.') domain = domain.substr(1);
        if (host == domain || (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                               host[host.size() - domain.size() - 1] == '.'))
            list.push_back(cookie);
    }
    return list;
}

void NSHTTPCookieStorage::deleteAllCookies() {
    Share* shared = shareIfLoaded();
    if (!shared) return;
    const Curl& api = *shared->curl;
    CURL* curl = api.easy_init();
    if (!curl) return;
    api.easy_setopt(curl, CURLOPT_SHARE, shared->handle);
    api.easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    api.easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");
    api.easy_cleanup(curl);
}
