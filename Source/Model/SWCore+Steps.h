#pragma once
// The cleanup steps of the cleaning core (the category SWCore(Steps)): the
// places on the device where leftovers collect, handed to the core's
// deletion primitives and folder helpers, which count, back up or delete
// them as the run's mode says. The core's step table and its two
// per-application tables are built from the tables here.
//
// Every body runs only inside a run of the core, on the run's thread, and
// may change the process's current directory (relative paths are always
// preceded by a successful changeDir). Each step writes its section title to
// the console and the log; the primitives log every path they count.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Model/SWCore.h"

class SWApp;
class SWCleanupSettings;
class SWCustomFile;

// The section titles of the steps, in step order.
inline constexpr const char* kSWAttachmentsTitle = "Message attachments";
inline constexpr const char* kSWSafariTitle = "Safari cache, cookies and history";
inline constexpr const char* kSWApplicationsTitle = "Applications";
inline constexpr const char* kSWUpdatesTitle = "OTA software updates";
inline constexpr const char* kSWBatteryDataTitle = "Battery usage data";
inline constexpr const char* kSWDependenciesTitle = "Unused dependencies";
inline constexpr const char* kSWLogFilesTitle = "Log files";
inline constexpr const char* kSWCacheFilesTitle = "Cache files";
inline constexpr const char* kSWTempFilesTitle = "Temporary files";
inline constexpr const char* kSWFileTypesTitle = "Filetypes";
inline constexpr const char* kSWCustomFilesTitle = "Custom files and folders";

// What the attachments step writes when the messages database cannot be read.
inline constexpr const char* kSWMessagesDatabaseErrorMessage =
    "An error occurred while reading the sms database. Skipping step...";
inline constexpr const char* kSWMessagesDatabasePath = "/var/mobile/Library/SMS/sms.db";

// The folder in the caches named after the static-content host of the ad
// service, where its web views keep what they load.
inline constexpr const char* kSWAdStaticContentHost = "pagead2.googlesyndication.com";

// What reading the messages database may cost. The mobile user writes the
// schema as well as the rows: a column's default is handed out for every row
// stored before the column was added, a table's structure may make a scan
// walk the same pages again and again, and the schema itself may make
// SQLite's work or memory grow faster than the file. So the database is read
// by a process of its own, as its owner, bounded as a whole; root reads only
// its answer. Limits that follow the files' size go by their data (holes left
// out).
struct SWMessagesDatabaseLimits {
    // The database, its write-ahead log and its rollback journal together,
    // by their sizes (holes included); and each side file.
    uint64_t maximumBytes = uint64_t{2} << 30;
    uint64_t maximumSideFileBytes = uint64_t{512} << 20;
    // The longest value SQLite may hand out: a file name is a path.
    uint64_t valueBytes = 4096;
    // What the references kept may take (their texts and the strings that
    // hold them): this, and as much again as the files' data.
    uint64_t keptBytes = uint64_t{1} << 20;
    // The steps of SQLite's machine for the whole read: this, and so many
    // for every byte of the files' data.
    uint64_t steps = uint64_t{1} << 24;
    uint64_t stepsPerByte = 4;
    // The reading process's memory beyond what it has once started: this,
    // and one byte for every dataBytesPerMemoryByte of data, at most
    // maximumMemoryBytes.
    uint64_t memoryBytes = uint64_t{64} << 20;
    uint64_t dataBytesPerMemoryByte = 4;
    uint64_t maximumMemoryBytes = uint64_t{512} << 20;
    // Its processor time in seconds: this, and one for every
    // dataBytesPerSecond of data, at most maximumSeconds. Root ends it once
    // twice that much time and wallSlackSeconds have passed.
    uint64_t seconds = 10;
    uint64_t dataBytesPerSecond = uint64_t{16} << 20;
    uint64_t maximumSeconds = 120;
    uint64_t wallSlackSeconds = 10;
};

enum class SWMessagesDatabaseFailure {
    // Refused, broken or beyond a limit (kSWMessagesDatabaseErrorMessage).
    Unreadable,
    // The run was asked to stop meanwhile.
    Stopped,
};

struct SWMessagesDatabaseRead {
    // The references, when there is no failure.
    std::vector<std::string> folders;
    std::optional<SWMessagesDatabaseFailure> failure;
};

// The referenced folders, each protecting one entry whose path ends with it
// (whole components). References and entries are compared as normalised
// paths (SWCoreSteps::normalisedAttachmentPath), so that equivalent
// spellings of one folder protect it alike. The references are indexed by
// their text; an entry's endings are hashed from the end, one component more
// at a time, so a look-up costs in proportion to the entry's path, however
// many references of whatever lengths there are.
class SWAttachmentReferences {
public:
    explicit SWAttachmentReferences(const std::vector<std::string>& references);

    // Whether a reference protects the (normalised) path; that reference is
    // used up when take is set. The shortest ending that matches decides.
    bool matches(std::string_view path, bool take);

    // The bytes the look-ups have hashed or compared so far.
    uint64_t bytesLookedAt() const { return bytesLookedAt_; }

private:
    struct Reference {
        std::string text;
        size_t count = 0;
    };
    uint64_t hashStep(uint64_t hash, uint64_t power, unsigned char c) const;

