#include "DevicePackages.h"

#include <sys/stat.h>

#include <set>

#include <fmt/format.h>

#include "DeviceAssets.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"

namespace {

constexpr const char* kStatusPath = "/private/var/lib/dpkg/status";
constexpr const char* kDiversionsPath = "/private/var/lib/dpkg/diversions";
constexpr const char* kInfoFolder = "/private/var/lib/dpkg/info";

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isInstalledOrHalf(const DevicePackageSpec& spec) { return !endsWith(spec.status, " not-installed"); }
bool onlyConfiguration(const DevicePackageSpec& spec) { return endsWith(spec.status, " config-files"); }

bool append(const DeviceImage& image, const char* path, const std::string& text) {
    std::string contents = NSFileManager::contentsAtPath(image.hostPath(path)).value_or("");
    return image.writeFile(path, contents + text);
}

}  // namespace

std::vector<std::string> DevicePackages::listLines(const DevicePackageSpec& spec) {
    std::vector<std::string> lines{"/."};
    std::set<std::string> seen;
    auto add = [&](const std::string& path) {
        // The folders above the item first, each once.
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            std::string folder = path.substr(0, slash);
            if (seen.insert(folder).second) lines.push_back(folder);
        }
        if (seen.insert(path).second) lines.push_back(path);
    };
    for (const auto& path : spec.listedOnly) add(path);
    for (const auto& path : spec.files) add(path);
    return lines;
}

std::string DevicePackages::statusRecord(const DevicePackageSpec& spec) {
    std::string record = fmt::format("Package: {}\nStatus: {}\n", spec.identifier, spec.status);
    if (!isInstalledOrHalf(spec)) return record + "\n";
    record += fmt::format(
        "Priority: optional\nSection: {}\nInstalled-Size: 64\nMaintainer: Example Developer <dev@example.com>\n"
        "Architecture: {}\nVersion: {}\n",
        spec.section, onlyConfiguration(spec) ? "all" : spec.architecture, spec.version);
    if (!spec.preDepends.empty()) record += fmt::format("Pre-Depends: {}\n", spec.preDepends);
    if (!spec.depends.empty()) record += fmt::format("Depends: {}\n", spec.depends);
    if (onlyConfiguration(spec))
        record += fmt::format("Conffiles:\n /etc/{}.conf 0123456789abcdef0123456789abcdef\n", spec.identifier);
    record += fmt::format("Description: {}\n", spec.description);
    if (!spec.name.empty()) record += fmt::format("Name: {}\n", spec.name);
    if (!spec.icon.empty()) record += fmt::format("Icon: {}\n", spec.icon);
    return record + "\n";
}

bool DevicePackages::reset(std::string& error) const {
    if (image_.writeFile(kStatusPath, "") && image_.writeFile(kDiversionsPath, "")) return true;
    error = "cannot empty the package database";
    return false;
}

bool DevicePackages::install(const std::vector<DevicePackageSpec>& specs, std::string& error) const {
    std::string status;
    for (const auto& spec : specs) {
        status += statusRecord(spec);
        if (!isInstalledOrHalf(spec)) continue;
        const std::string info = std::string(kInfoFolder) + "/" + spec.identifier;
        if (onlyConfiguration(spec)) {
            if (!image_.writeFile(info + ".list", "") || !image_.writeFile(info + ".postrm", "#!/bin/sh\n", 0755)) {
                error = "cannot write the lists of " + spec.identifier;
                return false;
            }
            continue;
        }
        std::string list;
        for (const auto& line : listLines(spec)) list += line + "\n";
        if (!image_.writeFile(info + ".list", list)) {
            error = "cannot write the list of " + spec.identifier;
            return false;
        }
        for (const auto& path : spec.files) {
            struct stat st;
            if (lstat(image_.hostPath(path).c_str(), &st) == 0) continue;
            // Images are images (a package's settings icon); other files
            // hold the package's name.
            bool written = path.ends_with(".png") ? DeviceAssets::addSettingsIcon(image_, path, spec.identifier)
                                                  : image_.writeFile(path, spec.identifier + "\n");
            if (!written) {
                error = "cannot write " + path;
                return false;
            }
        }
    }
    if (!append(image_, kStatusPath, status)) {
        error = "cannot write the package status";
        return false;
    }
    return true;
}

