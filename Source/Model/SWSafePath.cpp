#include "Model/SWSafePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

void SWFileDescriptor::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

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

// Answers the link's target when the entry is a symbolic link owned by root.
bool trustedLinkTarget(int dirFd, const std::string& name, std::string& target) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(st.st_mode) || st.st_uid != 0) return false;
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

SWFileDescriptor SWSafePath::openChildDirectory(int dirFd, const char* name) {
    return SWFileDescriptor(openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}
