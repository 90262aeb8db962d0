/*
 * Implements the file manager and the path helpers on plain POSIX calls. Reads go through
 * SWReadRegularFile, and writes go through a temporary file that is renamed into place. Removal
 * and the subpath walk open each folder with openat and O_NOFOLLOW relative to the parent's
 * descriptor, so a link met along the way is removed or listed as itself rather than entered. The
 * variants that report errors turn errno into an NSError through NSErrorAssign, and removal with
 * errors reuses removeAt, which records the first errno. The path helpers work on text only;
 * removal uses two of them to split a path into folder and name.
 */
#include "Foundation/NSFileManager.h"

#include "Foundation/PropertyList.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSystemPartition.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Keeps writing until every byte is out, since write may take only part of the buffer; an
// interrupted call (EINTR) is retried and any other error answers false.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Removes the entry name inside the folder parentFd, descending into folders
// through descriptors opened without following links. The first failure's
// errno goes to firstError (when given); a missing entry is no failure here.
bool removeAt(int parentFd, const char* name, int depth, int* firstError = nullptr) {
    // Records only the first errno and always answers false, so it can end an || chain: a step
    // that succeeds short-circuits past it.
    auto fail = [firstError](int code) {
        if (firstError && *firstError == 0) *firstError = code;
        return false;
    };
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link report as itself, so the next line unlinks the link instead
    // of descending into its target; an entry that is already gone counts as removed.
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT || fail(errno);
    if (!S_ISDIR(st.st_mode)) return unlinkat(parentFd, name, 0) == 0 || errno == ENOENT || fail(errno);
    // Past 4096 nested folders the walk stops with ELOOP rather than recursing further.
    if (depth > 4096) return fail(ELOOP);
    // O_NOFOLLOW makes this open fail on a link, so even an entry that became a link after the
    // fstatat above is not entered.
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    // On success the DIR takes over fd and closedir closes it; only the failure path closes fd by
    // hand.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        int code = errno;
        close(fd);
        return fail(code);
    }
    bool ok = true;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // The recursive call comes before && ok, so every entry is still tried after an earlier
        // one failed.
        ok = removeAt(dirfd(dir), entry->d_name, depth + 1, firstError) && ok;
    }
    closedir(dir);
    // The folder itself goes last, once emptied; it is attempted even when a child failed, and the
    // result is false if either step failed.
    return (unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT || fail(errno)) && ok;
}

}  // namespace

namespace NSFileManager {

std::optional<std::string> contentsAtPath(const std::string& path) {
    return SWReadRegularFile(path, SWFileKind::Data);
}

std::optional<std::string> contentsAtPath(const std::string& path, size_t maxBytes) {
    return SWReadRegularFile(path, maxBytes);
}

bool writeAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                     const std::function<bool(int fd)>& check) {
    // The temporary name sits beside the target, so rename stays within one file system and
    // replaces the target in one step; mkostemp overwrites the six X's in place, which is why
    // temp.data() is passed.
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The mode is set on the descriptor before the rename, so the file appears at path with its
    // final permissions.
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && fchmod(fd, mode) == 0;
    if (ok && check) ok = check(fd);
    // close is checked too, since a write error can surface only at close; it runs even when ok is
    // already false, so the descriptor is always released.
    ok = (close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    // Any failure, including a check that answered false, removes the temporary file and leaves
    // the target untouched.
    unlink(temp.c_str());
    return false;
}

bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, mode_t mode) {
    if (path.empty()) return false;
    // Without intermediates this is a single mkdir: an existing folder or a missing parent fails.
    if (!withIntermediateDirectories) return ::mkdir(path.c_str(), mode) == 0;
    std::string current;
    size_t pos = 0;
    // Creates each prefix that ends at a slash in turn: "a/b/c" tries "a", "a/b", then "a/b/c";
    // for "/x" the empty first prefix is skipped.
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        current = path.substr(0, next);
        if (!current.empty()) {
            struct stat st;
            // stat follows links, so a link to a folder counts as an existing folder; anything
            // else already there fails.
            if (stat(current.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) return false;
            } else if (::mkdir(current.c_str(), mode) != 0 && errno != EEXIST) {
                return false;
            }
        }
        // After the last component next equals size, so pos passes size and the loop ends.
        pos = next + 1;
    }
    return true;
}

