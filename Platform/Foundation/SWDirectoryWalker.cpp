#include "Foundation/SWDirectoryWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <numeric>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWFileDescriptor.h"
#include "Foundation/SWSafePath.h"

namespace {

// Folders this large are handed out in inode order (as GNU rm does).
constexpr size_t kInodeSortThreshold = 10000;

// Which folders between the root and the deepest one stay open. Going back
// up never opens ".." (under a bind mount the kernel checks every ".." against
// the mount's root, climbing the whole depth): a closed folder is reopened by
// name, down from the nearest open ancestor. So the deepest kOpenWindow
// folders stay open, and every kOpenWindow-th folder within kOpenWindow^2
// levels above the deepest, every kOpenWindow^2-th within kOpenWindow^3
// levels, and so on: some kOpenWindow descriptors per power of kOpenWindow
// of depth, and a climb costs a few opens per level climbed, however deep.
constexpr size_t kOpenWindow = 32;

// The kernel's record; the name follows the fixed part.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
};
constexpr size_t kDirentNameOffset = offsetof(LinuxDirent64, d_type) + 1;

mode_t modeForDirentType(unsigned char type) {
    switch (type) {
        case DT_REG: return S_IFREG;
        case DT_DIR: return S_IFDIR;
        case DT_LNK: return S_IFLNK;
        case DT_FIFO: return S_IFIFO;
        case DT_SOCK: return S_IFSOCK;
        case DT_CHR: return S_IFCHR;
        case DT_BLK: return S_IFBLK;
        default: return 0;
    }
}

}  // namespace

bool SWDirectoryListing::forEachEntry(int fd, const Visitor& visit) {
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    alignas(LinuxDirent64) char buffer[64 * 1024];
    for (;;) {
        ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        for (ssize_t pos = 0; pos < n;) {
            auto* d = reinterpret_cast<LinuxDirent64*>(buffer + pos);
            pos += d->d_reclen;
            const char* name = reinterpret_cast<const char*>(d) + kDirentNameOffset;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            visit(name, d->d_type, static_cast<ino_t>(d->d_ino));
        }
    }
}

bool SWDirectoryListing::read(int fd) {
    names_.clear();
    items_.clear();
    bool listed = forEachEntry(fd, [this](const char* name, unsigned char type, ino_t inode) {
        size_t length = std::strlen(name);
        items_.push_back({static_cast<uint32_t>(names_.size()), type, inode});
        names_.insert(names_.end(), name, name + length + 1);
    });
    if (!listed) return false;
    if (items_.size() >= kInodeSortThreshold) {
        std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.inode < b.inode; });
    }
    return true;
}

const struct stat* SWDirectoryEntry::attributes() {
    if (!statDone_) {
        statDone_ = true;
        statOk_ = fstatat(dirFd_, name_, &st_, AT_SYMLINK_NOFOLLOW) == 0;
    }
    return statOk_ ? &st_ : nullptr;
}

const struct stat* SWDirectoryEntry::folderAttributes() {
    if (folder_) return folder_;
    if (!folderStatDone_) {
        folderStatDone_ = true;
        if (dirFd_ >= 0 && fstat(dirFd_, &folderSt_) == 0) folder_ = &folderSt_;
    }
    return folder_;
}

mode_t SWDirectoryEntry::fileType() {
    if (statDone_) return statOk_ ? (st_.st_mode & S_IFMT) : 0;
    if (mode_t mode = modeForDirentType(type_)) return mode;
    const struct stat* st = attributes();
    return st ? (st->st_mode & S_IFMT) : 0;
}

void SWAppendPathComponent(std::string& path, std::string_view name) {
    if (path.empty()) {
        path.assign(name);
        return;
    }
    if (path.back() != '/') path.push_back('/');
    path.append(name);
}

namespace {

struct Frame {
    SWFileDescriptor owned;        // closed while not needed, to save descriptors
    int borrowed = -1;             // the root's, which the caller owns
    int fd() const { return owned ? owned.get() : borrowed; }
    bool lost = false;             // could not be reopened: its remaining entries are given up
    SWDirectoryListing listing;
    size_t next = 0;
    size_t pathLength = 0;         // length of this folder's path in the shared buffer
    std::string name;              // this folder's name in its parent
    unsigned char type = DT_DIR;
    struct stat attributes {};     // read when it was opened: its identity when reopened
    bool attributesKnown = false;
};

void readFrameAttributes(Frame& frame) { frame.attributesKnown = fstat(frame.fd(), &frame.attributes) == 0; }

// Whether the folder at index stays open while the deepest is at top (see
// kOpenWindow); the root (index 0) is the caller's and always open.
bool keptOpen(size_t index, size_t top) {
    if (index == 0 || top - index < kOpenWindow) return true;
    for (size_t step = kOpenWindow; index % step == 0; step *= kOpenWindow) {
        if (top - index < step * kOpenWindow) return true;
        if (step > top / kOpenWindow) break;
    }
    return false;
}

class Walk {
public:
    Walk(int rootFd, std::string_view rootPath, SWDirectoryVisitor& visitor) : visitor_(visitor) {
        path_ = NSStringPathAdditions::stringByTrimmingTrailingSlashes(std::string(rootPath));
        Frame root;
        root.borrowed = rootFd;
        root.pathLength = path_.size();
        if (!root.listing.read(rootFd)) return;
        readFrameAttributes(root);
        frames_.push_back(std::move(root));
    }

