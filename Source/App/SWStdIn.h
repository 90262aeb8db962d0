#pragma once
// Line input of the terminal menus, and the two streams the menus use.
//
// Lines come from standard input as ASCII: a line holding any other byte is
// dropped and the next one read. Numbers are whole lines: an optional sign
// and decimal digits, nothing else once the line is trimmed; a number too
// large for a 64-bit integer is no number. Every reader answers nullopt (or
// false) when the input has ended or cannot be read, so that the menus end
// instead of reading on for ever.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

class SWLogger;

class SWStdIn {
public:
    SWStdIn() = delete;

    // The next line, trimmed of white space and line breaks at both ends;
    // chooses the reader by the Foundation version.
    static std::optional<std::string> getString();
    // The next line that holds exactly one integer; other lines (empty ones
    // too) are skipped without a new prompt.
    static std::optional<int64_t> getInteger();
    // getInteger until the answer is 0 or more.
    static std::optional<uint64_t> getUnsigned();
    // "Press [Enter] to continue", then one line, which is ignored. Answers
    // false when the input has ended.
    static bool pause();

    // Below iOS 5 a line is read through a buffer of 256 bytes. A line that
    // does not fit is dropped whole (up to its line break) rather than taken
    // as several lines, so that its tail never answers the next prompt.
    static std::optional<std::string> getStringLT5();
    // From iOS 5 on the whole line is read, however long.
    static std::optional<std::string> getStringGE5();

    // The longest line the older reader takes, without its line break.
    static constexpr size_t kShortLineBytes = 255;

    // The streams of the terminal front end: standard input and the console
    // logger, unless a test has put others in their place.
    static FILE* input();
    static SWLogger& console();
    // nullptr for either goes back to the real one. Not owned.
    static void setStreamsForTesting(FILE* input, SWLogger* console);
};
