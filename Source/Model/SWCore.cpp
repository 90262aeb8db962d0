/*
 * Resets the run state, opens the log file, runs a block and writes a summary of the counters,
 * freed space, notes and any stop note; the cleanup steps go through it in the order given. A stop
 * request stores its note under stopMutex_ and then sets stopRequested_; work polls shouldStop(),
 * which marks the run stopped only once a checkpoint sees the request. Freed space is the change
 * in total free space across the block, measured only when files are removed. The step maps are
 * built lazily from SWCoreSteps on first use and kept for later calls.
 */
#include "Model/SWCore.h"

#include <fcntl.h>
#include <unistd.h>

#include "Categories/NSFileManager+Additions.h"
#include "Categories/NSString+Additions.h"
#include "Categories/NSString+ByteFormatter.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Foundation/SWFileDescriptor.h"
#include "Model/SWCore+Internal.h"
#include "Model/SWCore+Steps.h"
#include "Services/SWLogger.h"

// Runs and counters. The primitives are in SWCore+Primitives.cpp, test-run
// backups and their restoring in SWCore+Backups.cpp, the log entries in
// SWCore+LogText.cpp.

SWCore::SWCore(std::shared_ptr<SWAppList> appList)
    : appList_(std::move(appList)),
      backupRecord_(std::make_unique<SWBackupRecord>()),
      testRunBackups_(std::make_unique<TestRunBackups>()) {}

SWCore::~SWCore() = default;

void SWCore::setFreedSpace(uint64_t bytes) {
    // With no files counted, any measured gain is put down to something else: free space up 5 MB
    // but fileCount() 0 stores 0.
    if (bytes != 0 && fileCount() == 0) bytes = 0;
    if (bytes == freedSpace()) return;
    freedSpace_.store(bytes, std::memory_order_relaxed);
}

const std::map<std::string, SWCore::CleanupBlock>& SWCore::cleanupBlocks() {
    // The first call builds the map; every later call returns the same one.
    if (!cleanupBlocks_) cleanupBlocks_ = makeCleanupBlocks();
    return *cleanupBlocks_;
}

const std::map<std::string, SWCore::AppBlock>& SWCore::appContainerBlocks() {
    if (!appContainerBlocks_) appContainerBlocks_ = makeAppContainerBlocks();
    return *appContainerBlocks_;
}

const std::map<std::string, SWCore::AppBlock>& SWCore::appCustomBlocks() {
    if (!appCustomBlocks_) appCustomBlocks_ = makeAppCustomBlocks();
    return *appCustomBlocks_;
}

// The steps and the per-application cleaners live in SWCore+Steps.
std::map<std::string, SWCore::CleanupBlock> SWCore::makeCleanupBlocks() { return SWCoreSteps::makeCleanupBlocks(*this); }
std::map<std::string, SWCore::AppBlock> SWCore::makeAppContainerBlocks() {
    return SWCoreSteps::makeAppContainerBlocks(*this);
}
std::map<std::string, SWCore::AppBlock> SWCore::makeAppCustomBlocks() { return SWCoreSteps::makeAppCustomBlocks(*this); }

bool SWCore::isRunningFromTerminal() {
    // Read once per process, so a redirect of stdout later in the run is not seen.
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

SWCore::Mode SWCore::mode() const {
    // Analysis wins over backup: with both set the mode is Analysis.
    if (analyze()) return Mode::Analysis;
    return backup() ? Mode::TestRun : Mode::Deletion;
}

// ---- runs -------------------------------------------------------------------------

std::string SWCore::humanReadableFreedSpace() const {
    return NSStringByteFormatter::humanReadableStringFromBytes(freedSpace());
}

void SWCore::resetStateWithSettings(SWRemovalSettings* settings) {
    setFileCount(0);
    freedSpace_.store(0, std::memory_order_relaxed);
    setStepCount(0);
    // Settings that did not read are never replaced by the defaults for a
    // run that deletes: until new ones are saved, runs keep backups.
    if (settings) setBackup(settings->runsAreTestRuns());
    // Moving to the root through an O_PATH descriptor leaves no folder of an earlier run as the
    // working folder; if open or fchdir fails, the working folder stays as it was.
    SWFileDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root) (void)!fchdir(root.get());
    logBuffer_.clear();
    logFolder_.clear();
    SWLogger::file().close();
}

