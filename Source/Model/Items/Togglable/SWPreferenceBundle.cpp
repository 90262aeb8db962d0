/*
 * Reads a PreferenceLoader entry list when the item is made, keeping its label as the title, its
 * settings bundle name, its raw icon value, and whether the running system lies within its version
 * filter. The icon is resolved lazily under iconMutex_: the first iconURL call consumes the raw
 * value, checks it with isUsableIconValue, and searches the bundle folders and then the list's own
 * folder. setIconURL with a URL cancels any pending search.
 */
#include "Model/Items/Togglable/SWPreferenceBundle.h"

#include <unistd.h>

#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSObjectValue.h"
#include "Foundation/NSStringCompare.h"

using namespace NSStringPathAdditions;

namespace {

// Searched in this order, so a package's bundle wins over a system bundle of the same name.
constexpr const char* kPreferenceBundleFolders[] = {"/Library/PreferenceBundles", "/System/Library/PreferenceBundles"};

// A regular file that can be read (links followed, as the platform's test does).
bool isReadableFile(const std::string& path) {
    bool isDirectory = false;
    return NSFileManager::fileExistsAtPath(path, isDirectory) && !isDirectory && ::access(path.c_str(), R_OK) == 0;
}

// True when any slash-separated component is exactly "..": "a/../b" gives true, while "a/..b"
// gives false. The loop runs until start passes the size, so a trailing ".." after the last slash
// is still checked.
bool hasParentComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

SWPreferenceBundle::SWPreferenceBundle(Key key, std::string identifier, std::string enabledPath,
                                       std::string disabledPath)
    : SWTogglablePkgFile(key, std::move(identifier), std::move(enabledPath), std::move(disabledPath)) {}

// Both factories first make the item from its paths, then keep it only when its list yields a
// label.
std::shared_ptr<SWPreferenceBundle> SWPreferenceBundle::initWithIdentifier(const std::string& identifier,
                                                                           const std::string& enabledPath,
                                                                           const std::string& disabledPath) {
    auto item = SWTogglableFile::initWithIdentifier<SWPreferenceBundle>(identifier, enabledPath, disabledPath);
    return item && item->readPropertyList() ? item : nullptr;
}

std::shared_ptr<SWPreferenceBundle> SWPreferenceBundle::initWithIdentifier(const std::string& identifier,
                                                                           const std::string& path) {
    auto item = SWTogglableFile::initWithIdentifier<SWPreferenceBundle>(identifier, path);
    return item && item->readPropertyList() ? item : nullptr;
}

bool SWPreferenceBundle::readPropertyList() {
    auto path = currentPath();
    // No current path means neither location holds the file.
    if (!path) return false;
    std::string error;
    auto list = PlistValue::readFile(*path, &error);
    if (!list) {
        // A list that is there but damaged is worth a word: its settings
        // page has gone missing for a reason.
        if (NSFileManager::fileExistsAtPath(*path)) {
            std::string report = fmt::format("Skipping the preference bundle {}: {}\n", *path, error);
            std::fputs(report.c_str(), stderr);
        }
        return false;
    }
    // A missing or non-dictionary entry, or a label that is not text, makes no item; bundle and
    // icon are optional and stay empty.
    const PlistValue* entry = list->objectForKey("entry");
    if (!entry || !entry->isDictionary()) return false;
    auto label = entry->stringForKey("label");
    if (!label) return false;
    bundle_ = entry->stringForKey("bundle");
    plistIconValue_ = entry->stringForKey("icon");

    const PlistValue* versions = nullptr;
    // A pl_filter or version value of the wrong type counts as no table, which means every system.
    if (const PlistValue* filter = list->objectForKey("pl_filter"); filter && filter->isDictionary()) {
        versions = filter->objectForKey("CoreFoundationVersion");
        if (versions && !versions->isArray()) versions = nullptr;
    }
    // This can only set the flag, never clear it, and it runs before the title is set.
    checkiOSVersionWithCFVersionArray(versions);
    setTitle(std::move(*label));
    return true;
}

void SWPreferenceBundle::checkiOSVersionWithCFVersionArray(const PlistValue* versions) {
    double lower = 0;
    double upper = std::numeric_limits<double>::max();
    if (versions && versions->isArray()) {
        const auto& bounds = versions->arrayValue();
        // Worked example: with the table (1140.10, 1665.15), a running version of 1240.10 sets the
        // flag, while 1665.15 itself does not, because the upper bound is excluded.
        if (!bounds.empty()) lower = NSObjectValue::doubleValue(bounds[0]).value_or(0);
        if (bounds.size() >= 2) upper = NSObjectValue::doubleValue(bounds[1]).value_or(upper);
    }
    double version = NSFoundationVersionNumber();
    if (lower <= version && version < upper) isForCurrentiOSVersion_.store(true);
}

// Rejects empty values and any ".." component, then accepts only png, jpg or jpeg in any letter
// case: "Icon.PNG" passes, while "icon" and "icon.gif" do not.
bool SWPreferenceBundle::isUsableIconValue(const std::string& value) {
    if (value.empty() || hasParentComponent(value)) return false;
    std::string extension = pathExtension(value);
    for (const char* image : {"png", "jpg", "jpeg"}) {
        if (NSStringCompare::compare(extension, image, NSStringCompare::CaseInsensitive) == 0) return true;
    }
    return false;
}

std::optional<std::string> SWPreferenceBundle::searchIcon(const std::string& value) const {
    // value is non-empty here because iconURL checks isUsableIconValue first, so reading its first
    // character stays in bounds. An absolute path is returned without a readability check.
    if (value[0] == '/') return value;
    // The settings bundle's name is one folder name; anything else leads
    // out of the bundle folders and is not searched.
    if (bundle_ && !bundle_->empty() && bundle_->find('/') == std::string::npos && *bundle_ != "..") {
        // For "icon.png" the resource name is "icon" and the type is "png"; the @2x and @3x names
        // are tried after the plain one.
        const std::string name = stringByDeletingPathExtension(value);
        const std::string type = pathExtension(value);
        for (const char* base : kPreferenceBundleFolders) {
            std::string folder = stringByAppendingPathComponent(base, *bundle_ + ".bundle");
            NSBundle settings(folder);
            for (const char* suffix : {"", "@2x", "@3x"}) {
                auto path = settings.pathForResource(name + suffix, type);
                if (path && isReadableFile(*path)) return path;
            }
            // Falls back to the value as a path inside the bundle folder, which also finds names
            // in subfolders such as "images/icon.png".
            std::string path = stringByAppendingPathComponent(folder, value);
            if (isReadableFile(path)) return path;
        }
    }
    // Last resort: the folder of the enabled path, which is also searched when the list currently
    // lies at its disabled path.
    std::string beside = stringByAppendingPathComponent(stringByDeletingLastPathComponent(enabledPath()), value);
    if (isReadableFile(beside)) return beside;
    return std::nullopt;
}

std::optional<NSURL> SWPreferenceBundle::iconURL() const {
    std::lock_guard lock(iconMutex_);
    // Returns the cached URL when one was found, or nullopt once the raw value has been consumed
    // without a result.
    if (iconURL_ || !plistIconValue_) return iconURL_;
    std::string value = std::move(*plistIconValue_);
    plistIconValue_.reset();  // searched once, whatever comes of it
    if (!isUsableIconValue(value)) return std::nullopt;
    if (auto path = searchIcon(value)) iconURL_ = NSURL::fileURLWithPath(*path, false);
    return iconURL_;
}

void SWPreferenceBundle::setIconURL(std::optional<NSURL> iconURL) {
    std::lock_guard lock(iconMutex_);
    iconURL_ = std::move(iconURL);
    // Setting nullopt leaves any pending raw value in place, so a later iconURL call may still
    // search.
    if (iconURL_) plistIconValue_.reset();
}
