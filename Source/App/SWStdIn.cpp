#include "App/SWStdIn.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>

#include "Foundation/NSFoundationVersion.h"
#include "Services/SWLogger.h"

namespace {

std::atomic<FILE*> testInput{nullptr};
std::atomic<SWLogger*> testConsole{nullptr};

bool isAsciiText(const std::string& line) {
    for (unsigned char c : line)
        if (c >= 0x80) return false;
    return true;
}

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string trimmed(const std::string& line) {
    size_t start = 0, end = line.size();
    while (start < end && isTrimmed(line[start])) ++start;
    while (end > start && isTrimmed(line[end - 1])) --end;
    return line.substr(start, end - start);
}

// An optional sign and one or more decimal digits, within int64_t.
std::optional<int64_t> integerValue(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    // Accumulated as a negative number, whose range is the larger one.
    int64_t value = 0;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        if (value < (kMin + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == kMin) return std::nullopt;
    return -value;
}

}  // namespace

FILE* SWStdIn::input() {
    FILE* replaced = testInput.load();
    return replaced ? replaced : stdin;
}

SWLogger& SWStdIn::console() {
    SWLogger* replaced = testConsole.load();
    return replaced ? *replaced : SWLogger::console();
}

void SWStdIn::setStreamsForTesting(FILE* input, SWLogger* console) {
    testInput.store(input);
    testConsole.store(console);
}

std::optional<std::string> SWStdIn::getStringLT5() {
    FILE* in = input();
    for (;;) {
        // One byte at a time rather than fgets, so that a NUL in the line
        // cannot hide how long it was.
        std::string line;
        bool tooLong = false;
        int c;
        while ((c = std::fgetc(in)) != EOF && c != '\n') {
            if (line.size() < kShortLineBytes)
                line.push_back(static_cast<char>(c));
            else
                tooLong = true;
        }
        if (c == EOF && line.empty() && !tooLong) return std::nullopt;
        if (c == EOF && (std::ferror(in) || tooLong)) return std::nullopt;
        if (tooLong || !isAsciiText(line)) continue;
        return trimmed(line);
    }
}

std::optional<std::string> SWStdIn::getStringGE5() {
    FILE* in = input();
    for (;;) {
        char* raw = nullptr;
        size_t capacity = 0;
        ssize_t length = ::getline(&raw, &capacity, in);
        std::unique_ptr<char, decltype(&std::free)> owned(raw, &std::free);
        if (length < 0) return std::nullopt;
        std::string line(raw, static_cast<size_t>(length));
        if (!isAsciiText(line)) continue;
        return trimmed(line);
    }
}

std::optional<std::string> SWStdIn::getString() {
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_5_0) return getStringLT5();
    return getStringGE5();
}

std::optional<int64_t> SWStdIn::getInteger() {
    for (;;) {
        std::optional<std::string> line = getString();
        if (!line) return std::nullopt;
        if (std::optional<int64_t> value = integerValue(*line)) return value;
    }
}

std::optional<uint64_t> SWStdIn::getUnsigned() {
    for (;;) {
        std::optional<int64_t> value = getInteger();
        if (!value) return std::nullopt;
        if (*value >= 0) return static_cast<uint64_t>(*value);
    }
}

bool SWStdIn::pause() {
    SWLogger& console = SWStdIn::console();
    console.log("\n\nPress [Enter] to continue . . . ");
    console.flush();
    return getString().has_value();
}