    uint64_t base_ = 0;
    std::vector<Reference> references_;
    std::unordered_multimap<uint64_t, size_t> byHash_;
    uint64_t bytesLookedAt_ = 0;
};

namespace SWCoreSteps {

// The tables, keyed by cleanup step key and by bundle identifier.
std::map<std::string, SWCore::CleanupBlock> makeCleanupBlocks(SWCore& core);
std::map<std::string, SWCore::AppBlock> makeAppContainerBlocks(SWCore& core);
std::map<std::string, SWCore::AppBlock> makeAppCustomBlocks(SWCore& core);

// ---- the step bodies ------------------------------------------------------------------
// mode: the attachments mode; only 2 (all attachments) differs from the rest.
void cleanMessages(SWCore& core, uint64_t mode);
void cleanSafari(SWCore& core);
void cleanApplications(SWCore& core);
void cleanUpdates(SWCore& core);
void cleanBatteryData(SWCore& core);
void cleanDependencies(SWCore& core);
void cleanLogFiles(SWCore& core);
void cleanCacheFiles(SWCore& core);
void cleanTempFiles(SWCore& core);
void cleanFileTypes(SWCore& core, const SWCleanupSettings& settings);
void cleanCustomFiles(SWCore& core, const std::vector<SWCustomFile>& entries);

// One custom cleanup entry. An entry whose path is not absolute, holds a
// ".." component or is "/" itself is skipped with a line in the log.
void cleanCustomFile(SWCore& core, const SWCustomFile& entry);

// The group and extension containers of one step, by device and inode:
// those already cleaned (one that several applications share is cleaned
// once), and those of the applications left out of cleaning, each with the
// first such application's identifier (no other application's cleaning
// enters them).
// Also the containers the container manager finds disputed (their
// metadata moved, or two of them naming one identifier), which no
// application's cleaning enters.
struct SharedContainers {
    std::set<std::pair<dev_t, ino_t>> cleaned;
    std::map<std::pair<dev_t, ino_t>, std::string> kept;
    std::set<std::pair<dev_t, ino_t>> disputed;
};
// The step's start: kept filled from the catalogue's exclusions, disputed
// from the container manager.
SharedContainers sharedContainersOfStep(SWCore& core);

// One application: its data, group and extension containers and its own
// places elsewhere. A container that is not absolute, holds ".." or is "/"
// is never entered; a disputed container, and a group or extension
// container that an application left out of cleaning shares, are not
// cleaned, with a line in the log.
void cleanApp(SWCore& core, const SWApp& app, SharedContainers& containers);
// Inside a container (the current directory).
void cleanGenericDataContainer(SWCore& core);

// The per-application bodies.
void cleanChromeContainer(SWCore& core);
void cleanFacebookContainer(SWCore& core);
void cleanFacebookMessengerContainer(SWCore& core);
void cleanGoogleContainer(SWCore& core);
void cleanGoogleMapsContainer(SWCore& core);
void cleanInstagramContainer(SWCore& core);
void cleanSafariContainer(SWCore& core);
void cleanSpotifyContainer(SWCore& core);
void cleanTwitterContainer(SWCore& core);
void cleanCydiaCustom(SWCore& core);
void cleanFilzaCustom(SWCore& core);
void cleanIFileCustom(SWCore& core);
void cleanSafariCustom(SWCore& core);

// ---- the readers of outside data (SWCore+MessagesDatabase.cpp, SWCore+PackageTool.cpp)

// The attachment folders that messages still refer to, normalised as below:
// relative to the mobile user's home (or absolute when the database names
// another place); an empty text for a file name without a folder. A failure
// when the database cannot be read whole within the limits, and nothing is
// to be deleted on its word. The database is read only when it and the
// files beside it are its folder's owner's, one name each, and that owner is
// not root; a process started afresh reads it as that owner
// (SWCore+MessagesDatabase.cpp), so SQLite opens and creates nothing there
// with root's rights. stop, when given, is asked while it reads (the run's
// stop request): the process is then ended at once.
SWMessagesDatabaseRead attachmentPathsFromSMSDatabase(const std::function<bool()>& stop = {});
// The same from the database at path.
SWMessagesDatabaseRead attachmentPathsFromSMSDatabase(const std::string& path,
                                                      const SWMessagesDatabaseLimits& limits = {},
                                                      const std::function<bool()>& stop = {});

// The packages that the package tool's listing ("dpkg -l") shows as removed
// with their configuration files left ("rc"), to be purged.
std::vector<std::string> removedPackagesInListing(const std::string& listing);

// A path as the attachments step compares it: empty and "." components
// dropped, ".." taking back the component before it (never above "/"; a
// relative path that climbs above its start gives nullopt), and the mobile
// user's home ("~", "/var/mobile", "/private/var/mobile", "/User") as one
// place: a path inside it comes back relative to it, any other absolute
// path absolute.
std::optional<std::string> normalisedAttachmentPath(std::string_view path);

}  // namespace SWCoreSteps