    void run() {
        while (!frames_.empty()) {
            size_t top = frames_.size() - 1;
            Frame& frame = frames_[top];
            if (!frame.lost && frame.next < frame.listing.size()) {
                step(top);
            } else if (top == 0) {
                break;
            } else {
                pop();
            }
        }
    }

private:
    void step(size_t index) {
        Frame& frame = frames_[index];
        size_t item = frame.next++;
        const char* name = frame.listing.name(item);
        unsigned char type = frame.listing.type(item);
        path_.resize(frame.pathLength);
        SWAppendPathComponent(path_, name);
        SWDirectoryEntry entry(frame.fd(), name, type, path_, index + 1);
        if (frame.attributesKnown) entry.setFolderAttributes(&frame.attributes);
        if (!visitor_.enter(entry) || !entry.isDirectory()) return;

        Frame child;
        child.name = name;
        child.pathLength = path_.size();
        SWSafePath::CheckedFolder folder =
            SWSafePath::openDecidedChildDirectory(frame.fd(), name, entry.attributesIfRead());
        if (folder.replaced) visitor_.replaced(entry);
        if (!folder.fd || !child.listing.read(folder.fd.get())) {
            visitor_.leave(entry, false);
            return;
        }
        child.owned = std::move(folder.fd);
        child.attributes = folder.attributes;
        child.attributesKnown = true;
        frames_.push_back(std::move(child));
        closeLeftBehind();
    }

    // The deepest folder is one level deeper: closes the folders that are no
    // longer kept open. Those are the ones that many levels above it that
    // one of the rules of keptOpen held for until now.
    void closeLeftBehind() {
        size_t top = frames_.size() - 1;
        for (size_t distance = kOpenWindow; distance <= top; distance *= kOpenWindow) {
            size_t index = top - distance;
            if (!keptOpen(index, top)) frames_[index].owned.reset();
            if (distance > top / kOpenWindow) break;
        }
    }

    // Reopens the folder at index, closed on the way down: by name, down from
    // the nearest open ancestor, each folder on the way checked to be the one
    // that was closed (a folder moved or replaced meanwhile is given up, and
    // so is everything below it), keeping open those that keptOpen names.
    bool reopen(size_t index) {
        size_t open = index;
        while (frames_[open].fd() < 0 && !frames_[open].lost) --open;
        for (size_t i = open + 1; i <= index; ++i) {
            Frame& frame = frames_[i];
            SWFileDescriptor fd;
            struct stat st;
            if (!frames_[open].lost) {
                fd.reset(openat(frames_[open].fd(), frame.name.c_str(),
                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            }
            if (!fd || fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != frame.attributes.st_dev ||
                st.st_ino != frame.attributes.st_ino) {
                for (size_t below = i; below <= index; ++below) frames_[below].lost = true;
                break;
            }
            frame.attributes = st;
            frame.owned = std::move(fd);
            if (open != 0 && !keptOpen(open, index)) frames_[open].owned.reset();
            open = i;
        }
        return !frames_[index].lost;
    }

    void pop() {
        Frame child = std::move(frames_.back());
        frames_.pop_back();
        size_t parentIndex = frames_.size() - 1;
        if (frames_[parentIndex].fd() < 0 && !frames_[parentIndex].lost) reopen(parentIndex);
        child.owned.reset();
        // Every folder entered is left once. One given up part-way (moved or
        // replaced while closed) was not walked whole, nor was one whose
        // folder is given up; the latter comes with no descriptor (-1), as
        // nothing can be done with it any more.
        Frame& parent = frames_[parentIndex];
        path_.resize(child.pathLength);
        SWDirectoryEntry entry(parent.lost ? -1 : parent.fd(), child.name.c_str(), child.type, path_, parentIndex + 1);
        if (!parent.lost && parent.attributesKnown) entry.setFolderAttributes(&parent.attributes);
        visitor_.leave(entry, !child.lost && !parent.lost);
    }

    SWDirectoryVisitor& visitor_;
    std::vector<Frame> frames_;
    std::string path_;
};

}  // namespace

void SWWalkDirectory(int rootFd, std::string_view rootPath, SWDirectoryVisitor& visitor) {
    Walk walk(rootFd, rootPath, visitor);
    walk.run();
}
