/*
 * Reads the system zone name from the link at kSWSystemTimeZoneLinkPath once and keeps it in a
 * mutex-guarded cache; resetSystemTimeZone empties the cache, so the next systemTimeZone reads the
 * link again. A missing, unreadable or implausible link gives "GMT".
 */
#include "Foundation/NSTimeZone.h"

#include <unistd.h>

#include <mutex>
#include <optional>

namespace {

constexpr size_t kMaximumNameBytes = 64;

// Never destroyed: another thread may ask while the process exits.
struct Cache {
    std::mutex mutex;
    std::optional<std::string> name;
};
Cache& cache() {
    static auto* state = new Cache();
    return *state;
}

std::string readSystemZoneName() {
    char target[1024];
    ssize_t length = ::readlink(kSWSystemTimeZoneLinkPath, target, sizeof target);
    // readlink writes no terminator; a target that fills the whole buffer may be cut short, so it
    // is rejected.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return "GMT";
    std::string name = NSTimeZone::zoneNameFromLinkTarget(std::string(target, static_cast<size_t>(length)));
    return name.empty() ? "GMT" : name;
}

}  // namespace

std::string NSTimeZone::zoneNameFromLinkTarget(const std::string& target) {
    static const std::string marker = "zoneinfo/";
    // The last "zoneinfo/" counts, e.g. "/usr/share/zoneinfo/Europe/Berlin" gives "Europe/Berlin".
    size_t at = target.rfind(marker);
    if (at == std::string::npos) return "";
    std::string name = target.substr(at + marker.size());
    if (name.empty() || name.size() > kMaximumNameBytes || name.front() == '/' || name.back() == '/') return "";
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '+';
        // name[i - 1] exists because the name cannot start with "/"; this rejects empty parts such
        // as "Europe//Berlin".
        if (c == '/' && name[i - 1] == '/') return "";
        if (!plain && c != '/') return "";
    }
    if (name.find("..") != std::string::npos) return "";
    return name;
}

NSTimeZone NSTimeZone::systemTimeZone() {
    Cache& state = cache();
    std::lock_guard lock(state.mutex);
    // Only the first call after a reset reads the link; later calls copy the cached name under the
    // lock.
    if (!state.name) state.name = readSystemZoneName();
    return NSTimeZone(*state.name);
}

void NSTimeZone::resetSystemTimeZone() {
    Cache& state = cache();
    std::lock_guard lock(state.mutex);
    state.name.reset();
}
