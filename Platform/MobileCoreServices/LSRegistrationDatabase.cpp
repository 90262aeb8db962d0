#include "MobileCoreServices/LSRegistrationDatabase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "Foundation/SWFileDescriptor.h"
#include "Foundation/SWFileRead.h"
#include "MobileCoreServices/LSApplicationProxy.h"

namespace {

// Takes a C string suffix. The text must be longer than the suffix, so ".app" alone is no bundle
// name.
bool hasSuffix(const std::string& text, const char* suffix) {
    size_t length = std::strlen(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// One folder entry's name: never empty, ".", ".." or more than one component.
bool isPlainName(const std::string& name) {
    // Keeps names read from the file to a single entry of their folder, so a stored name cannot
    // reach another folder through "/" or "..".
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Seconds and nanoseconds as one count: 2 s and 5 ns give 2000000005.
int64_t nanoseconds(const struct timespec& time) { return int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

// Gives nothing when the entry is missing or not a folder. With AT_SYMLINK_NOFOLLOW a link is
// itself not a folder, so it gives nothing too.
std::optional<LSFolderStamp> stampOf(int dirFd, const char* name, int flags) {
    struct stat st;
    if (fstatat(dirFd, name, &st, flags) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return LSFolderStamp{static_cast<uint64_t>(st.st_ino), nanoseconds(st.st_mtim)};
}

// The names of the real folders (never links) in the folder open at dirFd
// (taken over) that end with the extension, ordered by name.
std::vector<std::string> foldersIn(int dirFd, const char* extension) {
    std::vector<std::string> result;
    // A failed openat arrives here as a negative descriptor and gives an empty list.
    if (dirFd < 0) return result;
    DIR* dir = fdopendir(dirFd);
    // fdopendir did not take the descriptor, so it is closed here; on success, closedir closes it.
    if (!dir) {
        ::close(dirFd);
        return result;
    }
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!hasSuffix(name, extension)) continue;
        struct stat st;
        // Looked at without following links, so only real folders count. "." and ".." never pass,
        // because no extension used here is that short.
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        result.push_back(std::move(name));
    }
    closedir(dir);
    // Sorted, so a container's first .app and a bundle's extensions come in name order.
    std::sort(result.begin(), result.end());
    return result;
}

std::optional<PlistValue> readPlistAt(int dirFd, const char* name) {
    auto bytes = SWReadRegularFileAt(dirFd, name, SWFileKind::PropertyList);
    if (!bytes) return std::nullopt;
    return PlistValue::parse(*bytes);
}

std::optional<std::string> nonEmptyString(const PlistValue& dictionary, const char* key) {
    const PlistValue* value = dictionary.objectForKey(key);
    // A missing key, a non-string or an empty string all count as absent.
    if (!value || !value->isString() || value->stringValue().empty()) return std::nullopt;
    return value->stringValue();
}

// The strings of an array-valued entitlement.
std::vector<std::string> entitlementStrings(const std::optional<PlistValue>& entitlements, const char* key) {
    std::vector<std::string> result;
    // Missing or malformed entitlements give no groups; non-string and empty items are skipped,
    // not fatal.
    const PlistValue* value = entitlements && entitlements->isDictionary() ? entitlements->objectForKey(key) : nullptr;
    if (!value || !value->isArray()) return result;
    for (const auto& item : value->arrayValue()) {
        if (item.isString() && !item.stringValue().empty()) result.push_back(item.stringValue());
    }
    return result;
}

// The file's form.
constexpr const char* kVersionKey = "Version";
// fromPropertyList refuses the whole file when its Version is anything else.
constexpr int64_t kVersion = 1;
constexpr const char* kApplicationsKey = "Applications";
constexpr const char* kContainerKey = "Container";
constexpr const char* kBundleKey = "Bundle";
constexpr const char* kBundleFolderKey = "BundleFolder";
constexpr const char* kPlugInsFolderKey = "PlugInsFolder";
constexpr const char* kIdentifierKey = "CFBundleIdentifier";
constexpr const char* kExecutableKey = "CFBundleExecutable";
constexpr const char* kLocalizedNameKey = "LocalizedName";
constexpr const char* kApplicationGroupsKey = "ApplicationGroups";
constexpr const char* kSystemGroupsKey = "SystemGroups";
constexpr const char* kPlugInsKey = "PlugIns";
constexpr const char* kURLSchemesKey = "URLSchemes";

// Stored as a two-item array: the inode, then the modification time in nanoseconds. stampIn reads
// back exactly this form.
PlistValue stampValue(const LSFolderStamp& stamp) { return PlistValue::Array{stamp.inode, stamp.modified}; }

std::optional<LSFolderStamp> stampIn(const PlistValue& record, const char* key) {
    const PlistValue* value = record.objectForKey(key);
    // Anything but two integers makes the stamp unreadable, and recordIn then drops the record.
    if (!value || !value->isArray() || value->arrayValue().size() != 2) return std::nullopt;
    const auto& parts = value->arrayValue();
    if (!parts[0].isInteger() || !parts[1].isInteger()) return std::nullopt;
    return LSFolderStamp{static_cast<uint64_t>(parts[0].integerValue()), parts[1].integerValue()};
}

// Absent values and an empty scheme list are left out rather than written empty, since the readers
// refuse empty strings.
void putBundle(PlistValue::Dictionary& record, const LSBundleRecord& bundle) {
    record[kIdentifierKey] = bundle.identifier;
    if (bundle.executable) record[kExecutableKey] = *bundle.executable;
    if (bundle.localizedName) record[kLocalizedNameKey] = *bundle.localizedName;
    if (!bundle.urlSchemes.empty())
        record[kURLSchemesKey] = PlistValue::Array(bundle.urlSchemes.begin(), bundle.urlSchemes.end());
}

// A key that is either missing or a non-empty string; false for anything else.
bool optionalString(const PlistValue& record, const char* key, std::optional<std::string>& out) {
    const PlistValue* value = record.objectForKey(key);
    // A missing key leaves out as it was; a present value must be a non-empty string or the
    // caller's record is refused.
    if (!value) return true;
    if (!value->isString() || value->stringValue().empty()) return false;
    out = value->stringValue();
    return true;
}

// Declared ahead because bundleIn uses it.
bool stringsIn(const PlistValue& record, const char* key, std::vector<std::string>& out);

std::optional<LSBundleRecord> bundleIn(const PlistValue& record) {
    LSBundleRecord bundle;
    // The identifier is required. The other values are optional, but a present one of the wrong
    // form rejects the bundle.
    auto identifier = nonEmptyString(record, kIdentifierKey);
    if (!identifier) return std::nullopt;
    bundle.identifier = std::move(*identifier);
    if (!optionalString(record, kExecutableKey, bundle.executable) ||
        !optionalString(record, kLocalizedNameKey, bundle.localizedName) ||
        !stringsIn(record, kURLSchemesKey, bundle.urlSchemes))
        return std::nullopt;
    // Stored schemes must already be in the form read() gives them: "MyApp" normalizes to "myapp",
    // differs from itself, and so rejects the record.
    for (const auto& scheme : bundle.urlSchemes)
        if (LSBundleRecord::normalizedURLScheme(scheme) != scheme) return std::nullopt;
    return bundle;
}

// Appends to out, and a missing key leaves out as it was. A non-array, or any non-string or empty
// item, refuses the whole value.
bool stringsIn(const PlistValue& record, const char* key, std::vector<std::string>& out) {
    const PlistValue* value = record.objectForKey(key);
    if (!value) return true;
    if (!value->isArray()) return false;
    for (const auto& item : value->arrayValue()) {
        if (!item.isString() || item.stringValue().empty()) return false;
        out.push_back(item.stringValue());
    }
    return true;
}

// The inverse of recordIn; the container and PlugIns stamps are written only when the record has
// them.
PlistValue recordValue(const LSApplicationRecord& record) {
    PlistValue::Dictionary value;
    if (record.container) value[kContainerKey] = stampValue(*record.container);
    value[kBundleKey] = record.bundleName;
    value[kBundleFolderKey] = stampValue(record.bundle);
    if (record.plugInsFolder) value[kPlugInsFolderKey] = stampValue(*record.plugInsFolder);
    putBundle(value, record.info);
    auto strings = [](const std::vector<std::string>& items) {
        return PlistValue::Array(items.begin(), items.end());
    };
    if (!record.applicationGroups.empty()) value[kApplicationGroupsKey] = strings(record.applicationGroups);
    if (!record.systemGroups.empty()) value[kSystemGroupsKey] = strings(record.systemGroups);
    if (!record.plugIns.empty()) {
        PlistValue::Array plugIns;
        for (const auto& plugIn : record.plugIns) {
            // Each extension is stored as its folder name under Bundle, with its bundle values
            // beside it.
            PlistValue::Dictionary item{{kBundleKey, plugIn.name}};
            putBundle(item, plugIn.bundle);
            plugIns.push_back(std::move(item));
        }
        value[kPlugInsKey] = std::move(plugIns);
    }
    return value;
}

std::optional<LSApplicationRecord> recordIn(const PlistValue& value) {
    if (!value.isDictionary()) return std::nullopt;
    LSApplicationRecord record;
    // A present but malformed container stamp rejects the record, instead of reading it as a
    // record outside any container.
    if (value.objectForKey(kContainerKey)) {
        record.container = stampIn(value, kContainerKey);
        if (!record.container) return std::nullopt;
    }
    auto bundleName = nonEmptyString(value, kBundleKey);
    auto bundle = stampIn(value, kBundleFolderKey);
    // The bundle name must be one plain entry ending in .app, as read() would have found it.
    if (!bundleName || !isPlainName(*bundleName) || !hasSuffix(*bundleName, ".app") || !bundle) return std::nullopt;
    record.bundleName = std::move(*bundleName);
    record.bundle = *bundle;
    // A present but malformed PlugIns stamp is refused, because a missing one would mean the
    // bundle had no PlugIns and isCurrent would skip that check.
    if (value.objectForKey(kPlugInsFolderKey)) {
        record.plugInsFolder = stampIn(value, kPlugInsFolderKey);
        if (!record.plugInsFolder) return std::nullopt;
    }
    auto info = bundleIn(value);
    if (!info) return std::nullopt;
    record.info = std::move(*info);
    if (!stringsIn(value, kApplicationGroupsKey, record.applicationGroups) ||
        !stringsIn(value, kSystemGroupsKey, record.systemGroups))
        return std::nullopt;
    if (const PlistValue* plugIns = value.objectForKey(kPlugInsKey)) {
        // Extensions lie in the "PlugIns" folder, so there is one to stamp.
        if (!plugIns->isArray() || !record.plugInsFolder) return std::nullopt;
        for (const auto& item : plugIns->arrayValue()) {
            if (!item.isDictionary()) return std::nullopt;
            auto name = nonEmptyString(item, kBundleKey);
            auto plugIn = bundleIn(item);
            // Extension names must be plain .appex entries, so a stored name cannot point outside
            // PlugIns.
            if (!name || !isPlainName(*name) || !hasSuffix(*name, ".appex") || !plugIn) return std::nullopt;
            record.plugIns.push_back({std::move(*name), std::move(*plugIn)});
        }
    }
    return record;
}

// The folder at an absolute path, reached through real folders (no link)
// that root owns and no one else may write; an invalid descriptor otherwise.
SWFileDescriptor openRootsFolder(const std::string& path) {
    // The walk starts at "/" and opens each component without following a link. Any component not
    // owned by root, or writable by group or others, ends the walk with an invalid descriptor.
    SWFileDescriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    // Index 1 skips the leading slash, so the path is taken to be absolute.
    size_t start = 1;
    while (folder && start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        // Empty components from doubled or trailing slashes are skipped: "/a//b/" opens a, then b.
        if (component.empty()) continue;
        SWFileDescriptor next(openat(folder.get(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (!next || fstat(next.get(), &st) != 0 || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return SWFileDescriptor();
        folder = std::move(next);
    }
    return folder;
}

}  // namespace

std::optional<LSFolderStamp> LSFolderStamp::ofFolder(int dirFd, const char* name) {
    // Does not follow a link, so a linked container or bundle has no stamp and is neither read nor
    // current.
    return stampOf(dirFd, name, AT_SYMLINK_NOFOLLOW);
}

// Follows a link. It is used only for PlugIns, whose stamp is then that of the folder the link
// reaches.
std::optional<LSFolderStamp> LSFolderStamp::ofFolderFollowingLink(int dirFd, const char* name) {
    return stampOf(dirFd, name, 0);
}

std::optional<LSBundleRecord> LSBundleRecord::read(int bundleFd) {
    auto info = readPlistAt(bundleFd, "Info.plist");
    if (!info || !info->isDictionary()) return std::nullopt;
    LSBundleRecord record;
    auto identifier = nonEmptyString(*info, "CFBundleIdentifier");
    if (!identifier) return std::nullopt;
    record.identifier = std::move(*identifier);
    record.executable = nonEmptyString(*info, "CFBundleExecutable");
    // The localized name prefers CFBundleDisplayName and falls back to CFBundleName.
    record.localizedName = nonEmptyString(*info, "CFBundleDisplayName");
    if (!record.localizedName) record.localizedName = nonEmptyString(*info, "CFBundleName");
    if (const PlistValue* types = info->objectForKey("CFBundleURLTypes"); types && types->isArray()) {
        for (const auto& type : types->arrayValue()) {
            const PlistValue* schemes = type.isDictionary() ? type.objectForKey("CFBundleURLSchemes") : nullptr;
            if (!schemes || !schemes->isArray()) continue;
            for (const auto& scheme : schemes->arrayValue()) {
                if (!scheme.isString()) continue;
                std::string name = normalizedURLScheme(scheme.stringValue());
                // Schemes that don't normalize are dropped, and a duplicate is kept once in
                // first-seen order: "MyApp" and "myapp" give one "myapp".
                if (!name.empty() && std::find(record.urlSchemes.begin(), record.urlSchemes.end(), name) ==
                                         record.urlSchemes.end())
                    record.urlSchemes.push_back(std::move(name));
            }
        }
    }
    return record;
}

std::string LSBundleRecord::normalizedURLScheme(std::string_view scheme) {
    // A scheme is a letter, then letters, digits, "+", "-" or "."; schemes
    // compare without regard to case.
    if (scheme.empty() || scheme.size() > 64 || !std::isalpha(static_cast<unsigned char>(scheme.front()))) return {};
    std::string name;
    for (char c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

std::optional<LSApplicationRecord> LSApplicationRecord::readBundle(int bundleFd) {
    auto info = LSBundleRecord::read(bundleFd);
    if (!info) return std::nullopt;
    LSApplicationRecord record;
    record.info = std::move(*info);
    // A bundle without the entitlements file gets no groups.
    auto entitlements = readPlistAt(bundleFd, kLSEntitlementsFileName);
    record.applicationGroups = entitlementStrings(entitlements, kLSApplicationGroupsEntitlement);
    record.systemGroups = entitlementStrings(entitlements, kLSSystemGroupsEntitlement);
    // foldersIn takes this descriptor over and closes it. A bundle without PlugIns gives -1 here
    // and no extensions.
    int plugInsFd = openat(bundleFd, "PlugIns", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (auto& name : foldersIn(plugInsFd, ".appex")) {
        std::string path = "PlugIns/" + name;
        // An extension whose Info.plist does not read is left out, rather than failing the whole
        // application.
        SWFileDescriptor plugIn(openat(bundleFd, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        auto bundle = plugIn ? LSBundleRecord::read(plugIn.get()) : std::nullopt;
        if (bundle) record.plugIns.push_back({std::move(name), std::move(*bundle)});
    }
    return record;
}

// With inContainer, name is a bundle container in folderFd that holds the .app; otherwise name is
// the .app itself.
std::optional<LSApplicationRecord> LSApplicationRecord::read(int folderFd, const std::string& name, bool inContainer) {
    // The folders are stamped before anything in them is read, so a change
    // made while reading leaves a stamp that no longer matches.
    std::optional<LSFolderStamp> container;
    SWFileDescriptor containerFd;
    std::string bundleName = name;
    int parentFd = folderFd;
    if (inContainer) {
        container = LSFolderStamp::ofFolder(folderFd, name.c_str());
        if (!container) return std::nullopt;
        containerFd = SWFileDescriptor(openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!containerFd) return std::nullopt;
        // A bundle container holds exactly one application.
        auto bundles = foldersIn(fcntl(containerFd.get(), F_DUPFD_CLOEXEC, 0), ".app");
        if (bundles.empty()) return std::nullopt;
        // The first .app by name is the one taken.
        bundleName = bundles.front();
        parentFd = containerFd.get();
    }
    auto bundle = LSFolderStamp::ofFolder(parentFd, bundleName.c_str());
    if (!bundle) return std::nullopt;
    // Opened without following a link, matching the stamp taken just above.
    SWFileDescriptor bundleFd(openat(parentFd, bundleName.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!bundleFd) return std::nullopt;
    // A PlugIns entry that exists but is no folder (or is a link to none) is stamped
    // kLSNoFolderStamp, so the record is not taken for one without PlugIns. No entry at all leaves
    // the stamp empty.
    auto plugInsFolder = LSFolderStamp::ofFolderFollowingLink(bundleFd.get(), "PlugIns");
    struct stat entry;
    if (!plugInsFolder && fstatat(bundleFd.get(), "PlugIns", &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        plugInsFolder = kLSNoFolderStamp;
    }
    auto record = readBundle(bundleFd.get());
    if (!record) return std::nullopt;
    record->container = container;
    record->bundleName = std::move(bundleName);
    record->bundle = *bundle;
    record->plugInsFolder = plugInsFolder;
    return record;
}

// changedBefore is the database's write time. Every stamped folder must match its stamp and have
// been modified strictly before that time, so a folder changed in the instant the file was
// written, which could keep its stamp, is read again. For example, a database written at T with
// the bundle modified at T is not current.
bool LSApplicationRecord::isCurrent(int folderFd, const std::string& name, int64_t changedBefore) const {
    auto same = [&](const std::optional<LSFolderStamp>& now, const LSFolderStamp& then) {
        return now && *now == then && then.modified < changedBefore;
    };
    std::string bundlePath = name;
    if (container) {
        if (!same(LSFolderStamp::ofFolder(folderFd, name.c_str()), *container)) return false;
        bundlePath = name + "/" + bundleName;
    } else if (name != bundleName) {
        return false;
    }
    if (!same(LSFolderStamp::ofFolder(folderFd, bundlePath.c_str()), bundle)) return false;
    // The bundle is as it was, so it still has no "PlugIns" when it had none.
    if (!plugInsFolder) return true;
    // For a record stamped kLSNoFolderStamp, an entry that is still no folder gives no stamp, so
    // the record is not current.
    return same(LSFolderStamp::ofFolderFollowingLink(folderFd, (bundlePath + "/PlugIns").c_str()), *plugInsFolder);
}

const LSApplicationRecord* LSRegistrationDatabase::currentRecord(const std::string& folder, int folderFd,
                                                                 const std::string& name) const {
    // Records are found by the folder's path as written, then by the entry name. A miss gives
    // nullptr, and the caller reads the bundle instead.
    auto entries = applications.find(folder);
    if (entries == applications.end()) return nullptr;
    auto it = entries->second.find(name);
    if (it == entries->second.end() || !it->second.isCurrent(folderFd, name, written)) return nullptr;
    return &it->second;
}

std::optional<LSRegistrationDatabase> LSRegistrationDatabase::fromPropertyList(const PlistValue& value) {
    const PlistValue* version = value.isDictionary() ? value.objectForKey(kVersionKey) : nullptr;
    // Only the exact version is accepted; any other gives no database, so every bundle is read
    // from disk.
    if (!version || !version->isInteger() || version->integerValue() != kVersion) return std::nullopt;
    LSRegistrationDatabase database;
    const PlistValue* applications = value.objectForKey(kApplicationsKey);
    // A file with no Applications key is a valid, empty database.
    if (!applications) return database;
    if (!applications->isDictionary()) return std::nullopt;
    for (const auto& [folder, entries] : applications->dictionaryValue()) {
        // Non-absolute folders, names that are not plain and malformed records are skipped one by
        // one, and the rest are kept.
        if (folder.empty() || folder.front() != '/' || !entries.isDictionary()) continue;
        auto& records = database.applications[folder];
        for (const auto& [name, entry] : entries.dictionaryValue()) {
            if (!isPlainName(name)) continue;
            if (auto record = recordIn(entry)) records.emplace(name, std::move(*record));
        }
    }
    return database;
}

PlistValue LSRegistrationDatabase::propertyList() const {
    PlistValue::Dictionary folders;
    for (const auto& [folder, entries] : applications) {
        PlistValue::Dictionary records;
        for (const auto& [name, record] : entries) records.emplace(name, recordValue(record));
        folders.emplace(folder, std::move(records));
    }
    // Always writes the current Version and the Applications key, even when no folder is held.
    return PlistValue::Dictionary{{kVersionKey, kVersion}, {kApplicationsKey, std::move(folders)}};
}

std::shared_ptr<const LSRegistrationDatabase> LSRegistrationDatabase::registered() {
    std::string path = kLSRegistrationDatabasePath;
    size_t slash = path.rfind('/');
    // The folder holding the file must be reached through root's folders only, and the file itself
    // must be root's and not writable by group or others; otherwise there is no database.
    SWFileDescriptor folder = openRootsFolder(path.substr(0, slash));
    if (!folder) return nullptr;
    SWFileDescriptor file = SWOpenRegularFileAt(folder.get(), path.c_str() + slash + 1);
    struct stat st;
    if (!file || fstat(file.get(), &st) != 0 || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return nullptr;

    // The last version read, known by the file's identity and times.
    struct Version {
        dev_t device;
        ino_t inode;
        off_t size;
        int64_t modified, changed;
        bool operator==(const Version&) const = default;
    };
    static std::mutex mutex;
    static std::optional<Version> cachedVersion;
    static std::shared_ptr<const LSRegistrationDatabase> cached;
    // The same device, inode, size and both times count as the same file. A replaced file, or one
    // rewritten in place, misses the cache.
    Version version{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A cached nullptr is answered too, so a file that failed to parse is not parsed again
        // until it changes.
        if (cachedVersion == version) return cached;
    }
    // Read and parsed outside the lock, so two callers may both parse; the later store wins.
    auto bytes = SWReadOpenRegularFile(file.get(), SWFileKind::PropertyList);
    auto value = bytes ? PlistValue::parse(*bytes) : std::nullopt;
    auto database = value ? fromPropertyList(*value) : std::nullopt;
    std::shared_ptr<const LSRegistrationDatabase> result;
    if (database) {
        // The file's modification time becomes the bound that isCurrent holds every folder stamp
        // under.
        database->written = version.modified;
        result = std::make_shared<const LSRegistrationDatabase>(std::move(*database));
    }
    std::lock_guard<std::mutex> lock(mutex);
    cachedVersion = version;
    cached = result;
    return result;
}
