#include "Model/SWCore+Internal.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Services/SWLogger.h"

namespace {

// The primitives release what they gathered (the log entries) before every
// 1999th counted file.
constexpr uint64_t kReleasePeriod = 1999;
// ... and sooner when the entries grow large (very long paths).
constexpr size_t kLogBufferLimit = 1 << 20;

}  // namespace

namespace SWCoreLogText {

std::string keptItemWhy(const struct stat& folder, const struct stat& item) {
    const char* kind = S_ISDIR(item.st_mode) ? "a folder" : S_ISREG(item.st_mode) ? "a file" : "an item";
    return std::string(kind) + " of uid " + std::to_string(item.st_uid) + " in a folder of uid " +
           std::to_string(folder.st_uid) + "'s, which root does not take";
}

void appendLoggable(std::string& out, std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // Names are mostly ASCII: runs of it go in one piece, looked at
        // eight bytes at a time (a deep folder's paths are long).
        size_t run = i;
        for (uint64_t word; run + sizeof word <= n; run += sizeof word) {
            std::memcpy(&word, text.data() + run, sizeof word);
            if (word & 0x8080808080808080ULL) break;
        }
        while (run < n && static_cast<unsigned char>(text[run]) < 0x80) ++run;
        if (run > i) {
            out.append(text.data() + i, run - i);
            i = run;
            if (i == n) break;
        }
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        bool valid = length != 0 && i + length <= n;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        if (valid && length >= 3) {
            unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xE0 && c1 < 0xA0) valid = false;                 // overlong
            if (c == 0xED && c1 >= 0xA0) valid = false;                // surrogate
            if (c == 0xF0 && c1 < 0x90) valid = false;                 // overlong
            if (c == 0xF4 && c1 >= 0x90) valid = false;                // beyond U+10FFFF
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
}

}  // namespace SWCoreLogText

using SWCoreLogText::appendLoggable;

namespace {

// What stands for the folder of the last "… =" line.
constexpr std::string_view kLogFolderMark = "\u2026";

bool isPlainName(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

// The folder as the log writes it after the last one: relative to it where
// that is shorter ("…/NAME" below it, "…/../NAME" beside it), else whole.
// Relative only over plain names, so that a reader resolving ".." by the
// text arrives at the folder.
std::string logFolderText(std::string_view last, std::string_view folder) {
    std::string whole(folder);
    if (last.empty()) return whole;
    // The common part, compared a block at a time (a deep folder's paths
    // are long, and the next one mostly extends the last).
    const size_t shorter = std::min(last.size(), folder.size());
    constexpr size_t kBlock = 64;
    size_t same = 0;
    while (same + kBlock <= shorter && std::memcmp(last.data() + same, folder.data() + same, kBlock) == 0) same += kBlock;
    while (same < shorter && last[same] == folder[same]) ++same;
    // The longest common folder: the texts' common part up to a boundary of
    // both.
    auto boundary = [](std::string_view text, size_t at) { return at == text.size() || text[at] == '/'; };
    size_t common = same;
    if (!boundary(last, common) || !boundary(folder, common)) {
        size_t slash = last.substr(0, same).rfind('/');
        if (slash == std::string_view::npos) return whole;
        common = slash;
    }
    std::string relative(kLogFolderMark);
    for (size_t at = common; at < last.size();) {
        size_t next = last.find('/', at + 1);
        if (next == std::string_view::npos) next = last.size();
        if (!isPlainName(last.substr(at + 1, next - at - 1))) return whole;
        relative += "/..";
        if (relative.size() >= whole.size()) return whole;
        at = next;
    }
    relative.append(folder.substr(common));
    return relative.size() < whole.size() ? relative : whole;
}

}  // namespace

std::string SWCoreLogText::pathInWhy(std::string_view path) {
    std::string loggable;
    appendLoggable(loggable, path);
    size_t slash = loggable.rfind('/');
    if (loggable.size() <= SWCore::kLogWholePathBytes || slash == std::string::npos || slash == 0) return loggable;
    return std::string(kLogFolderMark).append(std::string_view(loggable).substr(slash));
}

size_t SWCore::appendLogFolderOf(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == path.size()) return std::string_view::npos;
    std::string_view folder = path.substr(0, slash);
    if (folder != logFolder_) {
        logBuffer_.append("\n##\n").append(kLogFolderMark).append(" = ");
        logBuffer_.append(logFolderText(logFolder_, folder)).append("\n##\n\n");
        logFolder_.assign(folder);
    }
    return slash;
}

void SWCore::appendLongLogEntry(std::string_view path) {
    size_t slash = appendLogFolderOf(path);
    if (slash == std::string_view::npos) {
        logBuffer_.append(path);
    } else {
        logBuffer_.append(kLogFolderMark).append(path.substr(slash));
    }
    logBuffer_.append("\n\n");
}

void SWCore::appendSkippingLine(std::string_view path, std::string_view why) {
    std::string loggable;
    appendLoggable(loggable, path);
    size_t slash = loggable.size() > kLogWholePathBytes ? appendLogFolderOf(loggable) : std::string::npos;
    logBuffer_.append("Skipping ");
    if (slash == std::string::npos) {
        logBuffer_.append(loggable);
    } else {
        logBuffer_.append(kLogFolderMark).append(std::string_view(loggable).substr(slash));
    }
    logBuffer_.append(": ").append(why).append("\n\n");
}

void SWCore::countAndLog(std::string_view path) {
    uint64_t count = fileCount() + 1;
    setFileCount(count);
    const size_t start = logBuffer_.size();
    appendLoggable(logBuffer_, path);
    if (logBuffer_.size() - start > kLogWholePathBytes) {
        std::string loggable = logBuffer_.substr(start);
        logBuffer_.resize(start);
        appendLongLogEntry(loggable);
    } else {
        logBuffer_.append("\n\n");
    }
    if (count % kReleasePeriod == 0 || logBuffer_.size() >= kLogBufferLimit) flushLog();
}

void SWCore::countLoggedEntry(std::string_view path) {
    uint64_t count = fileCount() + 1;
    setFileCount(count);
    if (path.size() > kLogWholePathBytes) {
        appendLongLogEntry(path);
    } else {
        logBuffer_.append(path).append("\n\n");
    }
    if (count % kReleasePeriod == 0 || logBuffer_.size() >= kLogBufferLimit) flushLog();
}

void SWCore::flushLog() {
    if (logBuffer_.empty()) return;
    writeLog(logBuffer_);
    logBuffer_.clear();
}

void SWCore::endLogBatch() {
    flushLog();
    logFolder_.clear();
}

void SWCore::writeLog(std::string_view text) { SWLogger::file().log(text); }

SWKeptItemHandler SWCore::keptItemLogger(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string folder(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
    return [this, folder](std::string_view relative, const struct stat& in, const struct stat* item) {
        appendSkippingLine(folder + std::string(relative),
                           item ? SWCoreLogText::keptItemWhy(in, *item) : std::string(SWCoreLogText::kReplacedFolder));
    };
}
