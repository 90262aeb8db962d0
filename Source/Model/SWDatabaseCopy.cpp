#include "Model/SWDatabaseCopy.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"

namespace {

constexpr int kCopyAttempts = 3;
constexpr time_t kStaleSeconds = 3600;
constexpr size_t kCopyBufferBytes = size_t{1} << 20;

// The three names, in this order.
enum SourceKind : size_t { kDatabaseFile, kWriteAheadLog, kRollbackJournal, kSourceKinds };
constexpr std::array<const char*, kSourceKinds> kSuffixes = {"", "-wal", "-journal"};

struct SourceFile {
    SWFileDescriptor fd;  // invalid: the name was missing
    struct stat st {};
};
using SourceFiles = std::array<SourceFile, kSourceKinds>;

bool sameContent(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Opens one of the files in the owner's folder, never through a link and
// never waiting; false when it is there but may not be taken. A missing
// side file is no fault (fd stays invalid).
bool openSource(int folder, uid_t owner, const std::string& fileName, bool required, SourceFile& file) {
    file.fd = SWFileDescriptor(openat(folder, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.fd) return errno == ENOENT && !required;
    // A second name may be one that the owner made for a file of root's; a
    // file of anyone else's is none of the database.
    return fstat(file.fd.get(), &file.st) == 0 && SWIsSoleRegularFileOf(file.st, owner) && file.st.st_size >= 0;
}

// The side file that the database's journal mode uses: the write-ahead log
// when its header gives the WAL format (read version 2), the rollback
// journal otherwise.
SourceKind sideFileOf(int database) {
    unsigned char header[20];
    bool wal = pread(database, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
               std::memcmp(header, "SQLite format 3", 16) == 0 && header[19] == 2;
    return wal ? kWriteAheadLog : kRollbackJournal;
}

// What a file takes on disk: its size, less its holes.
uint64_t dataOf(const struct stat& st) {
    return std::min(static_cast<uint64_t>(st.st_blocks) * 512, static_cast<uint64_t>(st.st_size));
}

// The index SQLite makes beside a copied write-ahead log ("-shm"): 32 KiB
// for every 4096 frames, each frame more than 512 bytes.
uint64_t logIndexFor(uint64_t logBytes) { return logBytes / 64 + (uint64_t{32} << 10); }

// The private area when root owns it and nobody else may write in it.
SWFileDescriptor openPrivateArea(const std::string& path) {
    SWFileDescriptor area = SWSafePath::openDirectory(path);
    struct stat st;
    if (!area || fstat(area.get(), &st) != 0 || !SWIsOwnUnshared(st)) return {};
    return area;
}

std::string folderPrefix() { return std::string(kSWBundleIdentifier) + ".database."; }

// Removes the copies that a process killed while it read left behind: a
// copy is in use for moments, so one an hour old is nobody's.
void removeStaleCopies(int area) {
    SWDirectoryListing listing;
    if (!listing.read(area)) return;
    const std::string prefix = folderPrefix();
    const time_t now = time(nullptr);
    for (size_t i = 0; i < listing.size(); ++i) {
        const char* name = listing.name(i);
        struct stat st;
        if (!std::string_view(name).starts_with(prefix) || fstatat(area, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || now - st.st_mtime < kStaleSeconds)
            continue;
        SWSafePath::removeItemAt(area, name);
    }
}

// A fresh folder in the area, for this process alone.
std::optional<std::string> makePrivateFolder(int area) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint64_t random = 0;
        if (getrandom(&random, sizeof random, 0) != sizeof random) return std::nullopt;
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random));
        std::string name = folderPrefix() + suffix;
        if (mkdirat(area, name.c_str(), 0700) == 0) return name;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// Opens the three names afresh; false when one may not be taken.
bool openSources(int folder, uid_t owner, const std::string& name, SourceFiles& files) {
    for (size_t kind = 0; kind < kSourceKinds; ++kind) {
        if (!openSource(folder, owner, name + kSuffixes[kind], kind == kDatabaseFile, files[kind])) return false;
    }
    return true;
}

// Copies length bytes at offset from one file to the same offset of the
// other; false on an error (errno set), or when the source ends first.
bool copyRange(int from, int to, off_t offset, uint64_t length) {
    loff_t in = offset, out = offset;
    uint64_t left = length;
    while (left > 0) {
        ssize_t n = copy_file_range(from, &in, to, &out, static_cast<size_t>(std::min<uint64_t>(left, 1 << 30)), 0);
        if (n > 0) {
            left -= static_cast<uint64_t>(n);
            continue;
        }
        if (n == 0) {
            errno = ESTALE;
            return false;
        }
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        break;
    }
    std::vector<char> buffer(std::min<uint64_t>(left, kCopyBufferBytes));
    while (left > 0) {
        ssize_t n = pread(from, buffer.data(), static_cast<size_t>(std::min<uint64_t>(left, buffer.size())), in);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ESTALE;
            return false;
        }
        for (ssize_t written = 0; written < n;) {
            ssize_t w = pwrite(to, buffer.data() + written, static_cast<size_t>(n - written), out + written);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            written += w;
        }
        in += n;
        out += n;
        left -= static_cast<uint64_t>(n);
    }
    return true;
}

// Copies the first size bytes of one file into the other, data only: a
// hole stays a hole. The bytes of data copied; nullopt on an error (errno
// set).
std::optional<uint64_t> copyData(int from, int to, uint64_t size) {
    const auto end = static_cast<off_t>(size);
    uint64_t copied = 0;
    for (off_t at = 0; at < end;) {
        off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // nothing but a hole to the end
        if (data < 0) return std::nullopt;
        if (data >= end) break;
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0) return std::nullopt;
        hole = std::min(hole, end);
        if (!copyRange(from, to, data, static_cast<uint64_t>(hole - data))) return std::nullopt;
        copied += static_cast<uint64_t>(hole - data);
        at = hole;
    }
    if (ftruncate(to, end) != 0) return std::nullopt;
    return copied;
}

// Removes what an earlier attempt copied, so that its space counts as free.
bool removeCopies(int copyFolder, const std::string& name) {
    for (const char* suffix : kSuffixes) {
        if (unlinkat(copyFolder, (name + suffix).c_str(), 0) != 0 && errno != ENOENT) return false;
    }
    return true;
}

// Copies the database and the side file of its journal mode into the
// folder. The bytes of data copied; nullopt on an error (errno set).
std::optional<uint64_t> copyFiles(int copyFolder, const std::string& name, const SourceFiles& files, SourceKind side) {
    uint64_t data = 0;
    for (size_t kind = 0; kind < kSourceKinds; ++kind) {
        if (!files[kind].fd || (kind != kDatabaseFile && kind != side)) continue;
        const std::string fileName = name + kSuffixes[kind];
        SWFileDescriptor copy(
            openat(copyFolder, fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!copy) return std::nullopt;
        auto copied = copyData(files[kind].fd.get(), copy.get(), static_cast<uint64_t>(files[kind].st.st_size));
        if (!copied || ::close(copy.release()) != 0) return std::nullopt;
        data += *copied;
    }
    return data;
}

// Whether each name still holds what was opened: a file the same one,
// unchanged, and a missing name still missing.
bool unchangedByName(int folder, const std::string& name, const SourceFiles& files) {
    for (size_t kind = 0; kind < kSourceKinds; ++kind) {
        struct stat byName;
        bool present = fstatat(folder, (name + kSuffixes[kind]).c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0;
        if (!present && errno != ENOENT) return false;
        const SourceFile& file = files[kind];
        if (!file.fd) {
            if (present) return false;
            continue;
        }
        struct stat now;
        if (!present || fstat(file.fd.get(), &now) != 0 || !sameContent(now, file.st) || !sameContent(byName, file.st))
            return false;
    }
    return true;
}

}  // namespace

std::optional<SWDatabaseCopy> SWDatabaseCopy::make(const std::string& path, const std::string& privateArea,
                                                   const Limits& limits, Failure* failure) {
    auto fail = [failure](Failure why) {
        if (failure) *failure = why;
        return std::nullopt;
    };
    std::string name;
    SWFileDescriptor folder = SWSafePath::openParent(path, name);
    struct stat folderStat;
    if (!folder || name.empty() || name == "." || fstat(folder.get(), &folderStat) != 0 ||
        !S_ISDIR(folderStat.st_mode))
        return fail(Failure::Refused);

    SWFileDescriptor area = openPrivateArea(privateArea);
    if (!area) return fail(Failure::Refused);
    removeStaleCopies(area.get());
    auto folderName = makePrivateFolder(area.get());
    if (!folderName) return fail(Failure::Refused);
    SWDatabaseCopy copy(std::move(area), *folderName, privateArea + "/" + *folderName + "/" + name);
    SWFileDescriptor copyFolder = SWSafePath::openChildDirectory(copy.area_.get(), folderName->c_str());
    if (!copyFolder) return fail(Failure::Refused);

    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        if (attempt > 0 && !removeCopies(copyFolder.get(), name)) return fail(Failure::Refused);
        SourceFiles files;
        if (!openSources(folder.get(), folderStat.st_uid, name, files)) return fail(Failure::Refused);
        uint64_t total = 0;
        for (size_t kind = 0; kind < kSourceKinds; ++kind) {
            if (!files[kind].fd) continue;
            const auto size = static_cast<uint64_t>(files[kind].st.st_size);
            if (kind != kDatabaseFile && size > limits.maximumSideFileBytes) return fail(Failure::Refused);
            total += size;
        }
        if (total > limits.maximumBytes) return fail(Failure::Refused);

        // What the copy takes: the data of the database and of its side
        // file, and SQLite's index of a log.
        const SourceKind side = sideFileOf(files[kDatabaseFile].fd.get());
        uint64_t needed = dataOf(files[kDatabaseFile].st);
        if (files[side].fd) {
            needed += dataOf(files[side].st);
            if (side == kWriteAheadLog) needed += logIndexFor(static_cast<uint64_t>(files[side].st.st_size));
        }
        struct statvfs space;
        if (fstatvfs(copyFolder.get(), &space) != 0) return fail(Failure::Refused);
        const uint64_t available = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
        if (needed > available || available - needed < limits.freeSpaceReserve) return fail(Failure::NoSpace);

        if (limits.beforeCopying) limits.beforeCopying(attempt);
        auto data = copyFiles(copyFolder.get(), name, files, side);
        if (!data && errno == ENOSPC) return fail(Failure::NoSpace);
        // A file changed, replaced, gone or come meanwhile (a checkpoint, a
        // write under way): the copy may pair parts of different states. A
        // file that ended sooner than it did when opened has changed too.
        if (!data && errno != ESTALE) return fail(Failure::Refused);
        if (data && unchangedByName(folder.get(), name, files)) {
            copy.dataBytes_ = *data;
            return copy;
        }
    }
    return fail(Failure::Refused);
}

SWDatabaseCopy::SWDatabaseCopy(SWDatabaseCopy&& other) noexcept
    : area_(std::move(other.area_)),
      folderName_(std::move(other.folderName_)),
      path_(std::move(other.path_)),
      dataBytes_(other.dataBytes_) {
    other.folderName_.clear();
}

SWDatabaseCopy::~SWDatabaseCopy() {
    if (area_ && !folderName_.empty()) SWSafePath::removeItemAt(area_.get(), folderName_.c_str());
}
