#pragma once
// The logger of a file: the log of a cleaning run. Between an open() that
// answered YES and the next close() the file stays open for appending;
// outside that, each log() opens and closes it for the one write.
//
// The process runs as root and the log lies in the mobile user's folder, so
// the file and its folder are never used through a symbolic link: a link, or
// anything else that is not a real folder, found where the folder belongs is
// replaced by a real folder, and a link or other non-file found where the log
// belongs is replaced by a fresh file. Every file operation goes through a
// descriptor of the folder opened without following links; on the way to
// it only root's own links are followed, so a link the mobile user puts in
// place of a folder above the log makes the log unusable, not misplaced.
//
// Safe to use from several threads: the open file is guarded by one mutex.

#include <mutex>
#include <string>

#include "Services/SWLogger.h"

class SWFileLogger : public SWLogger {
public:
    explicit SWFileLogger(std::string path) : path_(std::move(path)) {}
    ~SWFileLogger() override;

    using SWLogger::log;

    const std::string& path() const { return path_; }

    // YES when this call opened the file; NO when it was open already or no
    // file could be opened.
    bool open() override;
    // YES when this call closed the file.
    bool close() override;
    // Closes and deletes the file; the folder stays.
    void clear() override;
    // Appends the text's bytes; a text that is not UTF-8 is skipped, so the
    // file stays readable as UTF-8.
    void log(std::string_view text) override;
    // Inserts text and "\n" before the line with that index by rewriting the
    // file into a temporary file in the same folder that then replaces it,
    // through one buffer of kStreamBufferSize bytes: a log of any length
    // costs no more memory than that. A missing file counts as empty, and
    // so does one that is not this process's own (another user's file, or
    // one with a second name). A file that exists but cannot be read is
    // kept, and the line is appended to it instead.
    void log(std::string_view text, NSUInteger lineIndex) override;

    static constexpr size_t kStreamBufferSize = 64 * 1024;

private:
    std::string folderPath() const;
    bool openLocked();
    bool closeLocked();
    void appendLocked(std::string_view bytes);

    std::mutex mutex_;
    const std::string path_;
    int fd_ = -1;  // guarded by mutex_
};
