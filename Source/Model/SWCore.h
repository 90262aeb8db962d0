#pragma once
// SWCore: the cleaning engine. One object for the whole process; every
// cleaning operation (a run of the enabled cleanup steps, one step, an asset
// removal, restoring or removing test-run backups) is one run of it.
//
// A run works synchronously on the calling thread (its walks have a few
// threads of their own do the work, and commit what they find on the
// calling thread: SWCore+Walk.cpp) and publishes its progress only through
// the counters and the running flag, which the touch interface
// reads from the main thread every half second (hence atomics), and through
// the log file.
//
// Every path a run touches goes through the four deletion primitives, which
// alone decide from `analyze` and `backup` whether the run counts (analysis),
// renames each item to "<path>.SweeporaBackup" (test run) or deletes. They act
// on items, never through symbolic links: see SWSafePath.h and
// SWDirectoryWalker.h. An item is counted and logged in the test and deletion
// modes only once its move or removal has succeeded, so the log and the
// counters never report a file that is still where it was.

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/SWSafePath.h"
#include "Model/SWNamePatterns.h"

class SWAppList;
class SWBackupRecord;
class SWCleanupSettings;
class SWRemovalSettings;
class SWLanguagesSettings;
class SWAssetsSettings;
class SWDirectoryEntry;

class SWCore {
public:
    using Paths = std::vector<std::string>;
    // A cleanup step: receives the run's cleanup settings.
    using CleanupBlock = std::function<void(SWCleanupSettings&)>;
    // A per-application cleaner: works on the current directory or on fixed paths.
    using AppBlock = std::function<void()>;

    explicit SWCore(std::shared_ptr<SWAppList> appList);
    virtual ~SWCore();
    SWCore(const SWCore&) = delete;
    SWCore& operator=(const SWCore&) = delete;

    // Counters of the current or last run.
    uint64_t fileCount() const { return fileCount_.load(std::memory_order_relaxed); }
    void setFileCount(uint64_t count) { fileCount_.store(count, std::memory_order_relaxed); }
    uint64_t freedSpace() const { return freedSpace_.load(std::memory_order_relaxed); }
    // No run reports freed space without having counted a file: a non-zero
    // value is stored as 0 while fileCount is 0.
    void setFreedSpace(uint64_t bytes);
    uint64_t stepCount() const { return stepCount_.load(std::memory_order_relaxed); }
    void setStepCount(uint64_t count) { stepCount_.store(count, std::memory_order_relaxed); }
    bool isRunning() const { return running_.load(std::memory_order_acquire); }
    void setIsRunning(bool running) { running_.store(running, std::memory_order_release); }

    // Mode flags; a change takes effect with the next primitive call.
    bool analyze() const { return analyze_.load(std::memory_order_relaxed); }
    void setAnalyze(bool analyze) { analyze_.store(analyze, std::memory_order_relaxed); }
    bool backup() const { return backup_.load(std::memory_order_relaxed); }
    void setBackup(bool backup) { backup_.store(backup, std::memory_order_relaxed); }
    // YES only in the deletion mode (neither flag set).
    bool shouldRemoveFiles() const { return !analyze() && !backup(); }

    const std::shared_ptr<SWAppList>& appList() const { return appList_; }
    void setAppList(std::shared_ptr<SWAppList> appList) { appList_ = std::move(appList); }

    // The step table and the per-application tables, built on first access.
    const std::map<std::string, CleanupBlock>& cleanupBlocks();
    const std::map<std::string, AppBlock>& appContainerBlocks();
    const std::map<std::string, AppBlock>& appCustomBlocks();

    std::string humanReadableFreedSpace() const;

    // Threads that walk a folder tree together (see SWCore+Walk.cpp): the
    // processors this process may run on, at most 8. A limit (for
    // benchmarks and tests; 0 lifts it) can only lower that figure; one
    // thread walks the way the core always did, on the calling thread.
    static void setWalkThreadLimit(unsigned threads);
    static unsigned walkThreads();

    // What the core's sources share about walks; defined in
    // SWCore+Internal.h, which nothing else includes.
    class Output;
    class DirectOutput;
    class WalkVisitor;
    // Whether standard output is a terminal; tested once per process.
    static bool isRunningFromTerminal();

