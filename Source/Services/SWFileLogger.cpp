#include "Services/SWFileLogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <unicode/utf8.h>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"

namespace {

constexpr mode_t kFileMode = 0644;  // others may read the log while it is written

bool writeAll(int fd, std::string_view bytes) { return SWSafePath::writeAll(fd, bytes); }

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

// Appends to the log when it is this process's own regular file with no
// other name, as the log is read back (anything else is replaced by a fresh
// log); opening never follows a link and never waits on a FIFO.
int openExistingForAppending(int folder, const char* name) {
    int fd = openat(folder, name, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !SWIsOwnSoleName(st)) {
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

enum class OpenResult { Opened, Missing, Unreadable };

// The log as it stands, for reading. A link there is none of ours and is
// replaced like a missing log; so is a file with a second name (a hard link
// planted there) or one that another user put in its place: their content is
// none of ours, and no copy readable by others may be made of it.
OpenResult openLogForReading(int folder, const char* name, SWFileDescriptor& fd) {
    fd = SWFileDescriptor(openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return errno == ENOENT || errno == ELOOP ? OpenResult::Missing : OpenResult::Unreadable;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return OpenResult::Unreadable;
    if (!SWIsOwnSoleName(st)) return OpenResult::Missing;
    return OpenResult::Opened;
}

// Reads into the buffer until it is full or the file ends; the count read,
// or -1 on an error.
ssize_t readFully(int fd, char* buffer, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        ssize_t n = ::read(fd, buffer + filled, size - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(filled);
}

// Copies the rest of the source to the end of the destination.
bool copyRest(int source, int destination, char* buffer, size_t size) {
    for (;;) {
        ssize_t n = copy_file_range(source, nullptr, destination, nullptr, 1 << 30, 0);
        if (n == 0) return true;
        if (n > 0) continue;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) return false;
        break;
    }
    for (;;) {
        ssize_t n = readFully(source, buffer, size);
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(destination, std::string_view(buffer, static_cast<size_t>(n)))) return false;
    }
}

// Writes the source with the line inserted before the line with the given
// index, as NSMutableStringSWUtils::insertLine inserts it into the whole
// text, through one buffer of fixed size however long the log is: the
// characters are decoded as that function decodes them, a character is
// decoded only when it lies whole in the buffer or the file ends there, and
// everything after the insertion point is copied unread.
bool writeWithInsertedLine(int source, int destination, std::string_view line, NSUInteger lineIndex) {
    std::string inserted(line);
    inserted += '\n';
    if (source < 0 || lineIndex == 0) {
        if (!writeAll(destination, inserted)) return false;
        if (source < 0) return true;
        std::vector<char> buffer(SWFileLogger::kStreamBufferSize);
        return copyRest(source, destination, buffer.data(), buffer.size());
    }
    std::vector<char> buffer(SWFileLogger::kStreamBufferSize);
    const NSCharacterSet& newlines = NSCharacterSet::newlineCharacterSet();
    constexpr size_t kLongestCharacter = 4;  // U8_NEXT never looks further
    NSUInteger breaks = 0;
    size_t filled = 0;
    bool ended = false;
    for (;;) {
        if (!ended) {
            ssize_t n = readFully(source, buffer.data() + filled, buffer.size() - filled);
            if (n < 0) return false;
            filled += static_cast<size_t>(n);
            ended = filled < buffer.size();
        }
        const auto size = static_cast<int32_t>(filled);
        const auto limit = static_cast<int32_t>(ended ? filled : filled - (kLongestCharacter - 1));
        int32_t i = 0;
        while (i < limit) {
            UChar32 c;
            U8_NEXT(buffer.data(), i, size, c);
            if (!NSString::isMember(static_cast<int32_t>(c), newlines) || ++breaks != lineIndex) continue;
            const auto point = static_cast<size_t>(i);
            return writeAll(destination, std::string_view(buffer.data(), point)) && writeAll(destination, inserted) &&
                   writeAll(destination, std::string_view(buffer.data() + point, filled - point)) &&
                   (ended || copyRest(source, destination, buffer.data(), buffer.size()));
        }
        if (ended) {
            // The text ran out of line breaks: the line goes at its end.
            return writeAll(destination, std::string_view(buffer.data(), filled)) && writeAll(destination, inserted);
        }
        // The undecoded end of the buffer (part of a character, perhaps)
        // moves to its start and is decoded with what follows.
        const auto done = static_cast<size_t>(i);
        if (!writeAll(destination, std::string_view(buffer.data(), done))) return false;
        std::memmove(buffer.data(), buffer.data() + done, filled - done);
        filled -= done;
    }
}

// Rewrites the log (source, or nothing when -1) with the line inserted into
// a temporary file beside it and renames that over the log, so a reader sees
// the old or the new log, never a part, and a link planted at the log is
// replaced instead of written through.
bool replaceWithInsertedLine(int folder, const std::string& name, int source, std::string_view line,
                             NSUInteger lineIndex) {
    SWFileReplacement replacement;
    replacement.mode = kFileMode;
    return SWSafePath::replaceFileAtomically(
        folder, name, [&](int fd) { return writeWithInsertedLine(source, fd, line, lineIndex); }, replacement);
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
    Descriptor folder(openLogFolder(folderPath()));
    bool inserted = false;
    if (folder.valid()) {
        const std::string name = NSStringPathAdditions::lastPathComponent(path_);
        SWFileDescriptor source;
        switch (openLogForReading(folder.get(), name.c_str(), source)) {
            case OpenResult::Missing:
                inserted = replaceWithInsertedLine(folder.get(), name, -1, text, lineIndex);
                break;
            case OpenResult::Opened:
                inserted = replaceWithInsertedLine(folder.get(), name, source.get(), text, lineIndex);
                break;
            case OpenResult::Unreadable:
                // Rewriting would replace the log by the line alone.
                break;
        }
    }
    // When the log could not be rewritten the line goes at its end, so it is
    // not lost.
    if (!inserted) {
        std::string line(text);
        line += '\n';
        appendLocked(line);
    }
    if (wasOpen) openLocked();
}
