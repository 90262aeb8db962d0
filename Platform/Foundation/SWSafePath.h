#pragma once
// How the cleaning core turns a path it is handed into something it can act
// on without being led elsewhere by a symbolic link.
//
// The core runs as root over folders that the mobile user and every package
// can write to. A link planted anywhere on a path ("Caches" replaced by a
// link to "/System/Library") must not turn a cleanup of the user's caches
// into a removal of system files. So the core never hands a whole path to the
// kernel: it opens the path one component at a time, relative to the folder
// opened before, and follows a symbolic link on the way only when root owns
// it and the folder that holds it (the system's own links such as "/var" ->
// "private/var" or "/tmp"). Any other link ends the resolution: one made by
// another user, and one of root's in another user's folder, which that user
// may have hard-linked there. The item a primitive
// acts on (the last component) is never followed at all; the caller gets the
// descriptor of the folder that holds it and its name, and then uses the
// *at() calls (fstatat, unlinkat, renameat, openat with O_NOFOLLOW).

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Foundation/SWFileDescriptor.h"

// Whether a link in place of a path's last component may stand for it.
enum class SWFinalLink {
    Never,      // the item itself: a link there is not the folder asked for
    RootOwned,  // a link root owns is followed, as on the way there
};

// What a file written in place of another gets.
struct SWFileReplacement {
    mode_t mode = 0644;
    std::optional<uid_t> owner;  // the writer's when empty
    std::optional<gid_t> group;
    std::optional<struct timespec> modificationDate;  // now when empty
};

// An item that root keeps where it stands when a removal meets it, and
// why: see SWSafePath::isOthersItemInUsersFolder; item is nullptr for a
// folder that another took the place of before it was opened (see
// openDecidedChildDirectory), which stays with that other.
using SWKeptItemHandler = std::function<void(std::string_view path, const struct stat& folder, const struct stat* item)>;

class SWSafePath {
public:
    // Whether the item (attributes item), in a folder with attributes folder,
    // is one that root never destroys: in a folder of a user other than
    // root, an item of another owner (root's, or a system account's), with
    // all it holds. That user may rename anything in its folder in place, a
    // folder or file of root's too, to a name that root cleans, and could
    // not itself empty a folder of root's; what root owns in its own folders
    // is not concerned.
    static bool isOthersItemInUsersFolder(const struct stat& folder, const struct stat& item);
    // Whether the folder open at fd (O_PATH will do) is such an item, or
    // lies inside one: another owner's folder in a user's folder, or a
    // folder of root's in a tree of root's folders that a user's folder
    // holds. What lies there is not for root to destroy. A user's folder
    // in root's folder is where the system put it (the user cannot write
    // there), so the folders above it are not looked at: the system's own
    // layout ("/var/mobile" holding root's "Containers", root's folders
    // holding the containers) stays usable. The real folders are looked at
    // ("..", upwards), whatever path reached them.
    static bool isReachedThroughOthersItem(int fd);

    // The folder that holds the path's last component, opened with O_PATH,
    // and that component in name. Fails (an invalid descriptor) when the path
    // names no item of its own: "", "/", or a path ending in "..".
    static SWFileDescriptor openParent(const std::string& path, std::string& name);

    // The folder at the path, opened for listing. The last component is
    // opened with O_NOFOLLOW: a link in its place, whoever owns it, is not a
    // folder to walk.
    static SWFileDescriptor openDirectory(const std::string& path);

    // The folder at the path, where root's links are followed at the end as
    // well (O_PATH; for changing the current directory into "/tmp" and the
    // like).
    static SWFileDescriptor openDirectoryTrustingRootLinks(const std::string& path);

    // Where the item open at fd lies, as this process's root names it (inside
    // a device, the device's own path); nullopt when the kernel cannot say.
    static std::optional<std::string> pathOfDescriptor(int fd);

    // A folder entry opened for listing, never through a link.
    static SWFileDescriptor openChildDirectory(int dirFd, const char* name);

