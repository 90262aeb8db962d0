/*
 * Finds a daemon's property lists in the system and package launch daemon folders, wraps each in a
 * togglable file member, and after applying the members resets owner, group and mode of every
 * list. Member keys are the identifier plus an index, so two lists of one daemon never collide in
 * the dictionary.
 */
#include "Model/Items/Togglable/SWFileDaemon.h"

#include <grp.h>
#include <pwd.h>

#include <fmt/format.h>

#include "Foundation/NSException.h"
#include "Foundation/SWSafePath.h"

namespace {

// Read and write for the owner, read only for the group and everyone else.
constexpr mode_t kDaemonListPermissions = 0644;

// The account's identifier, or -1 (which leaves that part of the owner as
// it is) when the device does not know it.
uid_t userIdentifier(const char* name) {
    // The reentrant lookup fills entry from buffer; found stays null when the account does not
    // exist, and that is treated like a failed call.
    struct passwd entry, *found = nullptr;
    char buffer[4096];
    if (getpwnam_r(name, &entry, buffer, sizeof buffer, &found) != 0 || !found) return static_cast<uid_t>(-1);
    return found->pw_uid;
}

// The same lookup as userIdentifier, against the group database.
gid_t groupIdentifier(const char* name) {
    struct group entry, *found = nullptr;
    char buffer[4096];
    if (getgrnam_r(name, &entry, buffer, sizeof buffer, &found) != 0 || !found) return static_cast<gid_t>(-1);
    return found->gr_gid;
}

}  // namespace

// The system folder comes first, so its list becomes member 0 when both places hold one.
const std::vector<SWFileDaemon::Folders>& SWFileDaemon::folders() {
    static const std::vector<Folders> folders = {
        {"/System/Library/LaunchDaemons/", "/System/Library/LaunchDaemonsBAK/"},
        {"/Library/LaunchDaemons/", "/Library/LaunchDaemonsBAK/"},
    };
    return folders;
}

SWFileDaemon::SWFileDaemon(const std::string& identifier, std::vector<std::shared_ptr<SWTogglableFile>> files)
    : SWTogglableItemList(identifier), files_(std::move(files)) {
    SWTogglableItemDictionary items;
    // Gives keys such as "com.apple.syslogd0" and "com.apple.syslogd1" in the order of files_.
    for (size_t index = 0; index < files_.size(); ++index)
        items.setObject(files_[index], fmt::format("{}{}", identifier, index));
    setProtectedItems(std::move(items));
}

std::shared_ptr<SWFileDaemon> SWFileDaemon::initWithIdentifier(const std::string& identifier) {
    if (identifier.empty())
        throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: identifier");
    const std::string fileName = identifier + ".plist";
    std::vector<std::shared_ptr<SWTogglableFile>> files;
    // A pair holding the list in neither of its two folders gives no member, so a daemon present
    // in one place has exactly one.
    for (const auto& pair : folders()) {
        if (auto file = SWTogglableFile::initWithIdentifier(identifier, pair.enabled + fileName, pair.disabled + fileName))
            files.push_back(std::move(file));
    }
    if (files.empty()) return nullptr;
    return std::shared_ptr<SWFileDaemon>(new SWFileDaemon(identifier, std::move(files)));
}

bool SWFileDaemon::applyChanges() {
    const bool changed = SWTogglableItemList::applyChanges();
    // Looked up on every apply; a failed lookup gives -1, which leaves that part of the owner
    // unchanged.
    const uid_t root = userIdentifier("root");
    const gid_t wheel = groupIdentifier("wheel");
    for (const auto& file : files_) {
        if (auto path = file->currentPath()) SWSafePath::setOwnerAndPermissions(*path, root, wheel, kDaemonListPermissions);
    }
    return changed;
}
