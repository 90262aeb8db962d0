/*
 * Writes log text and colour escapes to a C stream. Each operation holds the stream's lock through
 * a StreamLock, so its several writes stay together. logfcText wraps the text in a colour escape
 * and a reset.
 */
#include "Services/SWConsoleLogger.h"

namespace {

constexpr std::string_view kReset = "\x1b[0;0m";
constexpr std::string_view kClear = "\x1b[H\x1b[J";

// Any colour other than the three named ones answers an empty escape. write skips an empty escape,
// and logfcText then writes no reset.
std::string_view escapeForColor(int color) {
    switch (color) {
        case kSWConsoleColorRed: return "\x1b[0;31m";
        case kSWConsoleColorGreen: return "\x1b[0;32m";
        case kSWConsoleColorYellow: return "\x1b[0;33m";
        default: return {};
    }
}

// The stream's lock is recursive, so one operation may take it around
// several writes that take it again.
class StreamLock {
public:
    explicit StreamLock(FILE* file) : file_(file) { flockfile(file_); }
    ~StreamLock() { funlockfile(file_); }
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

private:
    FILE* file_;
};

}  // namespace

void SWConsoleLogger::write(std::string_view bytes) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
}

void SWConsoleLogger::flush() { std::fflush(file_); }

void SWConsoleLogger::clear() {
    StreamLock lock(file_);
    write(kClear);
}

void SWConsoleLogger::log(std::string_view text) {
    StreamLock lock(file_);
    // When the text has no NUL, find answers npos and substr keeps the whole text.
    write(text.substr(0, text.find('\0')));
}

void SWConsoleLogger::logfcText(int color, std::string_view text) {
    StreamLock lock(file_);
    std::string_view escape = escapeForColor(color);
    write(escape);
    log(text);
    if (!escape.empty()) write(kReset);
}
