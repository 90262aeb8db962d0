/*
 * Builds application bundles, their containers and the records that describe them inside a device
 * image, laid out the way the given iOS version expects. A DeviceApps is made for one image and
 * version string, and the version is turned into a foundation number that decides every layout
 * below. install() loads the old installation cache for systems below iOS 8 and hands each spec to
 * installOne. installOne chooses the bundle's folder, writes the bundle with writeBundle, and adds
 * data, group and plug-in containers through makeContainer, or a cache record on older systems.
 * The results then go to registerInstalledApps, and the cache is written back; defaultApps and
 * generatedApps produce spec lists, and installApplicationRegistry lays down the frameworks'
 * Info.plist files and the folders that containers are made in.
 */
#include "DeviceApps.h"

#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DeviceAppRegistration.h"
#include "DeviceAssets.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "MobileContainerManager/MCMContainer.h"
#include "MobileCoreServices/LSApplicationProxy.h"
#include "MobileCoreServices/LSApplicationWorkspace.h"

namespace {

// A path below a folder.
constexpr auto& join = NSStringPathAdditions::stringByAppendingPathComponent;

// The mobile user's uid, also used as its group id, given to data folders, group containers, their
// parent folders and the old installation cache.
constexpr uid_t kMobile = 501;
// Put in front of every application-identifier entitlement written below, as the team identifier,
// a dot, then the bundle identifier.
constexpr const char* kTeamIdentifier = "ABCDE12345";

// FNV-1a over the bytes of text, carrying on from hash: each byte is xored in, then the value is
// multiplied by the 64-bit FNV prime, wrapping modulo 2^64. Starting from different values gives
// unrelated hashes of the same text.
uint64_t fnv1a(const std::string& text, uint64_t hash) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// A UUID-shaped folder name that depends only on what the container is for.
std::string containerName(const std::string& salt, const std::string& identifier) {
    // Two hashes, over salt and identifier in opposite orders and from different starts, give 128
    // bits. The same pair always yields the same name, so rebuilding an image puts a container in
    // the same folder. Different salts keep one application's bundle, data and plug-in containers
    // apart.
    uint64_t a = fnv1a(salt + '\n' + identifier, 14695981039346656037ULL);
    uint64_t b = fnv1a(identifier + '\n' + salt, 0x9E3779B97F4A7C15ULL);
    char buffer[40];
    // Eight hex digits from bits 32–63 of a, four from bits 16–31, a literal 4 followed by a's low
    // 12 bits, then 0x8000 ORed with 14 bits of b, so that group starts with 8 to B, then b's low
    // 48 bits as twelve digits. That is 36 characters plus the terminator, inside the 40-byte
    // buffer.
    std::snprintf(buffer, sizeof buffer, "%08X-%04X-4%03X-%04X-%012llX", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                  static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3FFF)),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
    return buffer;
}

// An opaque square icon in a colour of the application's own, with a light
// disc, so that icons of different applications differ in their pixels.
std::string iconPNG(int pixels, uint64_t seed) {
    // RGB24 has no alpha channel, so the icon is opaque. The seed's bits 16–23, 8–15 and 0–7 give
    // red, green and blue. Bits 24–26 give a radius between 0.20 and 0.34 of the side: a value of
    // 5 gives 0.30, which is 17.1 pixels on a 57-pixel icon.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, ((seed >> 16) & 0xFF) / 255.0, ((seed >> 8) & 0xFF) / 255.0, (seed & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_arc(cr, pixels / 2.0, pixels / 2.0, pixels * (0.2 + ((seed >> 24) & 0x7) / 50.0), 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The surface is destroyed only after encoding, because encodePNG is given the surface itself.
    std::string png = DeviceAssets::encodePNG(surface);
    cairo_surface_destroy(surface);
    return png;
}

// The first bytes of a 64-bit Mach-O file; nothing ever runs it.
std::string executableStub() { return std::string("\xCF\xFA\xED\xFE\x0C\x00\x00\x01", 8) + std::string(24, '\0'); }

}  // namespace

DeviceApps::DeviceApps(const DeviceImage& image, std::string iosVersion)
    : image_(image),
      iosVersion_(std::move(iosVersion)),
      foundation_(SWFoundationVersionForSystemVersion(iosVersion_).value_or(0)) {}

