#include "Foundation/NSBundle.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWFileRead.h"

namespace {
std::string& mainBundlePath() {
    static auto* path = new std::string(kSWBundlePath);
    return *path;
}
}  // namespace

NSBundle& NSBundle::mainBundle() {
    static NSBundle* bundle = new NSBundle(mainBundlePath());
    return *bundle;
}

void NSBundle::setMainBundlePathBeforeFirstUse(std::string path) { mainBundlePath() = std::move(path); }

NSBundle::NSBundle(std::string path) : path_(std::move(path)) {}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type) const {
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    std::string file = type.empty() ? name : NSStringPathAdditions::stringByAppendingPathExtension(name, type);
    std::string path = NSStringPathAdditions::stringByAppendingPathComponent(path_, file);
    if (!NSFileManager::fileExistsAtPath(path)) return std::nullopt;
    return path;
}

std::vector<std::string> NSBundle::pathsForResourcesOfType(const std::string& type) const {
    std::vector<std::string> paths;
    auto names = NSFileManager::contentsOfDirectoryAtPath(path_);
    if (!names) return paths;
    std::sort(names->begin(), names->end());
    for (const auto& name : *names) {
        if (NSStringPathAdditions::pathExtension(name) != type) continue;
        paths.push_back(NSStringPathAdditions::stringByAppendingPathComponent(path_, name));
    }
    return paths;
}

const PlistValue::Dictionary& NSBundle::infoDictionary() const {
    std::call_once(infoOnce_, [this] {
        auto plist = PlistValue::readFile(NSStringPathAdditions::stringByAppendingPathComponent(path_, "Info.plist"),
                                          nullptr, SWFileKind::SmallPropertyList);
        if (plist && plist->isDictionary()) info_ = std::move(plist->dictionaryValue());
    });
    return info_;
}

const PlistValue* NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    const auto& info = infoDictionary();
    auto it = info.find(key);
    return it == info.end() ? nullptr : &it->second;
}

std::optional<std::string> NSBundle::bundleIdentifier() const {
    const PlistValue* value = objectForInfoDictionaryKey("CFBundleIdentifier");
    if (!value || !value->isString()) return std::nullopt;
    return value->stringValue();
}

std::optional<NSStringsTable> NSBundle::stringsTableWithData(const std::string& bytes, std::string& error) {
    std::optional<NSStringsTable> table;
    // Compiled tables are property lists; tables as written are text.
    if (auto plist = PlistValue::parse(bytes)) {
        if (plist->isDictionary()) {
            table.emplace();
            for (const auto& [key, value] : plist->dictionaryValue()) {
                if (!value.isString()) {
                    error = fmt::format("the value of \"{}\" is not a text", key);
                    table.reset();
                    break;
                }
                table->emplace(key, value.stringValue());
            }
        } else {
            error = "the property list holds no dictionary";
        }
    } else {
        table = NSStringsFile::parse(bytes, error);
    }
    return table;
}

std::optional<NSStringsTable> NSBundle::stringsTableWithContentsOfFile(const std::string& path) {
    auto bytes = SWReadRegularFile(path, SWFileKind::StringsTable);
    if (!bytes) return std::nullopt;
    std::string error;
    std::optional<NSStringsTable> table = stringsTableWithData(*bytes, error);
    if (!table) {
        std::string report = fmt::format("Skipping the string table {}: {}\n", path, error);
        std::fputs(report.c_str(), stderr);
    }
    return table;
}
