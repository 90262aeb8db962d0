#pragma once
// The loggers: every text the system writes goes through one. There are no
// levels, only destinations. This base class writes nothing; subclasses
// override the hooks (open, close, flush, clear, both log overloads and
// logfcText) and inherit the formatting and the title frames, which end in
// those hooks.
//
// Formats are {fmt} formats fixed at compile time; outside text is passed as
// an argument or through log(), never as a format.

#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "Foundation/NSObjCRuntime.h"

// The colours logfc takes; any other number means none. Only the console
// shows them.
inline constexpr int kSWConsoleColorRed = 1;
inline constexpr int kSWConsoleColorGreen = 2;
inline constexpr int kSWConsoleColorYellow = 3;

class SWLogger {
public:
    SWLogger() = default;
    virtual ~SWLogger() = default;
    SWLogger(const SWLogger&) = delete;
    SWLogger& operator=(const SWLogger&) = delete;

    // The process-wide loggers, made on first use and never destroyed:
    // standard output, standard error, the log file (SWConfig::logFilePath)
    // and the console and the file together, in this order.
    static SWLogger& console();
    static SWLogger& error();
    static SWLogger& file();
    static SWLogger& compound();

    // Whether anything changed (here: always YES).
    virtual bool open();
    virtual bool close();
    virtual void flush();
    virtual void clear();
    virtual void log(std::string_view text);
    // Inserts text as a line before the line with index lineIndex.
    virtual void log(std::string_view text, NSUInteger lineIndex);

    template <typename... Args>
    void logf(fmt::format_string<Args...> format, Args&&... args) {
        log(fmt::format(format, std::forward<Args>(args)...));
    }

    // color: one of the kSWConsoleColor constants.
    template <typename... Args>
    void logfc(int color, fmt::format_string<Args...> format, Args&&... args) {
        logfcText(color, fmt::format(format, std::forward<Args>(args)...));
    }

    // The text, then newLines line breaks.
    void logln(std::string_view text, NSUInteger newLines = 1);

    // "# title #" framed by rows of "#" and followed by an empty line: four
    // lines, so line index 4 is the first one written after it.
    void logSectionTitle(std::string_view title);
    // The title on its own line, underlined with "#", then an empty line.
    void logSSectionTitle(std::string_view title);
    // The same, underlined with "-".
    void logSSSectionTitle(std::string_view title);

protected:
    // Where logfc ends: here the colour is dropped and the text logged.
    virtual void logfcText(int color, std::string_view text);
};