std::optional<std::string> DeviceApps::makeContainer(const std::string& folder, int contentClass,
                                                     const std::string& identifier, const std::string& salt,
                                                     bool withDataFolders, std::string& error) {
    std::string name = containerName(salt, identifier);
    std::string path = join(folder, name);
    // The metadata records the folder it is written for, by its inode.
    struct stat folderState;
    // made is false when the folder cannot be created or cannot be examined. The inode is then
    // recorded as 0, but the short-circuit below skips writing the metadata and reports the
    // failure.
    bool made = image_.makeDirectory(path) && ::lstat(image_.hostPath(path).c_str(), &folderState) == 0;
    PlistValue::Dictionary metadata{
        {kMCMMetadataIdentifierKey, identifier},
        {kMCMMetadataContentClassKey, contentClass},
        {kMCMMetadataUUIDKey, name},
        {kMCMMetadataSchemaVersionKey, 1},
        {"MCMMetadataInfo", PlistValue::Dictionary{}},
        {kMCMMetadataFolderInodeKey, PlistValue(uint64_t{made ? folderState.st_ino : 0})},
    };
    if (!made || !image_.writePlist(join(path, kMCMMetadataFileName), metadata, PlistValue::Format::Binary)) {
        error = "cannot create the container " + image_.hostPath(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Only data containers get the usual home layout owned by mobile. Results of making and
    // chowning the subfolders are ignored. Bundle and group containers pass false, and group
    // containers are chowned by the caller.
    if (withDataFolders) {
        for (const char* sub : {"Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"}) {
            image_.makeDirectory(join(path, sub));
            image_.chown(join(path, sub), kMobile, kMobile);
        }
        image_.chown(path, kMobile, kMobile);
    }
    return path;
}

bool DeviceApps::writeBundle(const std::string& bundlePath, const DeviceAppSpec& app, std::string& error) {
    // The same name is used for CFBundleExecutable and for the stub file written below, so the two
    // agree.
    std::string executable = app.executable.empty() ? app.name : app.executable;
    PlistValue::Dictionary info{
        {"CFBundleIdentifier", app.identifier},
        {"CFBundleName", app.name},
        {"CFBundleExecutable", executable},
        {"CFBundlePackageType", "APPL"},
        {"CFBundleInfoDictionaryVersion", "6.0"},
        {"CFBundleShortVersionString", "1.0"},
        {"CFBundleVersion", "1"},
        {"CFBundleSupportedPlatforms", PlistValue::Array{"iPhoneOS"}},
        {"UIDeviceFamily", PlistValue::Array{1, 2}},
    };
    if (app.displayName) info["CFBundleDisplayName"] = *app.displayName;
    bool ok = true;
    if (app.withIcon) {
        // The seed comes from the identifier, so each application gets its own colour, and the
        // same one on every run. Three sizes are written: 57 and 114 for the old icon list, and
        // 120 for the file that CFBundleIcons names.
        uint64_t seed = fnv1a(app.identifier, 14695981039346656037ULL);
        info["CFBundleIconFiles"] = PlistValue::Array{"Icon.png", "Icon@2x.png"};
        info["CFBundleIcons"] = PlistValue::Dictionary{
            {"CFBundlePrimaryIcon", PlistValue::Dictionary{{"CFBundleIconFiles", PlistValue::Array{"AppIcon60x60"}}}}};
        ok = image_.writeFile(join(bundlePath, "Icon.png"), iconPNG(57, seed)) &&
             image_.writeFile(join(bundlePath, "Icon@2x.png"), iconPNG(114, seed)) &&
             image_.writeFile(join(bundlePath, "AppIcon60x60@2x.png"), iconPNG(120, seed));
    }
    if (!app.urlSchemes.empty()) {
        info["CFBundleURLTypes"] = PlistValue::Array{PlistValue::Dictionary{
            {"CFBundleURLName", app.identifier},
            {"CFBundleURLSchemes", PlistValue::Array(app.urlSchemes.begin(), app.urlSchemes.end())}}};
    }
    // extraInfo is applied last, so it overrides any key set above, the identifier and icon keys
    // included.
    for (const auto& [key, value] : app.extraInfo) info[key] = value;
    // If an icon could not be written, Info.plist is not written either; the error names the whole
    // bundle.
    ok = ok && image_.writePlist(join(bundlePath, "Info.plist"), info, app.infoFormat);
    // The stub is written only once Info.plist is in place, with mode 0755 so it carries execute
    // bits.
    if (ok && app.withExecutable) ok = image_.writeFile(join(bundlePath, executable), executableStub(), 0755);
    if (!ok) error = "cannot write the bundle " + image_.hostPath(bundlePath) + ": " + std::strerror(errno);
    return ok;
}

bool DeviceApps::installOne(const DeviceAppSpec& app, DeviceInstalledApp& result, PlistValue::Dictionary& systemCache,
                            PlistValue::Dictionary& userCache, std::string& error) {
    // Below iOS 8 there are no containers: a user bundle and its data share one folder, and
    // records go into the installation cache instead of entitlements.
    const bool legacy = foundation_ < kSWFoundationVersion_iOS_8_0;
    const bool user = app.kind == DeviceAppKind::User;
    // Unless the spec says otherwise, only user applications get a data container.
    const bool wantsData = app.withDataContainer.value_or(user);
    const std::string bundleName = app.name + ".app";
    result.identifier = app.identifier;

    // System and CoreServices bundles go into fixed folders with no bundleContainer, so the
    // registry lists them by their bundle path.
    if (app.kind == DeviceAppKind::System) {
        result.bundlePath = join(kLSSystemApplicationsFolder, bundleName);
    } else if (app.kind == DeviceAppKind::CoreServices) {
        result.bundlePath = join(kLSCoreServicesApplicationsFolder, bundleName);
    } else if (legacy) {
        // Bundle and data share one folder.
        std::string container = join(kDeviceLegacyApplicationsFolder, containerName("application", app.identifier));
        if (!image_.makeDirectory(container)) {
            error = "cannot create " + image_.hostPath(container) + ": " + std::strerror(errno);
            return false;
        }
        result.bundlePath = join(container, bundleName);
        result.bundleContainer = container;
        if (wantsData) {
            for (const char* sub : {"Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"}) {
                image_.makeDirectory(join(container, sub));
                image_.chown(join(container, sub), kMobile, kMobile);
            }
            image_.chown(container, kMobile, kMobile);
            result.dataContainer = container;
        }
    } else {
        // The folder for bundle containers changes at iOS 9.2.
        const char* folder =
            foundation_ >= kSWFoundationVersion_iOS_9_2 ? kMCMAppBundleFolder : kMCMLegacyAppBundleFolder;
        auto container = makeContainer(folder, static_cast<int>(MCMContainerClass::AppBundle), app.identifier, "bundle",
                                       false, error);
        if (!container) return false;
        result.bundleContainer = container;
        result.bundlePath = join(*container, bundleName);
    }
    if (!writeBundle(result.bundlePath, app, error)) return false;

    // From iOS 8 on, an application gets a data container, group containers, an entitlements file
    // and extensions. Below iOS 8 it gets only an installation cache record.
    if (!legacy) {
        if (wantsData) {
            result.dataContainer = makeContainer(kMCMAppDataFolder, static_cast<int>(MCMContainerClass::AppData),
                                                 app.identifier, user ? "data" : "system-data", true, error);
            if (!result.dataContainer) return false;
        }
        PlistValue::Dictionary entitlements{{"application-identifier", std::string(kTeamIdentifier) + "." + app.identifier}};
        PlistValue::Array groups, systemGroups;
        // A group's container depends only on the group identifier. Two applications in the same
        // group, as two of the defaults are, therefore reach the same folder and both record it.
        for (const auto& group : app.groups) {
            auto container = makeContainer(kMCMSharedDataFolder, static_cast<int>(MCMContainerClass::SharedData), group,
                                           "group", false, error);
            if (!container) return false;
            image_.chown(*container, kMobile, kMobile);
            result.groupContainers[group] = *container;
            groups.push_back(group);
        }
        // System groups are made only from iOS 9.2, where installApplicationRegistry creates their
        // folder. Unlike ordinary groups, they are not chowned to mobile.
        if (foundation_ >= kSWFoundationVersion_iOS_9_2) {
            for (const auto& group : app.systemGroups) {
                auto container = makeContainer(kMCMSharedSystemDataFolder,
                                               static_cast<int>(MCMContainerClass::SharedSystemData), group,
                                               "system-group", false, error);
                if (!container) return false;
                result.groupContainers[group] = *container;
                systemGroups.push_back(group);
            }
        }
        if (!groups.empty()) entitlements[kLSApplicationGroupsEntitlement] = groups;
        if (!systemGroups.empty()) entitlements[kLSSystemGroupsEntitlement] = systemGroups;
        // No format is passed, so the entitlements are written in writePlist's default format.
        if (!image_.writePlist(join(result.bundlePath, kLSEntitlementsFileName), entitlements)) {
            error = "cannot write the entitlements of " + app.identifier;
            return false;
        }
        // Each extension becomes a minimal .appex in the bundle's PlugIns folder, with a stub
        // executable and a plug-in data container salted "plugin".
        for (const auto& extension : app.extensions) {
            std::string path = join(join(result.bundlePath, "PlugIns"), extension.name + ".appex");
            PlistValue::Dictionary info{
                {"CFBundleIdentifier", extension.identifier},
                {"CFBundleName", extension.name},
                {"CFBundleExecutable", extension.name},
                {"CFBundlePackageType", "XPC!"},
                {"NSExtension", PlistValue::Dictionary{{"NSExtensionPointIdentifier", extension.extensionPoint}}},
            };
            if (!image_.writePlist(join(path, "Info.plist"), info, app.infoFormat) ||
                !image_.writeFile(join(path, extension.name), executableStub(), 0755)) {
                error = "cannot write the extension " + image_.hostPath(path);
                return false;
            }
            auto container = makeContainer(kMCMPluginKitPluginDataFolder,
                                           static_cast<int>(MCMContainerClass::PluginKitPluginData),
                                           extension.identifier, "plugin", true, error);
            if (!container) return false;
            result.pluginContainers[extension.identifier] = *container;
        }
    } else if (app.inInstallationCache && app.kind != DeviceAppKind::CoreServices) {
        auto info = PlistValue::readFile(image_.hostPath(join(result.bundlePath, "Info.plist")));
        // The record starts from the Info.plist just written, or from an empty dictionary if that
        // cannot be read back, and then gains the path and type.
        PlistValue::Dictionary record = info && info->isDictionary() ? info->dictionaryValue() : PlistValue::Dictionary{};
        record["Path"] = result.bundlePath;
        record["ApplicationType"] = user ? "User" : "System";
        // Only user applications with a data folder get Container and the environment: HOME and
        // CFFIXED_USER_HOME point at that folder, and TMPDIR at its tmp.
        if (user && result.dataContainer) {
            record["Container"] = *result.dataContainer;
            record["EnvironmentVariables"] = PlistValue::Dictionary{
                {"HOME", *result.dataContainer},
                {"CFFIXED_USER_HOME", *result.dataContainer},
                {"TMPDIR", join(*result.dataContainer, "tmp")},
            };
        }
        (user ? userCache : systemCache)[app.identifier] = record;
    }
    return true;
}

bool DeviceApps::install(const std::vector<DeviceAppSpec>& apps, std::string& error,
                         std::vector<DeviceInstalledApp>* installed) {
    // An unrecognised version string gives 0 through value_or, and nothing is written.
    if (foundation_ <= 0) {
        error = "not an iOS version: " + iosVersion_;
        return false;
    }
    const bool legacy = foundation_ < kSWFoundationVersion_iOS_8_0;
    PlistValue::Dictionary systemCache, userCache;
    std::optional<PlistValue> cache;
    // The existing cache is loaded so that records from earlier installs survive. An unreadable or
    // non-dictionary file is replaced by an empty dictionary, and its System and User parts are
    // copied into the dictionaries that installOne edits.
    if (legacy) {
        cache = PlistValue::readFile(image_.hostPath(kDeviceInstallationCachePath));
        if (!cache || !cache->isDictionary()) cache = PlistValue(PlistValue::Dictionary{});
        for (auto [key, target] : {std::pair{"System", &systemCache}, std::pair{"User", &userCache}}) {
            const PlistValue* part = cache->objectForKey(key);
            if (part && part->isDictionary()) *target = part->dictionaryValue();
        }
    }
    std::vector<DeviceInstalledApp> results;
    for (const auto& app : apps) {
        DeviceInstalledApp result;
        // The loop stops at the first failure. Bundles already written stay on disk, installed is
        // left untouched, and the cache is not rewritten.
        if (!installOne(app, result, systemCache, userCache, error)) return false;
        results.push_back(std::move(result));
    }
    // Registration comes before installed is filled and before the cache is written; below iOS 8
    // it returns true at once.
    if (!registerInstalledApps(image_, foundation_, results, error)) return false;
    // Results are appended, so whatever the caller's vector already held is kept.
    if (installed) installed->insert(installed->end(), results.begin(), results.end());
    if (legacy) {
        // cache always holds a dictionary here, as set above.
        auto& root = cache->dictionaryValue();
        root["System"] = systemCache;
        root["User"] = userCache;
        if (!image_.writePlist(kDeviceInstallationCachePath, *cache, PlistValue::Format::Binary)) {
            error = "cannot write the installation cache: " + std::string(std::strerror(errno));
            return false;
        }
        image_.chown(kDeviceInstallationCachePath, kMobile, kMobile);
    }
    return true;
}

std::optional<DeviceInstalledApp> DeviceApps::install(const DeviceAppSpec& app, std::string& error) {
    std::vector<DeviceInstalledApp> installed;
    // On success, install appends one result per spec, so front() is this application's result.
    if (!install(std::vector<DeviceAppSpec>{app}, error, &installed)) return std::nullopt;
    return installed.front();
}

std::vector<DeviceAppSpec> DeviceApps::defaultApps(const std::string& iosVersion) {
    // An unrecognised version gives 0, which falls below every threshold and produces the pre-iOS
    // 8 set.
    double version = SWFoundationVersionForSystemVersion(iosVersion).value_or(0);
    const bool containers = version >= kSWFoundationVersion_iOS_8_0;
    std::vector<DeviceAppSpec> apps;
    // Returns a pointer to the element just pushed so callers can set more fields. Each caller
    // uses it before the next push_back, which could reallocate the vector.
    auto system = [&](const char* identifier, const char* name, const char* displayName, bool data = false) {
        DeviceAppSpec app;
        app.identifier = identifier;
        app.name = name;
        if (displayName) app.displayName = displayName;
        app.kind = DeviceAppKind::System;
        app.withDataContainer = data;
        apps.push_back(app);
        return &apps.back();
    };
    // Groups and extensions are kept only from iOS 8 on; below that, any passed in are dropped.
    auto user = [&](const char* identifier, const char* name, const char* displayName,
                    std::vector<std::string> groups = {}, std::vector<DeviceAppExtension> extensions = {}) {
        DeviceAppSpec app;
        app.identifier = identifier;
        app.name = name;
        app.displayName = displayName;
        if (containers) {
            app.groups = std::move(groups);
            app.extensions = std::move(extensions);
        }
        apps.push_back(app);
    };

    system("com.apple.mobilesafari", "MobileSafari", "Safari", true)->urlSchemes = {"http", "https"};
    system("com.apple.MobileSMS", "MobileSMS", "Messages")->urlSchemes = {"sms"};
    system("com.apple.mobilemail", "MobileMail", "Mail", true)->urlSchemes = {"mailto"};
    system("com.apple.Preferences", "Preferences", "Settings");
    system("com.apple.Maps", "Maps", "Maps", true);
    system("com.apple.calculator", "Calculator", "Calculator");
    system("com.apple.AppStore", "AppStore", "App Store");
    system("com.apple.weather", "Weather", "Weather", true);
    system("com.apple.WebSheet", "WebSheet", nullptr);
    // Jailbreak tools are copied into /Applications by their packages, so the
    // installation cache of older systems does not know them.
    // Each opens URLs of its own scheme: the package manager a package's page,
    // the file managers a path.
    auto jailbreakTool = [&](const char* identifier, const char* name, const char* scheme) {
        DeviceAppSpec* app = system(identifier, name, name);
        app->inInstallationCache = false;
        app->urlSchemes = {scheme};
    };
    jailbreakTool("com.saurik.Cydia", "Cydia", "cydia");
    // The first file manager is added only below iOS 11, and the second only from iOS 7.
    if (version < kSWFoundationVersion_iOS_11_0) jailbreakTool("eu.heinelt.ifile", "iFile", "ifile");
    if (version >= kSWFoundationVersion_iOS_7_0) jailbreakTool("com.tigisoftware.Filza", "Filza", "filza");
    if (containers) {
        system("com.apple.Health", "Health", "Health", true);
        system("com.apple.tips", "Tips", "Tips", true);
        system("com.apple.podcasts", "Podcasts", "Podcasts", true);
        // Helpers the system shows no icon for.
        system("com.apple.AccountAuthenticationDialog", "AccountAuthenticationDialog", nullptr)->withIcon = false;
        system("com.apple.SharedWebCredentialViewService", "SharedWebCredentialViewService", nullptr)->withIcon = false;
    } else {
        // Below iOS 8, Podcasts is listed through the user helper instead of as a system
        // application.
        user("com.apple.podcasts", "Podcasts", "Podcasts");
    }
    if (version >= kSWFoundationVersion_iOS_9_0) system("com.apple.news", "News", "News", true);
    // SpringBoard is a CoreServices application with no display name, so it goes into the
    // CoreServices folder and never into the old cache.
    DeviceAppSpec springBoard;
    springBoard.identifier = "com.apple.springboard";
    springBoard.name = "SpringBoard";
    springBoard.kind = DeviceAppKind::CoreServices;
    apps.push_back(springBoard);

    user("com.google.chrome.ios", "Chrome", "Chrome", {"group.com.google.chrome"},
         {{"com.google.chrome.ios.TodayExtension", "TodayExtension", "com.apple.widget-extension"},
          {"com.google.chrome.ios.ShareExtension", "ShareExtension"}});
    user("com.facebook.Facebook", "Facebook", "Facebook", {"group.com.facebook.family"},
         {{"com.facebook.Facebook.ShareExtension", "ShareExtension"}});
    user("com.facebook.Messenger", "Messenger", "Messenger", {"group.com.facebook.family"},
         {{"com.facebook.Messenger.ShareExtension", "ShareExtension"}});
    user("com.google.GoogleMobile", "Google", "Google");
    user("com.google.Maps", "GoogleMaps", "Google Maps");
    user("com.burbn.instagram", "Instagram", "Instagram", {"group.com.burbn.instagram"},
         {{"com.burbn.instagram.shareextension", "InstagramShareExtension"}});
    user("com.spotify.client", "Spotify", "Spotify");
    user("com.atebits.Tweetie2", "Twitter", "Twitter", {"group.com.atebits.Tweetie2"});
    return apps;
}

// Specs are numbered from 1 and padded to four digits: i = 12 gives the identifier
// com.example.generated0012. Every fifth spec joins one shared group, and every third has a share
// extension, so i = 15 gets both.
std::vector<DeviceAppSpec> DeviceApps::generatedApps(size_t count) {
    std::vector<DeviceAppSpec> apps;
    apps.reserve(count);
    for (size_t i = 1; i <= count; ++i) {
        char number[24];
        std::snprintf(number, sizeof number, "%04zu", i);
        DeviceAppSpec app;
        app.identifier = std::string("com.example.generated") + number;
        app.name = std::string("Generated") + number;
        app.displayName = std::string("Generated App ") + number;
        if (i % 5 == 0) app.groups = {"group.com.example.generated"};
        if (i % 3 == 0) app.extensions = {{app.identifier + ".ShareExtension", "ShareExtension"}};
        apps.push_back(std::move(app));
    }
    return apps;
}

// Below iOS 8, only the registry framework's Info.plist and the legacy applications folder are
// made. From iOS 8, the container framework's Info.plist and the container folders are added, with
// the bundle and system folders chosen on either side of iOS 9.2.
bool installApplicationRegistry(const DeviceImage& image, double foundation) {
    bool ok = image.writePlist(join(kLSFrameworkPath, "Info.plist"),
                               PlistValue::Dictionary{{"CFBundleIdentifier", "com.apple.MobileCoreServices"}});
    if (foundation < kSWFoundationVersion_iOS_8_0) return ok && image.makeDirectory(kDeviceLegacyApplicationsFolder);
    ok = ok && image.writePlist(join(kMCMFrameworkPath, "Info.plist"),
                                PlistValue::Dictionary{{"CFBundleIdentifier", "com.apple.MobileContainerManager"}});
    std::vector<const char*> folders = {kMCMAppDataFolder, kMCMPluginKitPluginDataFolder, kMCMSharedDataFolder};
    if (foundation >= kSWFoundationVersion_iOS_9_2) {
        folders.insert(folders.end(), {kMCMAppBundleFolder, kMCMSystemDataFolder, kMCMSharedSystemDataFolder});
    } else {
        folders.push_back(kMCMLegacyAppBundleFolder);
    }
    // ok is chained with &&, so after the first failure no further folders are attempted. The
    // chown loop below runs regardless and ignores its results.
    for (const char* folder : folders) ok = ok && image.makeDirectory(folder);
    // The containers' parent folders also go to mobile, while the bundle and system-data folders
    // keep the owner they were made with.
    for (const char* path : {"/private/var/mobile/Containers", "/private/var/mobile/Containers/Data",
                             "/private/var/mobile/Containers/Shared", kMCMAppDataFolder, kMCMPluginKitPluginDataFolder,
                             kMCMSharedDataFolder}) {
        image.chown(path, kMobile, kMobile);
    }
    return ok;
}
