// The home screen's record of shortcut items. The record lies in the mobile
// user's folder and the application runs as root, so it is read, for the
// items shown and for the record to change alike, as a file of that user's
// (its folder reached through no link but root's, bounded: it holds a few
// KiB, so within the small lists' limit; the mobile user's own regular file
// with one name) and replaced as a whole inside that folder. It holds every
// application's items: a record that does not read is never replaced, lest
// theirs go with it.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/PropertyList.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"
#include "UIKit/UIApplication.h"

namespace {

// The home screen, and the folder it keeps its records in, belong to the
// mobile user.
constexpr uid_t kMobileUser = 501;
constexpr gid_t kMobileGroup = 501;

bool homeScreenHasShortcutItems() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_9_0; }

std::string applicationKey() { return NSBundle::mainBundle().bundleIdentifier().value_or(std::string()); }

// The record in the folder open at folderFd: empty when no file is there
// (nothing, or an item that is no file: a link or a FIFO the mobile user put
// in its place holds no application's items); nullopt for a file that does
// not read as a dictionary (damaged, over the limit, a text that is not
// UTF-8), which stays as it is. So does a file that is not the mobile user's
// own with one name: a second name of root's file, or what stayed of one
// after root's name went, whose content the record written back would hand
// to that user, and which holds no items of the home screen's.
std::optional<PlistValue::Dictionary> readRecord(int folderFd, const std::string& name) {
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::optional(PlistValue::Dictionary{}) : std::nullopt;
    if (!S_ISREG(st.st_mode)) return PlistValue::Dictionary{};
    SWFileDescriptor fd = SWOpenRegularFileAt(folderFd, name.c_str());
    if (!fd || fstat(fd.get(), &st) != 0 || !SWIsSoleRegularFileOf(st, kMobileUser)) return std::nullopt;
    auto bytes = SWReadOpenRegularFile(fd.get(), SWFileKind::SmallPropertyList);
    auto record = bytes ? PlistValue::parse(*bytes) : std::nullopt;
    if (!record || !record->isDictionary()) return std::nullopt;
    return std::move(record->dictionaryValue());
}

// The record at its path, its folder reached through no link but root's;
// nullopt as above, or when the folder cannot be reached.
std::optional<PlistValue::Dictionary> readRecord() {
    std::string name;
    SWFileDescriptor folder = SWSafePath::openParent(kUIApplicationShortcutItemsRecordPath, name);
    if (!folder) return std::nullopt;
    return readRecord(folder.get(), name);
}

std::optional<std::string> text(const PlistValue::Dictionary& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->second.isString()) return std::nullopt;
    return it->second.stringValue();
}

}  // namespace

std::vector<UIApplicationShortcutItem> UIApplication::shortcutItems() const {
    std::vector<UIApplicationShortcutItem> items;
    const std::string key = applicationKey();
    if (key.empty()) return items;
    std::optional<PlistValue::Dictionary> record = readRecord();
    if (!record) return items;
    auto mine = record->find(key);
    if (mine == record->end() || !mine->second.isArray()) return items;
    for (const PlistValue& value : mine->second.arrayValue()) {
        if (!value.isDictionary()) continue;
        const PlistValue::Dictionary& entry = value.dictionaryValue();
        auto type = text(entry, UIApplicationShortcutItemTypeKey);
        auto title = text(entry, UIApplicationShortcutItemTitleKey);
        if (!type || !title) continue;
        items.push_back({*type, *title, text(entry, UIApplicationShortcutItemSubtitleKey),
                         text(entry, UIApplicationShortcutItemIconFileKey)});
    }
    return items;
}

bool UIApplication::setShortcutItems(const std::vector<UIApplicationShortcutItem>& items) {
    if (!homeScreenHasShortcutItems()) return false;
    const std::string key = applicationKey();
    if (key.empty()) return false;
    const std::string path = kUIApplicationShortcutItemsRecordPath;
    const std::string folderPath = path.substr(0, path.rfind('/'));
    if (!SWSafePath::createDirectories(folderPath)) return false;
    std::string name;
    SWFileDescriptor folder = SWSafePath::openParent(path, name);
    if (!folder) return false;
    auto read = readRecord(folder.get(), name);
    if (!read) return false;
    PlistValue::Dictionary record = std::move(*read);
    if (items.empty()) {
        record.erase(key);
    } else {
        PlistValue::Array entries;
        for (const auto& item : items) {
            PlistValue::Dictionary entry{{UIApplicationShortcutItemTypeKey, item.type},
                                         {UIApplicationShortcutItemTitleKey, item.localizedTitle}};
            if (item.localizedSubtitle) entry[UIApplicationShortcutItemSubtitleKey] = *item.localizedSubtitle;
            if (item.iconTemplateImageName) entry[UIApplicationShortcutItemIconFileKey] = *item.iconTemplateImageName;
            entries.emplace_back(std::move(entry));
        }
        record[key] = PlistValue(std::move(entries));
    }
    SWFileReplacement attributes;
    attributes.owner = kMobileUser;
    attributes.group = kMobileGroup;
    const std::string bytes = PlistValue(std::move(record)).serialize(PlistValue::Format::XML);
    if (bytes.empty()) return false;
    return SWSafePath::replaceFileAtomically(folder.get(), name, bytes, attributes);
}

bool UIApplication::hasShortcutItemOfType(const std::string& type) const {
    if (!homeScreenHasShortcutItems()) return false;
    for (const auto& item : shortcutItems())
        if (item.type == type) return true;
    return false;
}
