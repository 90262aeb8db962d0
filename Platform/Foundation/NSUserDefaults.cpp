#include "Foundation/NSUserDefaults.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSObjectValue.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"

namespace {

struct StandardSetUp {
    std::mutex mutex;
    NSUserDefaults* instance = nullptr;
    std::vector<std::function<void(NSUserDefaults&)>> pending;
};

StandardSetUp& standardSetUp() {
    static StandardSetUp* setUp = new StandardSetUp();
    return *setUp;
}

// The store's file, taken only as this process's own: its user's, in a
// folder of its user's, and nobody else may write either. Then nobody else
// put it there or changed what it says, whatever other names it has (another
// user may give the file a name of its own elsewhere, which changes nothing
// in it; the next write puts a file of one name in its place). A file that
// another user owns or may write, or one in a folder another user owns or
// may write (who could have put any file of root's there), may say anything
// that user wants. The folders on the way are reached through no link but
// root's, and the file through no link at all but root's in root's folder.
std::optional<PlistValue> readOwnFile(const std::string& path, std::string& error) {
    std::string name;
    SWFileDescriptor folder = SWSafePath::openParent(path, name);
    SWFileDescriptor fd = folder ? SWOpenRegularFileAt(folder.get(), name.c_str()) : SWFileDescriptor();
    struct stat folderStatus;
    struct stat fileStatus;
    if (fd && (fstat(folder.get(), &folderStatus) != 0 || fstat(fd.get(), &fileStatus) != 0 ||
               !SWIsOwnUnshared(folderStatus) || !SWIsOwnUnshared(fileStatus))) {
        error = "not this user's own, or another user may write it or its folder";
        return std::nullopt;
    }
    auto bytes = fd ? SWReadOpenRegularFile(fd.get(), SWFileKind::PropertyList) : std::nullopt;
    if (!bytes) {
        error = "missing, unreadable, not a file or too large";
        return std::nullopt;
    }
    return PlistValue::parse(*bytes, &error);
}

}  // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
    static NSUserDefaults* standard = [] {
        auto* defaults = new NSUserDefaults(standardUserDefaultsPath());
        std::vector<std::function<void(NSUserDefaults&)>> setUps;
        {
            StandardSetUp& state = standardSetUp();
            std::lock_guard lock(state.mutex);
            state.instance = defaults;
            setUps.swap(state.pending);
        }
        for (auto& setUp : setUps) setUp(*defaults);
        return defaults;
    }();
    return *standard;
}

std::string NSUserDefaults::standardUserDefaultsPath() {
    return std::string(kSWRootPreferencesDirectory) + "/" + kSWBundleIdentifier + ".plist";
}

void NSUserDefaults::addStandardUserDefaultsSetUp(std::function<void(NSUserDefaults&)> setUp) {
    NSUserDefaults* existing = nullptr;
    {
        StandardSetUp& state = standardSetUp();
        std::lock_guard lock(state.mutex);
        if (!state.instance) {
            state.pending.push_back(std::move(setUp));
            return;
        }
        existing = state.instance;
    }
    setUp(*existing);
}

NSUserDefaults::NSUserDefaults(std::string path) : path_(std::move(path)) {}

void NSUserDefaults::loadIfNeeded() const {
    if (loaded_) return;
    loaded_ = true;
    // A missing, truncated or malformed file, or one that holds no
    // dictionary, reads as empty. One that is there is moved aside first,
    // so that no later synchronize writes the defaults over what it held.
    std::string error;
    auto plist = readOwnFile(path_, error);
    if (plist && plist->isDictionary()) {
        values_ = std::move(plist->dictionaryValue());
        return;
    }
    struct stat st;
    if (lstat(path_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const std::string aside = path_ + ".unreadable";
    if (::rename(path_.c_str(), aside.c_str()) != 0) return;
    setAside_ = aside;
    if (plist) error = "no dictionary";
    std::fprintf(stderr, "The stored preferences %s did not read (%s): they are kept as %s, and the defaults apply.\n",
                 path_.c_str(), error.c_str(), aside.c_str());
}

std::optional<std::string> NSUserDefaults::setAsideFile() const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return setAside_;
}

std::optional<PlistValue> NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (auto it = registered_.find(key); it != registered_.end()) return it->second;
    return std::nullopt;
}

std::optional<PlistValue> NSUserDefaults::storedObjectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    return std::nullopt;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value ? NSObjectValue::stringValue(*value) : std::nullopt;
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value && NSObjectValue::boolValue(*value).value_or(false);
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value ? NSObjectValue::integerValue(*value).value_or(0) : 0;
}

double NSUserDefaults::doubleForKey(const std::string& key) const {
    auto value = objectForKey(key);
    return value ? NSObjectValue::doubleValue(*value).value_or(0.0) : 0.0;
}

std::optional<PlistValue::Array> NSUserDefaults::arrayForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value || !value->isArray()) return std::nullopt;
    return std::move(value->arrayValue());
}

std::optional<std::vector<std::string>> NSUserDefaults::stringArrayForKey(const std::string& key) const {
    auto array = arrayForKey(key);
    if (!array) return std::nullopt;
    std::vector<std::string> strings;
    strings.reserve(array->size());
    for (const auto& item : *array) {
        if (!item.isString()) return std::nullopt;
        strings.push_back(item.stringValue());
    }
    return strings;
}

std::optional<PlistValue::Dictionary> NSUserDefaults::dictionaryForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value || !value->isDictionary()) return std::nullopt;
    return std::move(value->dictionaryValue());
}

std::optional<PlistValue::Data> NSUserDefaults::dataForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value || !value->isData()) return std::nullopt;
    return value->dataValue();
}

void NSUserDefaults::setObject(PlistValue value, const std::string& forKey) {
    if (!value.isWritable() || !PlistValue(forKey).isWritable()) return;
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    auto it = values_.find(forKey);
    if (it != values_.end() && it->second == value) return;
    values_.insert_or_assign(forKey, std::move(value));
    changed_ = true;
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (values_.erase(key) > 0) changed_ = true;
}

void NSUserDefaults::registerDefaults(const PlistValue::Dictionary& registrationDictionary) {
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : registrationDictionary) registered_.insert_or_assign(key, value);
}

bool NSUserDefaults::synchronize() {
    NSNotificationCenter::defaultCenter().postNotificationName(SWUserDefaultsWillSynchronizeNotification);
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (!changed_) return true;
    std::string folder = NSStringPathAdditions::stringByDeletingLastPathComponent(path_);
    if (!folder.empty() && !NSFileManager::fileExistsAtPath(folder)) {
        NSFileManager::createDirectoryAtPath(folder, true);
    }
    if (!PlistValue(values_).writeFile(path_, PlistValue::Format::Binary)) return false;
    changed_ = false;
    return true;
}
