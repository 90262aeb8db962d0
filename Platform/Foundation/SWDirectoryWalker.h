#pragma once
// The cleaning core's walk over a folder tree: depth first, every folder
// opened relative to its parent's descriptor with O_NOFOLLOW and listed by
// descriptor, so a link swapped in for a folder while the walk runs is never
// entered, and a folder moved away meanwhile takes the walk no further than
// its own contents.
//
// Each folder is read whole before any of its entries is handed out, so
// visitors may remove or rename entries as they go (a test run creates
// "name.SweeporaBackup" next to "name") without the listing seeing the
// change. Nothing is stat'ed unless a visitor asks or the file system leaves
// the entry's type unknown: a removal walk costs what "rm -rf" costs. A deep
// tree keeps a few descriptors per power of 32 of its depth open and climbs
// back by reopening folders by name from an open ancestor, never through
// "..": time linear in the depth.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The entries of one folder, without "." and "..".
class SWDirectoryListing {
public:
    struct Item {
        uint32_t nameOffset;
        unsigned char type;  // DT_* of the directory entry; DT_UNKNOWN when the file system does not say
        ino_t inode;
    };

    // Reads the folder open at fd from its start. Large folders come back in
    // inode order, which makes removals on ext4-like file systems far cheaper.
    bool read(int fd);

    // Hands every entry of the folder open at fd, from its start, to visit as
    // the kernel gives them, one batch at a time, keeping none of them: for a
    // folder of any size whose reader keeps what it chooses. The name is
    // valid during the call only. False when the folder cannot be read (the
    // entries handed out until then stand).
    using Visitor = std::function<void(const char* name, unsigned char type, ino_t inode)>;
    static bool forEachEntry(int fd, const Visitor& visit);

    size_t size() const { return items_.size(); }
    const char* name(size_t index) const { return names_.data() + items_[index].nameOffset; }
    unsigned char type(size_t index) const { return items_[index].type; }

private:
    std::vector<char> names_;
    std::vector<Item> items_;
};

// One entry met by the walk.
class SWDirectoryEntry {
public:
    SWDirectoryEntry(int dirFd, const char* name, unsigned char type, std::string_view path, size_t depth)
        : dirFd_(dirFd), name_(name), type_(type), path_(path), depth_(depth) {}

    int dirFd() const { return dirFd_; }    // the folder holding the entry
    const char* name() const { return name_; }
    std::string_view path() const { return path_; }  // the root's text joined with the relative path
    size_t depth() const { return depth_; }           // 1 for direct entries of the root

    // The entry's own attributes (a link is not followed), read once;
    // nullptr when they cannot be read (the entry has gone).
    const struct stat* attributes();
    // The attributes when attributes() has read them, without reading:
    // what a decision about the entry was made on, if anything.
    const struct stat* attributesIfRead() const { return statDone_ && statOk_ ? &st_ : nullptr; }
    // The entry's type as S_IF* bits; 0 when unknown and unreadable.
    mode_t fileType();
    bool isDirectory() { return fileType() == S_IFDIR; }
    bool isRegularFile() { return fileType() == S_IFREG; }
    // The attributes of the folder that holds the entry: what a walk read
    // when it opened the folder, else read once here; nullptr when they
    // cannot be read.
    const struct stat* folderAttributes();
    void setFolderAttributes(const struct stat* folder) { folder_ = folder; }

private:
    int dirFd_;
    const char* name_;
    unsigned char type_;
    std::string_view path_;
    size_t depth_;
    bool statDone_ = false;
    bool statOk_ = false;
    struct stat st_ {};
    const struct stat* folder_ = nullptr;
    bool folderStatDone_ = false;
    struct stat folderSt_ {};
};

class SWDirectoryVisitor {
public:
    virtual ~SWDirectoryVisitor() = default;
    // Every entry, parents before their contents. Answer true to walk into
    // the entry when it is a folder.
    virtual bool enter(SWDirectoryEntry& entry) = 0;
    // A folder that enter() asked to walk, after its contents; once for
    // every such folder. listed is false when it could not be opened or
    // read, or was not walked whole because it (or its parent) was moved or
    // replaced while the walk was deeper. The entry's dirFd is its
    // parent's, ready for unlinkat(..., AT_REMOVEDIR); -1 when the parent
    // itself is out of reach.
    virtual void leave(SWDirectoryEntry& entry, bool listed) {}
    // A folder that enter() asked to walk, decided on by its attributes,
    // that another folder took the place of before it could be opened (see
    // SWSafePath::openDecidedChildDirectory): neither is walked, and
    // leave(entry, false) follows.
    virtual void replaced(SWDirectoryEntry& entry) {}
};

// A folder is entered only as the folder enter() decided on: when enter()
// read the entry's attributes, the folder opened must have their device and
// inode, and its entries are then judged against the attributes of that
// descriptor (SWDirectoryEntry::folderAttributes), never against a name
// looked at again.
//
// Walks everything below the folder open at rootFd (not closed; it must be
// opened for reading). rootPath is the text that stands for the root in the
// entries' paths.
void SWWalkDirectory(int rootFd, std::string_view rootPath, SWDirectoryVisitor& visitor);

// Joins a name to a path the way the platform's path joining does.
void SWAppendPathComponent(std::string& path, std::string_view name);
