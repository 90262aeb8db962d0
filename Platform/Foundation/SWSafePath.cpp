#include "Foundation/SWSafePath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>
#include <vector>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"

namespace {

// As the kernel allows: more links than this on one path is a loop.
constexpr int kMaxLinks = 40;

enum class Final {
    Leave,       // stop before the last component and hand it back by name
    NoFollow,    // open it as a folder for listing, never through a link
    RootLinks,   // open it as a folder, following root's links (O_PATH)
};

void pushComponents(std::deque<std::string>& queue, const std::string& path, bool atFront) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        if (slash > pos) {
            std::string part = path.substr(pos, slash - pos);
            if (part != ".") parts.push_back(std::move(part));
        }
        pos = slash + 1;
    }
    if (atFront) {
        queue.insert(queue.begin(), parts.begin(), parts.end());
    } else {
        queue.insert(queue.end(), parts.begin(), parts.end());
    }
}

SWFileDescriptor openStart(bool absolute) {
    return SWFileDescriptor(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Answers the link's target when the entry is a symbolic link that root owns
// in a folder that root owns. A folder of another user's may hold a link of
// root's that the user put there (a hard link to one, where the system lets
// users hard-link files they do not own): owning the link is not enough.
bool trustedLinkTarget(int dirFd, const std::string& name, std::string& target) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(st.st_mode) || st.st_uid != 0) return false;
    struct stat folder;
    if (fstat(dirFd, &folder) != 0 || folder.st_uid != 0) return false;
    char buffer[4096];
    ssize_t n = readlinkat(dirFd, name.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return false;
    target.assign(buffer, static_cast<size_t>(n));
    return true;
}

SWFileDescriptor resolve(const std::string& path, Final final, std::string* lastName) {
    if (path.empty()) return {};
    std::deque<std::string> queue;
    pushComponents(queue, path, false);
    SWFileDescriptor current = openStart(path[0] == '/');
    int links = 0;
    while (current && !queue.empty()) {
        std::string component = std::move(queue.front());
        queue.pop_front();
        bool last = queue.empty();
        if (last && final == Final::Leave) {
            if (component == "..") return {};
            *lastName = std::move(component);
            return current;
        }
        int flags = (last && final == Final::NoFollow) ? O_RDONLY : O_PATH;
        int fd = openat(current.get(), component.c_str(), flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            current.reset(fd);
            continue;
        }
        if (errno != ENOTDIR && errno != ELOOP) return {};
        // The last component of a folder to list is never followed.
        if (last && final == Final::NoFollow) return {};
        std::string target;
        if (++links > kMaxLinks || !trustedLinkTarget(current.get(), component, target)) return {};
        if (target[0] == '/') current = openStart(true);
        pushComponents(queue, target, true);
        // A last link to "/" or "." names the folder reached so far.
        if (queue.empty()) return current;
    }
    if (!current) return {};
    if (final == Final::Leave) return {};  // nothing named: "/" or "."
    if (final == Final::NoFollow) {
        // The path named the starting folder itself ("/", "."): reopen it for listing.
        return SWFileDescriptor(openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return current;
}

}  // namespace

SWFileDescriptor SWSafePath::openParent(const std::string& path, std::string& name) {
    return resolve(path, Final::Leave, &name);
}

SWFileDescriptor SWSafePath::openDirectory(const std::string& path) {
    return resolve(path, Final::NoFollow, nullptr);
}

SWFileDescriptor SWSafePath::openDirectoryTrustingRootLinks(const std::string& path) {
    return resolve(path, Final::RootLinks, nullptr);
}

std::optional<std::string> SWSafePath::pathOfDescriptor(int fd) {
    char buffer[PATH_MAX];
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    // An item beyond the root is named otherwise ("(unreachable)/...").
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer || buffer[0] != '/') return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
}

SWFileDescriptor SWSafePath::openChildDirectory(int dirFd, const char* name) {
    return SWFileDescriptor(openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

namespace {

SWSafePath::BeforeOpeningDecidedFolder& beforeOpeningDecidedFolder() {
    static SWSafePath::BeforeOpeningDecidedFolder hook;
    return hook;
}

}  // namespace

void SWSafePath::setBeforeOpeningDecidedFolderForTesting(BeforeOpeningDecidedFolder hook) {
    beforeOpeningDecidedFolder() = std::move(hook);
}

SWSafePath::CheckedFolder SWSafePath::openDecidedChildDirectory(int dirFd, const char* name,
                                                               const struct stat* decided) {
    if (const auto& hook = beforeOpeningDecidedFolder()) hook(dirFd, name);
    CheckedFolder folder;
    SWFileDescriptor fd = openChildDirectory(dirFd, name);
    if (!fd || fstat(fd.get(), &folder.attributes) != 0) return folder;
    if (decided && (folder.attributes.st_dev != decided->st_dev || folder.attributes.st_ino != decided->st_ino)) {
        folder.replaced = true;
        return folder;
    }
    folder.fd = std::move(fd);
    return folder;
}

SWFileDescriptor SWSafePath::openDirectoryBeneath(int dirFd, const char* relativePath) {
    // One call where the kernel resolves without links (Linux 5.6 on)...
    struct open_how how = {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
    long fd = syscall(SYS_openat2, dirFd, relativePath, &how, sizeof how);
    if (fd >= 0) return SWFileDescriptor(static_cast<int>(fd));
    if (errno != ENOSYS && errno != EPERM) return SWFileDescriptor();
    // ...else (an older kernel, or a filter refusing the call) one component
    // at a time.
    std::string_view rest(relativePath);
    if (rest.empty() || rest.front() == '/') {
        errno = rest.empty() ? ENOENT : EXDEV;
        return SWFileDescriptor();
    }
    SWFileDescriptor current(fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    while (current && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string name(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            errno = EXDEV;
            return SWFileDescriptor();
        }
        current = SWFileDescriptor(openat(current.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

namespace {

// Removes what it meets, children before their folders, and keeps the
// first failure.
// Removes a tree depth first. Each folder's attributes are kept while its
// contents are walked, so that an item root must keep (a folder of another
// owner in a user's folder, never entered) is known without reading its
// folder again; the folders that hold it stay, as they are not empty.
class TreeRemoval : public SWDirectoryVisitor {
public:
    // With keepOthers, what isOthersItemInUsersFolder names stays.
    TreeRemoval(const struct stat& root, bool keepOthers, const SWKeptItemHandler& kept)
        : keepOthers_(keepOthers), kept_(kept) {
        folders_.push_back(root);
    }

    bool enter(SWDirectoryEntry& entry) override {
        bool isFolder = entry.isDirectory();
        if (!keepOthers_) {
            if (isFolder) return true;
            if (unlinkat(entry.dirFd(), entry.name(), 0) != 0) note(errno);
            return false;
        }
        const struct stat& folder = folders_[entry.depth() - 1];
        // Only a user's folder holds what must stay; root's are not looked at.
        if (folder.st_uid != 0) {
            const struct stat* st = entry.attributes();
            if (!st) return false;
            if (SWSafePath::isOthersItemInUsersFolder(folder, *st)) {
                note(EPERM);
                if (kept_) kept_(entry.path(), folder, st);
                return false;
            }
        }
        if (isFolder) {
            const struct stat* st = entry.attributes();
            if (!st) return false;
            folders_.resize(entry.depth());
            folders_.push_back(*st);
            return true;
        }
        if (unlinkat(entry.dirFd(), entry.name(), 0) != 0) note(errno);
        return false;
    }
    void leave(SWDirectoryEntry& entry, bool) override {
        if (unlinkat(entry.dirFd(), entry.name(), AT_REMOVEDIR) != 0) note(errno);
    }
    void replaced(SWDirectoryEntry& entry) override {
        note(EBUSY);
        if (keepOthers_ && kept_) kept_(entry.path(), folders_[entry.depth() - 1], nullptr);
    }
    int firstError = 0;

private:
    void note(int error) {
        if (firstError == 0) firstError = error;
    }

    bool keepOthers_;
    const SWKeptItemHandler& kept_;
    std::vector<struct stat> folders_;
};

}  // namespace

bool SWSafePath::isOthersItemInUsersFolder(const struct stat& folder, const struct stat& item) {
    return folder.st_uid != 0 && item.st_uid != folder.st_uid;
}

bool SWSafePath::isReachedThroughOthersItem(int fd) {
    struct stat item;
    if (fstat(fd, &item) != 0) return true;
    SWFileDescriptor current;
    int at = fd;
    // Deeper than any path can be: a loop would be the file system's fault.
    for (int depth = 0; depth < PATH_MAX / 2; ++depth) {
        SWFileDescriptor parent(openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat folder;
        if (!parent || fstat(parent.get(), &folder) != 0) return true;
        if (folder.st_dev == item.st_dev && folder.st_ino == item.st_ino) return false;  // "/"
        // A user's folder: it may hold what the user renamed there in place.
        if (folder.st_uid != 0) return isOthersItemInUsersFolder(folder, item);
        // Root's folder holds only what root put there, but may itself lie
        // in a user's folder: the folders of root's are followed upwards.
        if (item.st_uid != 0) return false;
        item = folder;
        current = std::move(parent);
        at = current.get();
    }
    return true;
}

bool SWSafePath::removeItemAt(int dirFd, const char* name) { return removeItemAtReportingError(dirFd, name) == 0; }

namespace {

// Removes the item at name, known to have the attributes st, in the folder
// open at dirFd with the attributes folder; a folder is emptied through the
// descriptor opened (and checked to be that folder) first.
int removeKnownItem(int dirFd, const char* name, const struct stat& folder, const struct stat& st, bool keepOthers,
                    const SWKeptItemHandler& kept) {
    if (keepOthers && SWSafePath::isOthersItemInUsersFolder(folder, st)) {
        if (kept) kept(name, folder, &st);
        return EPERM;
    }
    if (!S_ISDIR(st.st_mode)) return unlinkat(dirFd, name, 0) == 0 ? 0 : errno;
    int firstError = 0;
    SWSafePath::CheckedFolder opened = SWSafePath::openDecidedChildDirectory(dirFd, name, &st);
    if (opened.fd) {
        TreeRemoval removal(opened.attributes, keepOthers, kept);
        SWWalkDirectory(opened.fd.get(), name, removal);
        firstError = removal.firstError;
    } else if (opened.replaced) {
        firstError = EBUSY;
        if (keepOthers && kept) kept(name, folder, nullptr);
    }
    // Only an empty folder goes by name: whatever stands there now, nothing
    // with contents is removed unless it is the folder emptied above.
    if (unlinkat(dirFd, name, AT_REMOVEDIR) == 0) return 0;
    return firstError != 0 ? firstError : errno;
}

}  // namespace

int SWSafePath::removeItemAtReportingError(int dirFd, const char* name) {
    if (unlinkat(dirFd, name, 0) == 0) return 0;
    if (errno != EISDIR && errno != EPERM) return errno;
    struct stat folder, st;
    if (fstat(dirFd, &folder) != 0 || fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    return removeKnownItem(dirFd, name, folder, st, false, {});
}

bool SWSafePath::removeItemAtKeepingOthers(int dirFd, const char* name, const SWKeptItemHandler& kept) {
    struct stat folder, st;
    if (fstat(dirFd, &folder) != 0 || fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return removeKnownItem(dirFd, name, folder, st, true, kept) == 0;
}

bool SWSafePath::removeItemAtIfSame(int dirFd, const char* name, dev_t device, ino_t inode,
                                    const SWKeptItemHandler& kept) {
    struct stat folder, st;
    if (fstat(dirFd, &folder) != 0 || fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != device ||
        st.st_ino != inode)
        return false;
    return removeKnownItem(dirFd, name, folder, st, true, kept) == 0;
}

bool SWSafePath::removeItem(const std::string& path) {
    std::string name;
    SWFileDescriptor parent = openParent(path, name);
    if (!parent || name == "." || name.empty()) return false;
    return removeItemAt(parent.get(), name.c_str());
}

bool SWSafePath::createDirectories(const std::string& path) {
    // Iterative over the missing ancestors, deepest known first.
    std::vector<std::string> missing;
    std::string current = path;
    for (;;) {
        if (openDirectoryTrustingRootLinks(current)) break;
        std::string name;
        SWFileDescriptor parent = openParent(current, name);
        missing.push_back(current);
        if (parent) break;
        std::string above = NSStringPathAdditions::stringByDeletingLastPathComponent(current);
        if (above.empty() || above == current || missing.size() > 64) return false;
        current = std::move(above);
    }
    while (!missing.empty()) {
        std::string name;
        SWFileDescriptor parent = openParent(missing.back(), name);
        if (!parent || (mkdirat(parent.get(), name.c_str(), 0755) != 0 && errno != EEXIST)) return false;
        missing.pop_back();
    }
    return true;
}

SWFileDescriptor SWSafePath::openOrReplaceDirectory(const std::string& path, SWFinalLink finalLink) {
    auto open = [&] {
        return finalLink == SWFinalLink::Never ? openDirectory(path) : openDirectoryTrustingRootLinks(path);
    };
    if (SWFileDescriptor fd = open()) return fd;
    std::string name;
    SWFileDescriptor parent = openParent(path, name);
    if (!parent) {
        const std::string above = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
        if (above.empty() || above == path || !createDirectories(above)) return {};
        parent = openParent(path, name);
        if (!parent) return {};
    }
    struct stat st;
    if (fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // A real folder that cannot be opened is left alone.
        if (S_ISDIR(st.st_mode)) return {};
        unlinkat(parent.get(), name.c_str(), 0);
    }
    mkdirat(parent.get(), name.c_str(), 0755);
    int flags = finalLink == SWFinalLink::Never ? O_RDONLY : O_PATH;
    return SWFileDescriptor(openat(parent.get(), name.c_str(), flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool SWSafePath::setOwnerAndPermissions(const std::string& path, uid_t owner, gid_t group, mode_t permissions) {
    std::string name;
    SWFileDescriptor parent = openParent(path, name);
    if (!parent) return false;
    SWFileDescriptor item(openat(parent.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!item || fstat(item.get(), &st) != 0) return false;
    // On an O_PATH descriptor of a link, this changes the link itself.
    bool ok = fchownat(item.get(), "", owner, group, AT_EMPTY_PATH) == 0;
    if (S_ISLNK(st.st_mode)) return ok;
    // An O_PATH descriptor takes no fchmod; its entry in /proc names the
    // very item that was opened.
    const std::string opened = "/proc/self/fd/" + std::to_string(item.get());
    return fchmodat(AT_FDCWD, opened.c_str(), permissions & 07777, 0) == 0 && ok;
}

bool SWSafePath::writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SWSafePath::replaceFileAtomically(int folderFd, const std::string& name, std::string_view bytes,
                                       const SWFileReplacement& attributes) {
    return replaceFileAtomically(folderFd, name, [&](int fd) { return writeAll(fd, bytes); }, attributes);
}

bool SWSafePath::replaceFileAtomically(int folderFd, const std::string& name, const std::function<bool(int fd)>& write,
                                       const SWFileReplacement& attributes) {
    std::string temporary;
    int raw = -1;
    for (unsigned attempt = 0; attempt < 64 && raw < 0; ++attempt) {
        // O_EXCL makes any name safe; the random part only avoids clashes.
        unsigned long long random = 0;
        (void)!getrandom(&random, sizeof random, GRND_NONBLOCK);
        temporary = "." + name + "." + std::to_string(random + attempt);
        raw = openat(folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                     attributes.mode);
        if (raw < 0 && errno != EEXIST) return false;
    }
    if (raw < 0) return false;
    SWFileDescriptor fd(raw);
    bool ok = write(fd.get());
    if (ok && (attributes.owner || attributes.group))
        ok = fchown(fd.get(), attributes.owner.value_or(static_cast<uid_t>(-1)),
                    attributes.group.value_or(static_cast<gid_t>(-1))) == 0;
    // After the owner: changing it may clear the set-id bits.
    ok = ok && fchmod(fd.get(), attributes.mode) == 0;
    if (ok && attributes.modificationDate) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, *attributes.modificationDate};
        ok = futimens(fd.get(), times) == 0;
    }
    ok = ::close(fd.release()) == 0 && ok;
    ok = ok && renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) == 0;
    if (!ok) unlinkat(folderFd, temporary.c_str(), 0);
    return ok;
}