bool DevicePackages::addDiversions(const std::vector<DeviceDiversion>& diversions, std::string& error) const {
    std::string text;
    for (const auto& diversion : diversions) text += diversion.path + "\n" + diversion.divertedTo + "\n" + diversion.package + "\n";
    if (!append(image_, kDiversionsPath, text)) {
        error = "cannot write the diversions";
        return false;
    }
    return true;
}

std::vector<DevicePackageSpec> DevicePackages::defaultPackages() {
    const std::string addons = "/Library/MobileSubstrate/DynamicLibraries/";
    std::vector<DevicePackageSpec> packages;
    auto add = [&](std::string identifier) -> DevicePackageSpec& {
        packages.emplace_back();
        packages.back().identifier = std::move(identifier);
        return packages.back();
    };
    {
        auto& p = add("mobilesubstrate");
        p.name = "Substrate";
        p.version = "0.9.7113";
        p.section = "Development";
        p.description = "powerful code insertion platform";
        p.files = {"/Library/MobileSubstrate/MobileSubstrate.dylib"};
        p.listedOnly = {"/Library/MobileSubstrate/DynamicLibraries"};
    }
    {
        auto& p = add("com.saurik.substrate.safemode");
        p.name = "Substrate Safe Mode";
        p.version = "0.9.6001";
        p.depends = "mobilesubstrate (>= 0.9.6000)";
        p.description = "safe mode for the code insertion platform";
        p.files = {addons + "SubstrateSafeMode.dylib", addons + "SubstrateSafeMode.plist"};
    }
    {
        auto& p = add("preferenceloader");
        p.name = "PreferenceLoader";
        p.version = "2.2.4";
        p.depends = "mobilesubstrate (>= 0.9.5000)";
        p.description = "load preferences from tweaks";
        p.files = {addons + "PreferenceLoader.dylib", addons + "PreferenceLoader.plist"};
        p.listedOnly = {"/Library/PreferenceLoader/Preferences"};
    }
    {
        auto& p = add("com.saurik.cydia");
        p.name = "Cydia Installer";
        p.version = "1.1.36";
        p.section = "Packaging";
        p.preDepends = "dpkg (>= 1.14.25-8)";
        p.depends = "apt7-lib, apt7-key, cydia-lproj (>= 1.1.10), darwintools, debianutils, uikittools (>= 1.1.0)";
        p.icon = "file:///Applications/Cydia.app/Icon-60@2x.png";
        p.description = "graphical front-end for APT";
        p.listedOnly = {"/Applications/Cydia.app", "/Applications/Cydia.app/Info.plist"};
    }
    {
        auto& p = add("com.example.statusbarclock");
        p.name = "Status Bar Clock";
        p.version = "1.4";
        p.depends = "mobilesubstrate, preferenceloader (>= 2.2)";
        p.icon = "/Library/PreferenceBundles/StatusBarClock.bundle/icon.png";
        p.description = "seconds in the status bar clock";
        p.files = {addons + "StatusBarClock.dylib", addons + "StatusBarClock.plist",
                   "/Library/PreferenceBundles/StatusBarClock.bundle/StatusBarClock",
                   "/Library/PreferenceBundles/StatusBarClock.bundle/Info.plist",
                   "/Library/PreferenceBundles/StatusBarClock.bundle/icon.png",
                   "/Library/PreferenceLoader/Preferences/StatusBarClock.plist"};
    }
    {
        // Switched off: the list names both of the add-on's names.
        auto& p = add("com.example.quietmode");
        p.name = "Quiet Mode";
        p.version = "2.0.1";
        p.depends = "mobilesubstrate | com.example.substitute, firmware (>= 7.0)";
        p.icon = "https://repo.example.com/icons/quietmode.png";
        p.description = "silences notifications at night";
        p.files = {addons + "QuietMode.disabled", addons + "QuietMode.plist",
                   "/Library/PreferenceLoader/Preferences/QuietMode.disabled"};
        p.listedOnly = {addons + "QuietMode.dylib", "/Library/PreferenceLoader/Preferences/QuietMode.plist"};
    }
    {
        auto& p = add("com.example.batteryd");
        p.name = "Battery Daemon";
        p.version = "3.1";
        p.section = "System";
        p.depends = "com.example.widgetkit:any (>= 2.0) | com.example.widgetkit-legacy";
        p.description = "keeps battery statistics";
        p.files = {"/Library/LaunchDaemons/com.example.batteryd.plist", "/Library/BatteryDaemon/batteryd"};
    }
    {
        // Two packages that depend on each other.
        auto& p = add("com.example.widgetkit");
        p.name = "WidgetKit";
        p.version = "2.1";
        p.section = "Development";
        p.depends = "com.example.widgetkit-data (= 2.1)";
        p.files = {"/Library/Frameworks/WidgetKit.framework/WidgetKit"};
    }
    {
        auto& p = add("com.example.widgetkit-data");
        p.version = "2.1";
        p.section = "Development";
        p.depends = "com.example.widgetkit(>= 2.0)";
        p.files = {"/Library/Frameworks/WidgetKit.framework/Resources/widgets.plist"};
    }
    {
        // Names that are patterns to the package tool, and a ": ".
        auto& p = add("com.example.brackets");
        p.name = "Brackets [beta]";
        p.version = "0.1~beta1";
        p.depends = "mobilesubstrate";
        p.files = {addons + "Brackets[1].dylib", addons + "Brackets[1].plist", "/Library/Themes/Note: Dark.theme/Info.plist",
                   "/Library/Themes/Star*Glow?.theme/Info.plist"};
    }
    {
        // A font replacement that diverts the system's own font.
        auto& p = add("com.example.fontswap");
        p.name = "Font Swap";
        p.version = "1.2";
        p.section = "Themes";
        p.files = {"/System/Library/Fonts/Core/Helvetica.ttc"};
    }
    {
        auto& p = add("com.example.brokentweak");
        p.status = "install reinstreq half-installed";
        p.version = "0.3";
        p.depends = "mobilesubstrate";
        p.files = {addons + "BrokenTweak.dylib"};
    }
    add("com.example.ghost").status = "purge ok not-installed";
    {
        auto& p = add("com.example.oldtweak");
        p.status = "deinstall ok config-files";
        p.description = "a tweak that was removed";
    }
    {
        auto& p = add("com.example.removed-theme");
        p.status = "deinstall ok config-files";
        p.version = "2.3.1";
        p.description = "a theme that was removed";
    }
    return packages;
}