bool fileExistsAtPath(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool fileExistsAtPath(const std::string& path, bool& isDirectory) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool removeItemAtPath(const std::string& path) {
    if (path.empty()) return false;
    // The split lets removal work through a descriptor of the parent: "tmp/x/" gives parent "tmp"
    // and name "x", while "x" gives an empty parent, opened as ".".
    std::string parent = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
    std::string name = NSStringPathAdditions::lastPathComponent(path);
    if (name.empty() || name == "/" || name == "." || name == "..") return false;
    int parentFd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A missing parent means the item is missing too, which this variant treats as success.
    if (parentFd < 0) return errno == ENOENT;
    bool ok = removeAt(parentFd, name.c_str(), 0);
    close(parentFd);
    return ok;
}

std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) {
    // opendir follows a final link, so a link to a folder lists the target's names.
    DIR* dir = opendir(path.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

}  // namespace NSFileManager

namespace {

// A FIFO, or any other kind not tested here, maps to Unknown.
NSFileManager::NSFileType fileTypeOfMode(mode_t mode) {
    using NSFileManager::NSFileType;
    if (S_ISREG(mode)) return NSFileType::Regular;
    if (S_ISDIR(mode)) return NSFileType::Directory;
    if (S_ISLNK(mode)) return NSFileType::SymbolicLink;
    if (S_ISSOCK(mode)) return NSFileType::Socket;
    if (S_ISCHR(mode)) return NSFileType::CharacterSpecial;
    if (S_ISBLK(mode)) return NSFileType::BlockSpecial;
    return NSFileType::Unknown;
}

// Lists the folder open at fd into paths, each entry prefixed by prefix.
void collectSubpaths(int fd, const std::string& prefix, int depth, std::vector<std::string>& paths) {
    // fd belongs to this function: it is closed here when fdopendir fails and otherwise by
    // closedir.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        // Paths are built relative to the walk's root: "a", then "a/b" inside it.
        std::string path = prefix.empty() ? std::string(entry->d_name) : prefix + "/" + entry->d_name;
        // Each entry is pushed before its contents are walked, which puts a folder ahead of what
        // it holds.
        paths.push_back(path);
        struct stat st;
        // Only real folders are entered; links, files, entries whose fstatat fails and anything at
        // depth 4096 or more are listed but not descended.
        if (depth >= 4096 || fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            continue;
        int child = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A subfolder that cannot be opened is skipped, leaving it listed without its contents.
        if (child >= 0) collectSubpaths(child, path, depth + 1, paths);
    }
    closedir(dir);
}

// Looks up an account through the system's account database (inside the
// device sandbox, the device's /etc/passwd and /etc/group).
template <typename Entry, typename Lookup>
std::optional<Entry> lookUpAccount(const std::string& name, Lookup lookup) {
    // Starts at 16 KiB and doubles on ERANGE up to 1 MiB; an ERANGE at that size ends the loop as
    // a failed lookup.
    std::vector<char> buffer(16384);
    for (;;) {
        Entry entry;
        Entry* result = nullptr;
        int rc = lookup(name.c_str(), &entry, buffer.data(), buffer.size(), &result);
        if (rc == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A zero rc with a null result means no such account.
        if (rc != 0 || !result) return std::nullopt;
        return entry;
    }
}

// EINVAL with a description naming the account kind and name, plus the path, for the lookups in
// setAttributes.
NSError unknownAccountError(const char* kind, const std::string& name, const std::string& path) {
    return NSError(NSPOSIXErrorDomain, EINVAL,
                   {{NSLocalizedDescriptionKey, std::string("No such ") + kind + " account: " + name},
                    {NSFilePathErrorKey, path}});
}

}  // namespace

namespace NSFileManager {

std::optional<NSFileAttributes> attributesOfItemAtPath(const std::string& path, std::optional<NSError>* error) {
    struct stat st;
    // lstat describes a final link itself, so fileType is SymbolicLink and fileSize is the length
    // of the link's target text.
    if (lstat(path.c_str(), &st) != 0) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(errno, path));
        return std::nullopt;
    }
    NSFileAttributes attributes;
    attributes.fileType = fileTypeOfMode(st.st_mode);
    attributes.fileSize = static_cast<uint64_t>(st.st_size);
    // 07777 keeps the setuid, setgid and sticky bits along with rwx and drops the file-type bits.
    attributes.posixPermissions = st.st_mode & 07777;
    attributes.ownerAccountID = st.st_uid;
    attributes.groupOwnerAccountID = st.st_gid;
    attributes.systemNumber = st.st_dev;
    attributes.systemFileNumber = st.st_ino;
    attributes.modificationDate = st.st_mtim;
    return attributes;
}

namespace {

// The image's statement of the system partition (size, free), read once.
std::optional<std::pair<uint64_t, uint64_t>> systemPartitionStandIn() {
    // call_once runs the plist read once per process across threads; a failed read leaves
    // partition empty for good.
    static std::once_flag once;
    static std::optional<std::pair<uint64_t, uint64_t>> partition;
    std::call_once(once, [] {
        auto list = PlistValue::readFile(kSWSystemPartitionPlistPath, nullptr, SWFileKind::SmallPropertyList);
        if (!list || !list->isDictionary()) return;
        const auto& d = list->dictionaryValue();
        auto size = d.find(kSWSystemPartitionSizeKey), free = d.find(kSWSystemPartitionFreeSizeKey);
        if (size == d.end() || free == d.end() || !size->second.isInteger() || !free->second.isInteger()) return;
        uint64_t total = size->second.unsignedIntegerValue(), available = free->second.unsignedIntegerValue();
        // Both keys must hold integers, size must be above zero and free may not exceed it;
        // otherwise nothing is stored.
        if (total > 0 && available <= total) partition = std::pair{total, available};
    });
    return partition;
}

}  // namespace

std::optional<NSFileSystemAttributes> attributesOfFileSystemForPath(const std::string& path,
                                                                    std::optional<NSError>* error) {
    struct statvfs vfs;
    struct stat st;
    if (statvfs(path.c_str(), &vfs) != 0 || stat(path.c_str(), &st) != 0) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(errno, path));
        return std::nullopt;
    }
    NSFileSystemAttributes attributes;
    // Block counts are multiplied by f_frsize, the unit statvfs counts blocks in; f_bavail is the
    // space open to unprivileged users.
    attributes.systemSize = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    attributes.systemFreeSize = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    attributes.systemNumber = st.st_dev;
    // Only while the root holds nothing: the sandbox's own empty one.
    struct stat root;
    // Example: a path on the root's device whose 1000 blocks are all free takes size and free from
    // the plist; a single used block keeps the statvfs numbers.
    if (auto partition = systemPartitionStandIn();
        partition && vfs.f_blocks == vfs.f_bfree && ::stat("/", &root) == 0 && root.st_dev == st.st_dev) {
        attributes.systemSize = partition->first;
        attributes.systemFreeSize = partition->second;
    }
    return attributes;
}

