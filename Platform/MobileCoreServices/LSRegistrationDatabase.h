#pragma once
// The registry's database: what the registry learnt of each application when
// it was registered (at installation), so that listing the installed
// applications reads one file and the folders' listings instead of every
// bundle's Info.plist, entitlements and extensions.
//
// The database is root's ("/private/var/db/lsd", written by whoever installs
// applications as root). It is used only when the file and every folder on
// its way are root's and writable by root alone, and it is read within the
// property-list limit; anything else (missing, someone else's, damaged) and
// the registry reads the bundles themselves, as it does for a bundle it
// never registered.
//
// A record stands for its application only while the folders it was read
// from are the same ones, unchanged: the bundle container (user
// applications), the bundle and its "PlugIns" folder, each known by its inode
// and modification time. A bundle unchanged has no entry it did not have
// when registered, so one registered without "PlugIns" is not looked at for
// it. An application installed, replaced or moved since
// (a bundle swapped for a link, a file renamed into the bundle, an extension
// added) is read from its bundle again. So is a record whose folders changed
// no earlier than the database was written: a change in the same tick of the
// file system's clock would leave the modification time as it was.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <string>
#include <vector>

#include "Foundation/PropertyList.h"

inline constexpr const char* kLSRegistrationDatabasePath = "/private/var/db/lsd/registrations.plist";

// A folder as it was when read.
struct LSFolderStamp {
    uint64_t inode = 0;
    int64_t modified = 0;  // nanoseconds since 1970

    // The real folder (never a link) name inside the folder open at dirFd.
    static std::optional<LSFolderStamp> ofFolder(int dirFd, const char* name);
    // The same, following a final link.
    static std::optional<LSFolderStamp> ofFolderFollowingLink(int dirFd, const char* name);

    bool operator==(const LSFolderStamp&) const = default;
};

// A stamp no folder has (no file has inode 0).
inline constexpr LSFolderStamp kLSNoFolderStamp{0, 0};

// A bundle's values from its Info.plist.
struct LSBundleRecord {
    std::string identifier;                    // CFBundleIdentifier, never empty
    std::optional<std::string> executable;     // CFBundleExecutable
    std::optional<std::string> localizedName;  // CFBundleDisplayName, else CFBundleName
    // The URL schemes the bundle declares (CFBundleURLTypes'
    // CFBundleURLSchemes), in lower case, each once, in the order declared;
    // names that are no scheme are left out.
    std::vector<std::string> urlSchemes;

    // The bundle open at bundleFd; nullopt when it has no Info.plist naming
    // a bundle identifier.
    static std::optional<LSBundleRecord> read(int bundleFd);
    // The scheme in lower case; empty when the text is no URL scheme.
    static std::string normalizedURLScheme(std::string_view scheme);
};

// An extension: "PlugIns/<name>" in its application's bundle.
struct LSPlugInRecord {
    std::string name;
    LSBundleRecord bundle;
};

// One installed application.
struct LSApplicationRecord {
    std::optional<LSFolderStamp> container;  // the bundle container (user applications)
    std::string bundleName;                  // "<name>.app", inside the container for user applications
    LSFolderStamp bundle;
    // nullopt: the bundle has no "PlugIns" entry at all. One that is no
    // folder (a link to nothing, a file) is stamped kLSNoFolderStamp, which
    // no folder matches, so such a record never stands.
    std::optional<LSFolderStamp> plugInsFolder;
    LSBundleRecord info;
    std::vector<std::string> applicationGroups;  // from the entitlements, in their order
    std::vector<std::string> systemGroups;
    std::vector<LSPlugInRecord> plugIns;  // ordered by name

    // Reads the application at name inside the folder open at folderFd: the
    // bundle itself, or (inContainer) the bundle container holding it as its
    // first "*.app" folder. nullopt when it is no application the registry
    // lists.
    static std::optional<LSApplicationRecord> read(int folderFd, const std::string& name, bool inContainer);
    // Info.plist, entitlements and extensions of the bundle open at bundleFd
    // (no stamps).
    static std::optional<LSApplicationRecord> readBundle(int bundleFd);

    // Whether the folders at name inside folderFd are still those the record
    // was read from, changed before the time given.
    bool isCurrent(int folderFd, const std::string& name, int64_t changedBefore) const;
};

class LSRegistrationDatabase {
public:
    // Registered applications: folder (as the registry lists it) -> entry
    // name -> record.
    std::map<std::string, std::map<std::string, LSApplicationRecord>> applications;
    // When the file was written (its modification time, nanoseconds).
    int64_t written = 0;

    // The database at kLSRegistrationDatabasePath when it is root's as said
    // above, or nullptr. Parsed once per version of the file in a process.
    static std::shared_ptr<const LSRegistrationDatabase> registered();

    // The record of the application at name in folder when it is still
    // current (folderFd is the folder opened), or nullptr.
    const LSApplicationRecord* currentRecord(const std::string& folder, int folderFd, const std::string& name) const;

    // The file's form. Records of the wrong shape are left out.
    static std::optional<LSRegistrationDatabase> fromPropertyList(const PlistValue& value);
    PlistValue propertyList() const;
};
