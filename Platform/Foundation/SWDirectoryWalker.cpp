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

// Open descriptors the walk keeps at most; deeper trees close their
// shallowest folders and reopen them through ".." on the way back.
constexpr size_t kMaxOpenFolders = 64;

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
    bool identityKnown = false;
    dev_t dev = 0;
    ino_t ino = 0;
    SWDirectoryListing listing;
    size_t next = 0;
    size_t pathLength = 0;         // length of this folder's path in the shared buffer
    std::string name;              // this folder's name in its parent
    unsigned char type = DT_DIR;
    struct stat attributes {};     // read when it was opened
    bool attributesKnown = false;
};

void readFrameAttributes(Frame& frame) { frame.attributesKnown = fstat(frame.fd(), &frame.attributes) == 0; }

bool recordIdentity(Frame& frame) {
    struct stat st;
    if (fstat(frame.fd(), &st) != 0) return false;
    frame.dev = st.st_dev;
    frame.ino = st.st_ino;
    frame.identityKnown = true;
    return true;
}

bool sameFolder(int fd, const Frame& frame) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == frame.dev && st.st_ino == frame.ino;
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
        ++openFolders_;
        if (openFolders_ > kMaxOpenFolders) closeShallowest();
    }

    // Closes the shallowest open folder below the root, remembering what it
    // was so that reopening it can be checked.
    void closeShallowest() {
        for (size_t i = 1; i + 1 < frames_.size(); ++i) {
            Frame& frame = frames_[i];
            if (frame.fd() < 0) continue;
            if (!frame.identityKnown && !recordIdentity(frame)) {
                frame.lost = true;
            }
            frame.owned.reset();
            --openFolders_;
            return;
        }
    }

    // Reopens a closed folder: through ".." of its open child when it has
    // one, else down from the nearest open ancestor by name. Either way the
    // folder must be the one that was closed; a folder moved or replaced
    // meanwhile is given up.
    bool reopen(size_t index, int childFd) {
        Frame& frame = frames_[index];
        if (frame.lost) return false;
        if (childFd >= 0) {
            SWFileDescriptor fd(openat(childFd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (fd && sameFolder(fd.get(), frame)) {
                frame.owned = std::move(fd);
                ++openFolders_;
                return true;
            }
        }
        if (index == 0) return false;
        Frame& parent = frames_[index - 1];
        if (parent.fd() < 0 && !reopen(index - 1, -1)) return false;
        SWFileDescriptor fd(openat(parent.fd(), frame.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd && sameFolder(fd.get(), frame)) {
            frame.owned = std::move(fd);
            ++openFolders_;
            return true;
        }
        return false;
    }

    void pop() {
        Frame child = std::move(frames_.back());
        frames_.pop_back();
        size_t parentIndex = frames_.size() - 1;
        if (frames_[parentIndex].fd() < 0 && !reopen(parentIndex, child.fd())) {
            frames_[parentIndex].lost = true;
        }
        if (child.owned) {
            child.owned.reset();
            --openFolders_;
        }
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
    size_t openFolders_ = 0;
};

}  // namespace

void SWWalkDirectory(int rootFd, std::string_view rootPath, SWDirectoryVisitor& visitor) {
    Walk walk(rootFd, rootPath, visitor);
    walk.run();
}
