#include "Foundation/SWFileRead.h"

#include "Foundation/SWSafePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

void SWFileDescriptor::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

namespace {

constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A link is read through only when root owns it and the folder holding it:
// a folder that another user owns lets that user put any link there, even
// one that root owns (hard-linked in where the system allows it).
bool isTrustedLink(int dirFd, const char* name) {
    struct stat link;
    struct stat folder;
    return fstatat(dirFd, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode) && link.st_uid == 0 &&
           fstat(dirFd, &folder) == 0 && folder.st_uid == 0;
}

// The descriptor when it is open on a regular file, whose status is left in
// st; invalid otherwise.
SWFileDescriptor checkedRegular(int fd, struct stat& st) {
    SWFileDescriptor file(fd);
    if (!file) return file;
    if (fstat(file.get(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return {};
    }
    return file;
}

SWFileDescriptor openRegularAt(int dirFd, const char* name, struct stat& st) {
    int fd = openat(dirFd, name, kReadFlags | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        if (!isTrustedLink(dirFd, name)) {
            errno = ELOOP;
            return {};
        }
        fd = openat(dirFd, name, kReadFlags);
    }
    return checkedRegular(fd, st);
}

SWFileDescriptor openRegular(const std::string& path, struct stat& st) {
    if (path.empty()) {
        errno = ENOENT;
        return {};
    }
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        return {};
    }
    SWFileDescriptor dir(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return {};
    return openRegularAt(dir.get(), name.c_str(), st);
}

// Reads a regular file whose status st was taken after opening it.
std::optional<std::string> readChecked(int fd, const struct stat& st, size_t limit) {
    // The reported size only guides the reservation and the first read; the
    // kernel's own files report 0 or a page, and a file may change while it
    // is read.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) return std::nullopt;
    const size_t size = static_cast<size_t>(st.st_size);
    std::string bytes;
    bytes.reserve(std::min(size, limit));
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > limit) return std::nullopt;
        bytes.append(buffer, static_cast<size_t>(n));
        offset += n;
        // A short read that ends exactly at the reported size is the end of
        // an ordinary file: no further read is needed to see it.
        if (static_cast<size_t>(n) < sizeof buffer && size > 0 && bytes.size() == size) break;
    }
    return bytes;
}

}  // namespace

SWFileDescriptor SWOpenRegularFileAt(int dirFd, const char* name) {
    struct stat st;
    return openRegularAt(dirFd, name, st);
}

SWFileDescriptor SWOpenRegularFile(const std::string& path) {
    struct stat st;
    return openRegular(path, st);
}

std::optional<std::string> SWReadOpenRegularFile(int fd, SWFileKind kind) {
    return SWReadOpenRegularFile(fd, SWFileReadLimit(kind));
}

std::optional<std::string> SWReadOpenRegularFile(int fd, size_t limit) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return readChecked(fd, st, limit);
}

std::optional<std::string> SWReadRegularFileAt(int dirFd, const char* name, SWFileKind kind) {
    struct stat st;
    SWFileDescriptor fd = openRegularAt(dirFd, name, st);
    if (!fd) return std::nullopt;
    return readChecked(fd.get(), st, SWFileReadLimit(kind));
}

std::optional<std::string> SWReadRegularFile(const std::string& path, SWFileKind kind) {
    return SWReadRegularFile(path, SWFileReadLimit(kind));
}

std::optional<std::string> SWReadRegularFile(const std::string& path, size_t maxBytes) {
    struct stat st;
    SWFileDescriptor fd = openRegular(path, st);
    if (!fd) return std::nullopt;
    return readChecked(fd.get(), st, maxBytes);
}

bool SWIsSoleRegularFileOf(const struct stat& st, uid_t owner) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == owner;
}

bool SWIsOwnSoleName(const struct stat& st) { return SWIsSoleRegularFileOf(st, geteuid()); }

bool SWIsOwnUnshared(const struct stat& st) {
    return st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<SWFilePrefix> SWReadRegularFilePrefix(const std::string& path, size_t maxBytes,
                                                    SWFileOwnership ownership) {
    std::string name;
    SWFileDescriptor dir = SWSafePath::openParent(path, name);
    if (!dir) return std::nullopt;
    struct stat st;
    SWFileDescriptor fd = openRegularAt(dir.get(), name.c_str(), st);
    if (!fd) return std::nullopt;
    if (ownership == SWFileOwnership::OwnSoleName && !SWIsOwnSoleName(st)) return std::nullopt;
    SWFilePrefix prefix;
    prefix.fileSize = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    prefix.bytes.reserve(std::min<uint64_t>(prefix.fileSize, maxBytes));
    char buffer[65536];
    off_t offset = 0;
    // One byte past the limit tells whether the file goes on, whatever size
    // it reported (it may grow or shrink while it is read).
    while (prefix.bytes.size() <= maxBytes) {
        const size_t want = std::min(sizeof buffer, maxBytes + 1 - prefix.bytes.size());
        ssize_t n = ::pread(fd.get(), buffer, want, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        prefix.bytes.append(buffer, static_cast<size_t>(n));
        offset += n;
    }
    if (prefix.bytes.size() > maxBytes) {
        prefix.bytes.resize(maxBytes);
        prefix.cut = true;
    }
    return prefix;
}