    // The longest path the log writes whole. A longer one is written as
    // "…/NAME" below the folder that the log's last "… = FOLDER" line names;
    // that line is written when the folder changes, relative to the one
    // before ("…/../NAME") where that is shorter, and the first one of each
    // primitive or helper call whole. A deep chain of folders so costs the
    // log a few bytes a level, not its whole path at every level.
    static constexpr size_t kLogWholePathBytes = 1024;

    // ---- runs (SWCore.cpp; test-run backups in SWCore+Backups.cpp) -----------
    // The run frame: title nullopt means "Processed files" while analysing
    // and "Deleted files" otherwise; settings may be null.
    void run(const std::function<void()>& block, const std::optional<std::string>& title,
             SWRemovalSettings* settings, bool logFreedSpace);
    void run(const std::function<void()>& block, const std::optional<std::string>& title, bool logFreedSpace);
    void run(const std::function<void()>& block, SWRemovalSettings* settings);
    void resetStateWithSettings(SWRemovalSettings* settings);

    void cleanWithSettings(SWCleanupSettings& settings);
    // A key without a step does nothing at all: no run, no log, no counter.
    void cleanStep(const std::string& key, SWCleanupSettings& settings);

    // Restoring and removing act only on backups that root's record of
    // test-run moves holds (SWBackupRecord.h); any other name with the
    // suffix is left as it is and named in the log.
    void restoreBackupFiles();
    void removeBackupFiles();

    // Asks the current run to stop at its next item or step: nothing more is
    // taken, the run ends as usual, and its log's summary ends with the note
    // (why it stopped). Any thread; a run that starts forgets an earlier
    // request.
    void requestStop(std::string note);
    bool stopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
    // For a step's own long work (its read of the messages database), which
    // calls it as it goes and gives up when it answers true: whether a stop
    // was asked for, the run then marked as stopped. Any thread.
    std::function<bool()> stopCheckpoint();
    // Whether the current or last run left something out at a request.
    bool wasStopped() const { return stopped_.load(std::memory_order_acquire); }
    // What the current or last run could not do, as its summary says it
    // (the run's thread; empty when it did all it was asked).
    const std::vector<std::string>& summaryNotes() const { return summaryNotes_; }
    // The notes a summary may hold: restore and removal stopped before they
    // acted, and a search for backups that gave no answer.
    static constexpr std::string_view kBackupRecordUnreadableNote =
        "The record of test-run backups could not be read: no backup was restored or removed, and the record was "
        "left as it is.";
    static constexpr std::string_view kBackupSearchFailedNote =
        "The search for backup files did not complete: backups it did not find were neither restored nor removed.";

    // ---- asset removals (SWCore+AssetRemoval.cpp), each one run -------------
    void removeLanguagesWithSettings(SWLanguagesSettings& settings);
    void removeKeyboardsWithSettings(SWLanguagesSettings& settings);
    void removeVoiceControlLanguagesWithSettings(SWLanguagesSettings& settings);
    // scale 1, 2 or 3: the images made for that screen scale.
    void removeImagesWithScale(uint64_t scale, SWAssetsSettings& settings);
    void removeIPadImagesWithSettings(SWAssetsSettings& settings);
    void remove4InchImagesWithSettings(SWAssetsSettings& settings);
    void removeITunesArtworksWithSettings(SWAssetsSettings& settings);
    // The chosen languages' codes as regular-expression pieces: the long
    // form with regional variants, the short form only two-letter codes.
    Paths languageRegexComponentsShort(bool shortForm, SWLanguagesSettings& settings);

    // ---- deletion primitives (SWCore+Primitives.cpp; paths absolute or
    // relative to the current directory)
    void del(const Paths& paths);           // regular files only
    void delr(const Paths& paths);          // regular files and whole folders
    void quickDel(const Paths& paths);      // any item, without a type test
    void quickDelLang(const Paths& paths);  // folders sized by what lies below them