std::optional<std::vector<std::string>> subpathsOfDirectoryAtPath(const std::string& path,
                                                                  std::optional<NSError>* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(errno, path));
        return std::nullopt;
    }
    std::vector<std::string> paths;
    // collectSubpaths takes over fd and closes it; the empty prefix makes the results relative to
    // path.
    collectSubpaths(fd, "", 0, paths);
    return paths;
}

bool setAttributes(const NSFileAttributeChanges& changes, const std::string& path, std::optional<NSError>* error) {
    // Both names are resolved before anything changes, so an unknown account leaves the item
    // untouched.
    if (changes.ownerAccountName || changes.groupOwnerAccountName) {
        // -1 tells fchownat to leave that id as it is, so naming only a group changes only the
        // group.
        uid_t uid = static_cast<uid_t>(-1);
        gid_t gid = static_cast<gid_t>(-1);
        if (changes.ownerAccountName) {
            auto account = lookUpAccount<struct passwd>(*changes.ownerAccountName, getpwnam_r);
            if (!account) {
                NSErrorAssign(error, unknownAccountError("user", *changes.ownerAccountName, path));
                return false;
            }
            uid = account->pw_uid;
        }
        if (changes.groupOwnerAccountName) {
            auto account = lookUpAccount<struct group>(*changes.groupOwnerAccountName, getgrnam_r);
            if (!account) {
                NSErrorAssign(error, unknownAccountError("group", *changes.groupOwnerAccountName, path));
                return false;
            }
            gid = account->gr_gid;
        }
        if (fchownat(AT_FDCWD, path.c_str(), uid, gid, AT_SYMLINK_NOFOLLOW) != 0) {
            NSErrorAssign(error, NSError::errorWithPOSIXCode(errno, path));
            return false;
        }
    }
    // Ownership is changed before the mode, so a failing mode change leaves an ownership change
    // already made in place.
    if (changes.posixPermissions) {
        // Without following a final link: a link's own mode cannot be set on
        // Linux, which is reported instead of changing what it points to.
        if (fchmodat(AT_FDCWD, path.c_str(), *changes.posixPermissions & 07777, AT_SYMLINK_NOFOLLOW) != 0) {
            NSErrorAssign(error, NSError::errorWithPOSIXCode(errno, path));
            return false;
        }
    }
    return true;
}