void SWCore::requestStop(std::string note) {
    {
        std::lock_guard lock(stopMutex_);
        stopNote_ = std::move(note);
    }
    stopRequested_.store(true, std::memory_order_release);
}

bool SWCore::shouldStop() {
    // stopped_ is set only when a checkpoint sees the request, so a request that comes after the
    // last check does not mark the run stopped.
    if (!stopRequested_.load(std::memory_order_acquire)) return false;
    stopped_.store(true, std::memory_order_release);
    return true;
}

std::function<bool()> SWCore::stopCheckpoint() {
    return [this] { return shouldStop(); };
}

void SWCore::run(const std::function<void()>& block, const std::optional<std::string>& title,
                 SWRemovalSettings* settings, bool logFreedSpace) {
    // Both flags are cleared first so a request left from the previous run does not stop this one
    // at its first checkpoint.
    stopRequested_.store(false, std::memory_order_release);
    stopped_.store(false, std::memory_order_release);
    summaryNotes_.clear();
    setIsRunning(true);
    resetStateWithSettings(settings);
    std::string heading = title ? *title : (analyze() ? "Processed files" : "Deleted files");

    SWLogger& file = SWLogger::file();
    file.clear();
    file.open();
    file.logSectionTitle(heading);

    bool removing = shouldRemoveFiles();
    // Free space is read only when removing; otherwise freedSpace stays at the 0 set by the reset.
    uint64_t freeBefore = removing ? NSFileManagerAdditions::totalFreeSpace() : 0;
    testRunBackups_->clear();
    if (block) block();
    flushLog();
    // What the run met goes with it; its record's file is closed.
    testRunBackups_->clear();
    backupRecord_->close();
    if (removing) {
        uint64_t freeAfter = NSFileManagerAdditions::totalFreeSpace();
        // A drop in free space is clamped to 0: 10 GB before and 9.5 GB after gives 0, not a
        // wrapped value.
        setFreedSpace(freeAfter > freeBefore ? freeAfter - freeBefore : 0);
    }

    std::string summary = "Date: " + NSStringAdditions::timestampString() +
                          "\n\nNumber of files: " + std::to_string(fileCount());
    if (logFreedSpace) summary += "\nTotal size: " + humanReadableFreedSpace();
    for (const auto& note : summaryNotes_) summary += "\n\n" + note;
    // The stop note is read under the same mutex requestStop writes it under.
    if (wasStopped()) {
        std::lock_guard lock(stopMutex_);
        summary += "\n\n" + stopNote_;
    }
    file.close();
    file.log(summary, 4);
    setIsRunning(false);
}

void SWCore::run(const std::function<void()>& block, const std::optional<std::string>& title, bool logFreedSpace) {
    run(block, title, nullptr, logFreedSpace);
}

void SWCore::run(const std::function<void()>& block, SWRemovalSettings* settings) {
    run(block, std::nullopt, settings, true);
}

void SWCore::cleanWithSettings(SWCleanupSettings& settings) {
    run(
        [&] {
            for (const auto& key : settings.enabledCleanupSteps()) {
                // Checked before each step, so a running step always finishes; unknown keys are
                // skipped and not counted.
                if (shouldStop()) break;
                const auto& blocks = cleanupBlocks();
                auto step = blocks.find(key);
                if (step == blocks.end()) continue;
                step->second(settings);
                flushLog();
                setStepCount(stepCount() + 1);
            }
        },
        &settings);
}

void SWCore::cleanStep(const std::string& key, SWCleanupSettings& settings) {
    const auto& blocks = cleanupBlocks();
    auto step = blocks.find(key);
    // An unknown key returns before run(), so no log is opened and no counter is reset.
    if (step == blocks.end()) return;
    const CleanupBlock& block = step->second;
    run(
        [&] {
            block(settings);
            flushLog();
            setStepCount(stepCount() + 1);
        },
        &settings);
}