    // ---- folder and pattern helpers ---------------------------------------------
    void delFolderContents(const std::string& folder, bool onlyFiles);
    void delFilesInFolderRecursive(const std::string& folder);
    // Every regular file below the folder whose own name the exclusions do
    // not match; a folder excluded by name is still searched.
    void delFilesExcludingPatternsRecursive(const std::string& folder, const SWNamePatterns& exclusions);
    // Decides on an entry that a walk meets (on any of the walk's threads).
    using EntryFilter = std::function<bool(SWDirectoryEntry& entry)>;
    // Every regular file below the folder whose name ends in "." and one of
    // the extensions (byte for byte), for a search of the whole device. An
    // entry that excluded answers true for is neither taken nor, when a
    // folder, entered. What lies in another owner's folder in a user's
    // folder is judged as a path found there is: see delFilesRecursive.
    void delFilesWithExtensionsRecursive(const std::string& folder, const std::vector<std::string>& extensions,
                                         const EntryFilter& excluded);
    // Whether the path's last component matches the patterns.
    bool matchDelExcludingPatterns(const std::string& path, const SWNamePatterns& patterns) const;
    // The folder's direct entries whose names match the pattern (del when
    // only files are wanted, else delr).
    void delWithPattern(const std::string& folder, const SWNamePattern& pattern, bool onlyFiles);
    // The same with lists, any one of which a name may match.
    void delWithPatterns(const std::string& folder, const SWNamePatterns& patterns, bool onlyFiles);
    void delEmptyDirs(const std::string& folder);
    // Removes, when deleting, the symbolic links below the folder (crash
    // reports leave them); links are neither counted nor logged, and their
    // targets are never acted on for their sake.
    void delLinksInFolderRecursive(const std::string& folder);
    bool changeDir(const std::optional<std::string>& path);

protected:
    // The tables' contents; the step bodies fill them.
    virtual std::map<std::string, CleanupBlock> makeCleanupBlocks();
    virtual std::map<std::string, AppBlock> makeAppContainerBlocks();
    virtual std::map<std::string, AppBlock> makeAppCustomBlocks();

    // Where the primitives' log entries and "In dir" lines go: the shared
    // file logger.
    virtual void writeLog(std::string_view text);

private:
    enum class Mode { Analysis, TestRun, Deletion };
    // What a test run does with an item: moves it aside, counts it without
    // a move (a backup already, or inside one), or leaves it uncounted.
    enum class BackupAction { Moved, Counted, Skipped };
    class LogBatch;
    class ParallelWalk;
    class TestRunBackups;
    friend class LogBatch;
    friend class ParallelWalk;