    // A folder entry that a caller decided on, opened for listing (never
    // through a link) as the very folder it decided on. The user who owns
    // dirFd can exchange two of its names at any moment (renameat2 with
    // RENAME_EXCHANGE), a folder of root's included: a folder judged as
    // that user's may be root's by the time it is opened. So with decided
    // (the entry's attributes the decision read), only a folder of that
    // device and inode is handed back; another is closed again and
    // replaced is set. attributes are the opened folder's, read from the
    // descriptor: what its entries are judged against. Without decided (the
    // decision read none: a folder whose owner no rule looks at), whatever
    // folder stands at name is opened.
    struct CheckedFolder {
        SWFileDescriptor fd;
        struct stat attributes {};
        bool replaced = false;
    };
    static CheckedFolder openDecidedChildDirectory(int dirFd, const char* name, const struct stat* decided);
    // For tests: runs between every decision and the open of
    // openDecidedChildDirectory that follows it (on any thread the walks
    // use), so that a test can exchange the folder decided on for another
    // at that moment. Set it while no walk runs; nullptr removes it.
    using BeforeOpeningDecidedFolder = std::function<void(int dirFd, const char* name)>;
    static void setBeforeOpeningDecidedFolderForTesting(BeforeOpeningDecidedFolder hook);

    // The folder at a relative path below the folder open at dirFd, reached
    // through no symbolic link at all, not even at the end, and never above
    // dirFd (O_PATH). Fails with errno set: ENOENT where nothing stands,
    // another error (ELOOP, ENOTDIR) where a link or something else does.
    static SWFileDescriptor openDirectoryBeneath(int dirFd, const char* relativePath);

    // Makes the folder at the path and any folder missing above it, each one
    // inside a folder reached through no link but root's. A root's link at
    // the end counts as the folder.
    static bool createDirectories(const std::string& path);

    // The folder at the path, made first when it is missing (with missing
    // folders above it). Whatever else stands in its place (a file, a FIFO,
    // a link that may not be followed) is removed and a new folder made; a
    // real folder is never removed, and one that cannot be opened answers an
    // invalid descriptor. Opened for listing with Never, with O_PATH with
    // RootOwned.
    static SWFileDescriptor openOrReplaceDirectory(const std::string& path, SWFinalLink finalLink);

    // Removes whatever is at name in the folder open at dirFd, a whole tree
    // included, never following a link (a link is removed as a link).
    // Answers whether the item existed and is gone.
    static bool removeItemAt(int dirFd, const char* name);
    // The same, carrying on past what cannot be removed: 0 when the item is
    // gone, else the first failure's errno (ENOENT when there was nothing).
    static int removeItemAtReportingError(int dirFd, const char* name);
    // removeItemAt for the cleaning runs: an item that
    // isOthersItemInUsersFolder keeps, the item itself or one inside it,
    // stays with all it holds (and so do the folders that hold it); kept,
    // when given, hears of each (its path relative to dirFd).
    static bool removeItemAtKeepingOthers(int dirFd, const char* name, const SWKeptItemHandler& kept);
    // The same for the item at the path, its folder reached through no link
    // but root's: a link of another user's on the way removes nothing.
    static bool removeItem(const std::string& path);
    // removeItemAtKeepingOthers, only while the item at name is the one
    // with that device and inode: one swapped in for it meanwhile is left
    // (a folder is emptied through the descriptor opened and checked).
    static bool removeItemAtIfSame(int dirFd, const char* name, dev_t device, ino_t inode,
                                   const SWKeptItemHandler& kept);
    // Gives the item at the path the owner and group and, unless it is a
    // symbolic link, the permission bits. The folders on the way are reached
    // through no link but root's; the item itself is never followed: a link
    // gets the owner itself and keeps its own (meaningless) permissions, and
    // what it points to is left alone. The item is opened once (O_PATH) and
    // both changes act on what was opened, so nothing swapped in meanwhile
    // is changed instead. False when either change failed.
    static bool setOwnerAndPermissions(const std::string& path, uid_t owner, gid_t group, mode_t permissions);

    // Writes all the bytes to the descriptor, resuming after interruptions
    // and short writes.
    static bool writeAll(int fd, std::string_view bytes);

    // Writes the bytes to a temporary file in the folder and renames it over
    // name, so readers see the old or the new file, never a part, and a link
    // at name is replaced rather than written through. The temporary file
    // is removed when anything fails.
    static bool replaceFileAtomically(int folderFd, const std::string& name, std::string_view bytes,
                                      const SWFileReplacement& attributes);
    // The same with the content written by write (to the descriptor it is
    // given; false when that failed), for content too large to hold.
    static bool replaceFileAtomically(int folderFd, const std::string& name, const std::function<bool(int fd)>& write,
                                      const SWFileReplacement& attributes);
};
