#include "Services/SWFileLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "Categories/NSString+SWUtils.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Model/SWSafePath.h"

namespace {

constexpr mode_t kFileMode = 0644;  // others may read the log while it is written

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// The log's folder, opened one component at a time: a link on the way is
// followed only when root made it (the system's own, as "/var"), and the
// folder itself never through a link. The folders above the log belong to
// the mobile user, who could otherwise lead root's writes and removals
// anywhere with a link in place of one of them.
int openFolderSafely(const std::string& folder) { return SWSafePath::openDirectory(folder).release(); }

// The log's folder, made a real folder first when it is missing or when
// something else (a link, a file) stands in its place.
int openLogFolder(const std::string& folder) {
    return SWSafePath::openOrReplaceDirectory(folder, SWFinalLink::Never).release();
}

// Appends to the log when it is a regular file with no other name; opening
// never follows a link and never waits on a FIFO.
int openExistingForAppending(int folder, const char* name) {
    int fd = openat(folder, name, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    return fd;
}

// A fresh, empty log in place of whatever non-folder was there.
int createFresh(int folder, const char* name) {
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) unlinkat(folder, name, 0);
    int fd = openat(folder, name, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kFileMode);
    if (fd >= 0) fchmod(fd, kFileMode);  // readable by others whatever the umask
    return fd;
}

enum class ReadResult { Read, Missing, Unreadable };

ReadResult readLog(int folder, const char* name, std::string& contents) {
    Descriptor fd(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        // A link there is none of ours: it is replaced like a missing log.
        return errno == ENOENT || errno == ELOOP ? ReadResult::Missing : ReadResult::Unreadable;
    }
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::Unreadable;
    // A second name is a hard link planted there: its content is none of
    // ours, and a copy readable by others must not be made of it.
    if (st.st_nlink != 1) return ReadResult::Missing;
    contents.clear();
    contents.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadResult::Unreadable;
        }
        if (n == 0) return ReadResult::Read;
        contents.append(buffer, static_cast<size_t>(n));
    }
}

// Writes a temporary file beside the log and renames it over the log, so a
// reader sees the old or the new log, never a part, and a link planted at
// the log is replaced instead of written through.
bool replaceAtomically(int folder, const std::string& name, std::string_view bytes) {
    SWFileReplacement replacement;
    replacement.mode = kFileMode;
    return SWSafePath::replaceFileAtomically(folder, name, bytes, replacement);
}

}  // namespace

std::string SWFileLogger::folderPath() const {
    std::string folder = NSStringPathAdditions::stringByDeletingLastPathComponent(path_);
    return folder.empty() ? "." : folder;
}

SWFileLogger::~SWFileLogger() {
    if (fd_ >= 0) ::close(fd_);
}

bool SWFileLogger::openLocked() {
    if (fd_ >= 0) return false;
    Descriptor folder(openLogFolder(folderPath()));
    if (!folder.valid()) return false;
    const std::string name = NSStringPathAdditions::lastPathComponent(path_);
    int fd = openExistingForAppending(folder.get(), name.c_str());
    if (fd < 0) fd = createFresh(folder.get(), name.c_str());
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

bool SWFileLogger::closeLocked() {
    if (fd_ < 0) return false;
    ::close(fd_);
    fd_ = -1;
    return true;
}

void SWFileLogger::appendLocked(std::string_view bytes) {
    bool opened = openLocked();
    if (fd_ >= 0) SWSafePath::writeAll(fd_, bytes);
    if (opened) closeLocked();
}

bool SWFileLogger::open() {
    std::lock_guard lock(mutex_);
    return openLocked();
}

bool SWFileLogger::close() {
    std::lock_guard lock(mutex_);
    return closeLocked();
}

void SWFileLogger::clear() {
    std::lock_guard lock(mutex_);
    closeLocked();
    Descriptor folder(openFolderSafely(folderPath()));
    if (!folder.valid()) return;
    const std::string name = NSStringPathAdditions::lastPathComponent(path_);
    struct stat st;
    if (fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) {
        unlinkat(folder.get(), name.c_str(), 0);
    }
}

void SWFileLogger::log(std::string_view text) {
    if (!NSString::isValidUTF8(text)) return;
    std::lock_guard lock(mutex_);
    appendLocked(text);
}

void SWFileLogger::log(std::string_view text, NSUInteger lineIndex) {
    if (!NSString::isValidUTF8(text)) return;
    std::lock_guard lock(mutex_);
    const bool wasOpen = closeLocked();
    std::string line(text);
    line += '\n';

    Descriptor folder(openLogFolder(folderPath()));
    bool inserted = false;
    if (folder.valid()) {
        const std::string name = NSStringPathAdditions::lastPathComponent(path_);
        std::string contents;
        switch (readLog(folder.get(), name.c_str(), contents)) {
            case ReadResult::Missing:
                contents.clear();
                [[fallthrough]];
            case ReadResult::Read:
                NSMutableStringSWUtils::insertLine(contents, text, lineIndex);
                inserted = replaceAtomically(folder.get(), name, contents);
                break;
            case ReadResult::Unreadable:
                // Rewriting would replace the log by the line alone.
                break;
        }
    }
    // When the log could not be rewritten the line goes at its end, so it is
    // not lost.
    if (!inserted) appendLocked(line);
    if (wasOpen) openLocked();
}
