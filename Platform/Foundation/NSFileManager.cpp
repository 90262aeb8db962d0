#include "Foundation/NSFileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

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
// through descriptors opened without following links.
bool removeAt(int parentFd, const char* name, int depth) {
    struct stat st;
    if (fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    if (depth > 4096) return false;
    int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        ok = removeAt(dirfd(dir), entry->d_name, depth + 1) && ok;
    }
    closedir(dir);
    return (unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

}  // namespace

namespace NSFileManager {

std::optional<std::string> contentsAtPath(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

bool writeAtomically(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && fchmod(fd, mode) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    unlink(temp.c_str());
    return false;
}

bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, mode_t mode) {
    if (path.empty()) return false;
    if (!withIntermediateDirectories) return ::mkdir(path.c_str(), mode) == 0;
    std::string current;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        current = path.substr(0, next);
        if (!current.empty()) {
            struct stat st;
            if (stat(current.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) return false;
            } else if (::mkdir(current.c_str(), mode) != 0 && errno != EEXIST) {
                return false;
            }
        }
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
    std::string parent = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
    std::string name = NSStringPathAdditions::lastPathComponent(path);
    if (name.empty() || name == "/" || name == "." || name == "..") return false;
    int parentFd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return errno == ENOENT;
    bool ok = removeAt(parentFd, name.c_str(), 0);
    close(parentFd);
    return ok;
}

std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) {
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

namespace NSStringPathAdditions {

namespace {
std::string trimTrailingSlashes(const std::string& path) {
    std::string result = path;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    return result;
}
}  // namespace

std::string lastPathComponent(const std::string& path) {
    std::string trimmed = trimTrailingSlashes(path);
    if (trimmed == "/") return "/";
    size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string stringByDeletingLastPathComponent(const std::string& path) {
    std::string trimmed = trimTrailingSlashes(path);
    if (trimmed == "/") return "/";
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

std::string stringByAppendingPathComponent(const std::string& path, const std::string& component) {
    if (path.empty()) return component;
    std::string base = trimTrailingSlashes(path);
    size_t start = 0;
    while (start < component.size() && component[start] == '/') ++start;
    if (base == "/") return "/" + component.substr(start);
    return base + "/" + component.substr(start);
}

std::string pathExtension(const std::string& path) {
    std::string last = lastPathComponent(path);
    size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) return "";
    return last.substr(dot + 1);
}

std::string stringByDeletingPathExtension(const std::string& path) {
    std::string ext = pathExtension(path);
    if (ext.empty()) return path;
    std::string trimmed = trimTrailingSlashes(path);
    return trimmed.substr(0, trimmed.size() - ext.size() - 1);
}

std::string stringByAppendingPathExtension(const std::string& path, const std::string& extension) {
    return trimTrailingSlashes(path) + "." + extension;
}

}  // namespace NSStringPathAdditions
