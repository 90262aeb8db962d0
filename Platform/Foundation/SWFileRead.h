#pragma once
// The one way the system reads a file that someone other than root may have
// placed: the mobile user's property lists and caches, bundles' Info.plists,
// the container manager's metadata, icons, string tables, the messages
// database. The program runs as root, so such a file must neither stall it
// nor make it reserve whatever size the file claims:
//
// - the file is opened without blocking (a FIFO or a device in its place
//   cannot hold the open) and without a controlling terminal;
// - a final symbolic link is followed only when root owns both the link and
//   the folder that holds it (the system's own links); any other link is
//   not read through;
// - after opening, the file must be a regular file;
// - it is read only up to a limit that fits its kind: a larger file, or one
//   that grows past the limit while it is read, is not read at all.
//
// Whatever fails any of these is unreadable, as a missing or damaged file is.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Foundation/SWFileDescriptor.h"

enum class SWFileKind {
    PropertyList,  // preferences, the installation cache
    SmallPropertyList,  // lists whose honest size is small: the global
                        // preferences, containers' metadata, Info.plists
    StringsTable,  // localized string tables
    Image,         // icons and other pictures
    Text,          // short texts: resource lists, the kernel's process files
    Data,          // anything else read whole
};

// The most bytes a file of the kind is read with.
constexpr size_t SWFileReadLimit(SWFileKind kind) {
    constexpr size_t kMiB = size_t{1} << 20;
    switch (kind) {
        case SWFileKind::PropertyList: return 64 * kMiB;
        case SWFileKind::SmallPropertyList: return 4 * kMiB;
        case SWFileKind::StringsTable: return 4 * kMiB;
        case SWFileKind::Image: return 32 * kMiB;
        case SWFileKind::Text: return 1 * kMiB;
        case SWFileKind::Data: return 64 * kMiB;
    }
    return 1 * kMiB;
}

// The regular file at the path (or at name inside the folder open at dirFd),
// opened for reading as above; an invalid descriptor otherwise (errno tells
// why: ELOOP for an untrusted link, EINVAL for a file that is not regular).
SWFileDescriptor SWOpenRegularFile(const std::string& path);
SWFileDescriptor SWOpenRegularFileAt(int dirFd, const char* name);

// The whole content of such a file, within the kind's limit; nullopt when it
// cannot be opened as above or is larger than the limit.
std::optional<std::string> SWReadRegularFile(const std::string& path, SWFileKind kind);
// The same within a limit of the caller's (a kind's own constant).
std::optional<std::string> SWReadRegularFile(const std::string& path, size_t maxBytes);
std::optional<std::string> SWReadRegularFileAt(int dirFd, const char* name, SWFileKind kind);
// The same for a descriptor from SWOpenRegularFile, read from its start.
std::optional<std::string> SWReadOpenRegularFile(int fd, SWFileKind kind);
std::optional<std::string> SWReadOpenRegularFile(int fd, size_t maxBytes);

// The start of such a file, for a viewer that shows what it can of a file
// of any size: at most maxBytes from its start, and whether more followed.
struct SWFilePrefix {
    std::string bytes;
    uint64_t fileSize = 0;  // as the file reported it when opened
    bool cut = false;       // the file went on past maxBytes
};
// Which files a reader takes: any, or only this process's own with no other
// name. A file that root writes for itself in a folder of another user (a
// log) is read back so: a second name that user made there for a file only
// root may read, or a file of theirs put in its place, is none of root's.
enum class SWFileOwnership { Any, OwnSoleName };
// Whether the file is a regular file with no other name, owned by owner:
// what a file that user keeps in a folder others can write must be before
// it is taken as theirs (a second name may be one made for a file only root
// may read, and a file of anyone else's put in its place is none of theirs).
bool SWIsSoleRegularFileOf(const struct stat& st, uid_t owner);
// The same for this process's own files.
bool SWIsOwnSoleName(const struct stat& st);
// Whether the item (of any type) is owned by this process's user and
// writable by nobody else: what a file or folder root keeps for itself must
// be before what it holds is believed (anyone who may write it may have
// written anything).
bool SWIsOwnUnshared(const struct stat& st);

// Opened as above, but with the folders on the way reached through no link
// except root's (SWSafePath), so that a link planted in place of a folder
// the mobile user owns leads nowhere. nullopt when it cannot be opened so,
// or is not of the ownership asked for.
std::optional<SWFilePrefix> SWReadRegularFilePrefix(const std::string& path, size_t maxBytes,
                                                    SWFileOwnership ownership = SWFileOwnership::Any);