    // At an item or step boundary: whether a stop was asked for, and then
    // marks the run as stopped. Any of a walk's threads.
    bool shouldStop();
    Mode mode() const;
    void countAndLog(std::string_view path);
    // What a removal of the item at path keeps goes to the log (the paths it
    // hears of are relative to the folder that holds that item).
    SWKeptItemHandler keptItemLogger(std::string_view path);
    // An entry's path already made loggable.
    void countLoggedEntry(std::string_view path);
    // The entry of a path too long to log whole (SWCore+LogText.cpp).
    void appendLongLogEntry(std::string_view path);
    // The line naming the path's folder, when it is not the last one named;
    // answers where the path's own "/NAME" starts (npos: no folder of its
    // own to go below).
    size_t appendLogFolderOf(std::string_view path);
    // A note for the run's summary: what it could not do.
    void noteInSummary(std::string note) { summaryNotes_.push_back(std::move(note)); }
    // "Skipping PATH: WHY", the path below its folder's line when long, as
    // a counted entry's.
    void appendSkippingLine(std::string_view path, std::string_view why);
    void addFreedSpace(uint64_t bytes) {
        freedSpace_.store(freedSpace_.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
    }
    void flushLog();
    // At the end of a primitive or helper call: flushes, and the next long
    // path names its folder whole.
    void endLogBatch();

    // One item, relative to the folder that holds it. delItem may run on
    // any of a walk's threads: what it finds goes to out.
    // insideBackup: the walk reached the entry through a backup.
    void delItem(Mode mode, SWDirectoryEntry& entry, Output& out, bool insideBackup = false) const;
    void delItem(Mode mode, SWDirectoryEntry& entry, bool insideBackup = false);
    void delrItem(Mode mode, SWDirectoryEntry& entry, bool insideBackup = false);
    void quickDelItem(Mode mode, SWDirectoryEntry& entry, bool sizeBelow, bool insideBackup = false);
    // One found backup, restored or removed when the record holds it.
    struct BackupPass;
    struct FoundBackup;
    void restoreItem(const FoundBackup& found, BackupPass& pass);
    void removeBackupItem(const FoundBackup& found, BackupPass& pass);
    // Runs the action over every found backup that the record holds (and
    // names the others in the log), then, when the action changes things,
    // writes back what the record still holds.
    void forEachRecordedBackup(bool changes,
                               const std::function<void(const FoundBackup& found, BackupPass& pass)>& action);
    // Test runs: moves the item to its backup path after recording the
    // move. A backup (or, with insideBackup, an item a walk reached through
    // one) is counted and stays where it is; one that this run moved or
    // counted already is skipped, as is an item whose backup path is taken
    // or whose move cannot be recorded. Any of a walk's threads.
    BackupAction backUp(SWDirectoryEntry& entry, Output& out, bool insideBackup = false) const;
    // Test runs: whether this is the first time the run meets the backup
    // with these attributes (not moved nor met before). Any thread.
    bool firstMeetingOfBackup(const struct stat& st) const;
    // Test runs, for the walks that count what a moved or found backup
    // holds: whether the entry is to be counted (and, when it is a backup
    // itself, walked) now.
    bool firstCountOfEntryInBackup(SWDirectoryEntry& entry) const;
    auto backupCheck() const {
        return [this](SWDirectoryEntry& entry) { return firstCountOfEntryInBackup(entry); };
    }

    // Walks everything below the folder open at fd with the visitor, on
    // walkThreads() threads; the log entries are committed in the order of
    // the one-thread walk. Answers the bytes the visitor reported.
    // With oneThread, on the calling thread alone, whatever walkThreads says.
    uint64_t walk(int fd, std::string_view path, const WalkVisitor& visitor, bool oneThread = false);
    // Removes the folder at the entry, contents first, each counted once
    // gone; with keepFiles only folders go (see delEmptyDirs).
    void removeFolder(SWDirectoryEntry& entry, bool keepFiles);

    // Whether a helper may work below the folder open at fd: no step on the
    // way to it goes from a user's folder to a folder of another owner
    // (else the log says so).
    bool startsSafely(const std::string& folder, int fd);
    // The walk of the recursive file helpers: every regular file below the
    // folder that takes answers true for, in folders that excluded (may be
    // empty) does not answer true for. Another owner's folder in a user's
    // folder is not entered; with judgesFoldersAsFound it is, and what lies
    // in it is judged as a path found there is (SWSafePath::
    // isReachedThroughOthersItem): the users' own folders in it are searched,
    // nothing else, and each file left is named in the log.
    void delFilesRecursive(const std::string& folder, const EntryFilter& excluded, const EntryFilter& takes,
                           bool judgesFoldersAsFound);
    template <typename Action>
    void forEachPath(const Paths& paths, Action action);
    void forEachDirectEntry(const std::string& folder, bool onlyFiles,
                            const std::function<bool(const char* name)>& take);
    // The backup files on the whole device, deepest first, in batches.
    // False when the search gave no answer (the action then saw nothing).
    bool forEachBackupFileBatch(const std::function<void(const Paths&)>& action);

    std::atomic<uint64_t> fileCount_{0};
    std::atomic<uint64_t> freedSpace_{0};
    std::atomic<uint64_t> stepCount_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> analyze_{false};
    std::atomic<bool> backup_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> stopped_{false};
    std::mutex stopMutex_;
    std::string stopNote_;  // under stopMutex_
    std::vector<std::string> summaryNotes_;
    std::shared_ptr<SWAppList> appList_;
    std::unique_ptr<SWBackupRecord> backupRecord_;
    std::unique_ptr<TestRunBackups> testRunBackups_;

    std::optional<std::map<std::string, CleanupBlock>> cleanupBlocks_;
    std::optional<std::map<std::string, AppBlock>> appContainerBlocks_;
    std::optional<std::map<std::string, AppBlock>> appCustomBlocks_;

    // Log entries gathered since the last periodic release (every 1999
    // counted files, and at the end of every primitive or helper call).
    std::string logBuffer_;
    // The folder that "…" stands for in the entries of long paths (whole),
    // within one primitive or helper call; empty when none.
    std::string logFolder_;
};
