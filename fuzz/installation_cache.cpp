// The installation cache of the old systems (the mobile user's to write), as
// the application catalogue takes its records. Whatever it says, an
// application made from it has its bundle and data where applications live:
// a user application's folder is one of the application folders with the
// bundle directly inside it, a system application's bundle lies directly in
// the system applications folder and its data, if any, is the mobile user's
// home.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Model/SWApp.h"
#include "Model/SWAppList+SWAppListLoad.h"

namespace {

const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = {
        "User", "System", "Path", "Container", "BundleContainer", "CFBundleIdentifier", "CFBundleExecutable",
        "CFBundleDisplayName", "CFBundleName", "GroupDataContainers", "PluginDataContainers",
        "/private/var/mobile/Applications/0A1B", "/var/mobile/Applications/0A1B",
        "/private/var/mobile/Applications/0A1B/App.app", "/var/mobile/Applications/0A1B/App.app",
        "/private/var/mobile/Applications/..", "/private/var/mobile/Applications/.", "/Applications/Maps.app",
        "/Applications/..", "/Applications/.", "/Applications", "/var/mobile", "/private/var/mobile", "/",
        "/etc", "..", ".", "//", "/private/var/mobile/Applications//0A1B/", "com.apple.Maps", "App"};
    return words;
}

// The path with "." and empty components dropped and ".." applied, or "" when
// ".." climbs above "/" or the path is relative.
std::string normalized(const std::string& path) {
    if (path.empty() || path.front() != '/') return "";
    std::vector<std::string> parts;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) return "";
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string parentOf(const std::string& normalizedPath) {
    size_t slash = normalizedPath.rfind('/');
    return slash == 0 ? "/" : normalizedPath.substr(0, slash);
}

std::string withoutPrivate(const std::string& path) { return path.rfind("/private/", 0) == 0 ? path.substr(8) : path; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    auto cache = PlistValue::parse(SWFuzz::plistBytes(bytes, size, vocabulary()));
    if (!cache) return 0;
    SWAppInfoDictionary system, user;
    SWAppListLoad::installationCacheRecords(*cache, system, user);

    for (const auto& [identifier, record] : user) {
        auto app = SWApp::initWithType(SWAppTypeUser, record);
        if (!app) continue;
        std::string container = withoutPrivate(normalized(*app->dataContainer()));
        std::string bundle = withoutPrivate(normalized(app->bundlePath()));
        SW_FUZZ_CHECK(parentOf(container) == "/var/mobile/Applications", *app->dataContainer());
        SW_FUZZ_CHECK(parentOf(bundle) == container, app->bundlePath());
    }
    for (const auto& [identifier, record] : system) {
        auto app = SWApp::initWithType(SWAppTypeSystem, record);
        if (!app) continue;
        std::string bundle = normalized(app->bundlePath());
        SW_FUZZ_CHECK(bundle != "/Applications" && parentOf(bundle) == "/Applications", app->bundlePath());
        if (app->dataContainer()) {
            SW_FUZZ_CHECK(withoutPrivate(normalized(*app->dataContainer())) == "/var/mobile", *app->dataContainer());
        }
    }
    return 0;
}
