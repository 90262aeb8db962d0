#include "Model/SWCore+Internal.h"

#include <cstdint>

#include "Services/SWLogger.h"

namespace {

// The primitives release what they gathered (the log entries) before every
// 1999th counted file.
constexpr uint64_t kReleasePeriod = 1999;
// ... and sooner when the entries grow large (very long paths).
constexpr size_t kLogBufferLimit = 1 << 20;

}  // namespace

namespace SWCoreLogText {

std::string skippingLine(std::string_view path, std::string_view why) {
    std::string line = "Skipping ";
    appendLoggable(line, path);
    line.append(": ");
    line.append(why);
    line.append("\n\n");
    return line;
}

std::string keptItemLine(std::string_view path, const struct stat& folder, const struct stat& item) {
    const char* kind = S_ISDIR(item.st_mode) ? "a folder" : S_ISREG(item.st_mode) ? "a file" : "an item";
    return skippingLine(path, std::string(kind) + " of uid " + std::to_string(item.st_uid) + " in a folder of uid " +
                                  std::to_string(folder.st_uid) + "'s, which root does not take");
}

void appendLoggable(std::string& out, std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // Names are mostly ASCII: runs of it go in one piece.
        size_t run = i;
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

void SWCore::countAndLog(std::string_view path) {
    uint64_t count = fileCount() + 1;
    setFileCount(count);
    appendLoggable(logBuffer_, path);
    logBuffer_.append("\n\n");
    if (count % kReleasePeriod == 0 || logBuffer_.size() >= kLogBufferLimit) flushLog();
}

void SWCore::countLoggedEntry(std::string_view entry) {
    uint64_t count = fileCount() + 1;
    setFileCount(count);
    logBuffer_.append(entry);
    if (count % kReleasePeriod == 0 || logBuffer_.size() >= kLogBufferLimit) flushLog();
}

void SWCore::flushLog() {
    if (logBuffer_.empty()) return;
    writeLog(logBuffer_);
    logBuffer_.clear();
}

void SWCore::writeLog(std::string_view text) { SWLogger::file().log(text); }

std::function<void(std::string_view, const struct stat&, const struct stat&)> SWCore::keptItemLogger(
    std::string_view path) {
    size_t slash = path.rfind('/');
    std::string folder(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
    return [this, folder](std::string_view relative, const struct stat& in, const struct stat& item) {
        logBuffer_.append(SWCoreLogText::keptItemLine(folder + std::string(relative), in, item));
    };
}