bool removeItemAtPath(const std::string& path, std::optional<NSError>* error) {
    std::string name = NSStringPathAdditions::lastPathComponent(path);
    if (path.empty() || name == "/" || name == "." || name == "..") {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(EINVAL, path));
        return false;
    }
    std::string parent = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
    int parentFd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    // The fstatat probe makes a missing item an error (ENOENT), which removeAt alone would treat
    // as removed.
    if (parentFd < 0 || fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        int code = errno;
        if (parentFd >= 0) close(parentFd);
        NSErrorAssign(error, NSError::errorWithPOSIXCode(code, path));
        return false;
    }
    int firstError = 0;
    bool ok = removeAt(parentFd, name.c_str(), 0, &firstError);
    close(parentFd);
    // firstError holds the earliest errno recorded anywhere in the tree; EIO is used when none was
    // recorded.
    if (!ok) NSErrorAssign(error, NSError::errorWithPOSIXCode(firstError ? firstError : EIO, path));
    return ok;
}

}  // namespace NSFileManager

namespace NSStringPathAdditions {

// Strips trailing slashes but stops at one character, so "/" and "//" both end as "/" and "a//"
// ends as "a".
std::string stringByTrimmingTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Examples: "/a/b/" gives "b", "b" gives "b", "/" gives "/", and "" gives "".
std::string lastPathComponent(const std::string& path) {
    std::string trimmed = stringByTrimmingTrailingSlashes(path);
    if (trimmed == "/") return "/";
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Examples: "/a/b/" gives "/a", "/a" gives "/", "a" gives "" (no folder part), and "/" stays "/".
std::string stringByDeletingLastPathComponent(const std::string& path) {
    std::string trimmed = stringByTrimmingTrailingSlashes(path);
    if (trimmed == "/") return "/";
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

std::string stringByAppendingPathComponent(const std::string& path, const std::string& component) {
    // An empty path returns component untouched, leading slashes included; otherwise those slashes
    // are dropped: ("/", "/x") gives "/x" and ("a/", "b") gives "a/b".
    if (path.empty()) return component;
    std::string base = stringByTrimmingTrailingSlashes(path);
    size_t start = 0;
    while (start < component.size() && component[start] == '/') ++start;
    if (base == "/") return "/" + component.substr(start);
    return base + "/" + component.substr(start);
}

std::string pathExtension(const std::string& path) {
    std::string last = lastPathComponent(path);
    size_t dot = last.rfind('.');
    // A dot at position 0 marks a hidden name, not an extension: ".profile" has none, "a.tar.gz"
    // has "gz", and a dot in a folder name ("a.b/c") does not count.
    if (dot == std::string::npos || dot == 0) return "";
    return last.substr(dot + 1);
}

std::string stringByDeletingPathExtension(const std::string& path) {
    std::string ext = pathExtension(path);
    if (ext.empty()) return path;
    std::string trimmed = stringByTrimmingTrailingSlashes(path);
    // Cuts the extension and its dot from the trimmed path: "x.txt/" gives "x".
    return trimmed.substr(0, trimmed.size() - ext.size() - 1);
}

std::string stringByAppendingPathExtension(const std::string& path, const std::string& extension) {
    // Trailing slashes go first, so ("a/", "txt") gives "a.txt".
    return stringByTrimmingTrailingSlashes(path) + "." + extension;
}

}  // namespace NSStringPathAdditions