std::vector<DeviceDiversion> DevicePackages::defaultDiversions() {
    return {{"/System/Library/Fonts/Core/Helvetica.ttc", "/System/Library/Fonts/Core/Helvetica.ttc.original",
             "com.example.fontswap"}};
}

std::vector<DevicePackageSpec> DevicePackages::generatedPackages(size_t count) {
    std::vector<DevicePackageSpec> packages;
    packages.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        DevicePackageSpec p;
        const std::string tag = fmt::format("{:05}", i);
        p.identifier = "com.example.generated" + tag;
        p.name = "Generated " + tag;
        p.version = fmt::format("1.{}", i % 10);
        if (i > 0) p.depends = fmt::format("com.example.generated{:05} (>= 1.0), com.example.generated{:05} | mobilesubstrate",
                                           i - 1, i / 2);
        if (i % 7 == 0) p.preDepends = "dpkg (>= 1.14.25-8)";
        p.files = {"/Library/MobileSubstrate/DynamicLibraries/Generated" + tag + ".dylib",
                   "/Library/MobileSubstrate/DynamicLibraries/Generated" + tag + ".plist",
                   "/Library/Generated/" + tag + "/Resources/data.plist",
                   "/Library/Generated/" + tag + "/Resources/icon.png"};
        packages.push_back(std::move(p));
    }
    return packages;
}
