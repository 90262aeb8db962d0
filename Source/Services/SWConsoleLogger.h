#pragma once
// A logger on a C stream (standard output or standard error), with colour
// escapes. Safe to use from several threads: each operation holds the
// stream's own lock, so a coloured text is never split by another writer.

#include <cstdio>

#include "Services/SWLogger.h"

class SWConsoleLogger : public SWLogger {
public:
    // The stream is not owned.
    explicit SWConsoleLogger(FILE* file) : file_(file) {}

    using SWLogger::log;

    void flush() override;
    // Cursor home, then erase to the end of the screen.
    void clear() override;
    // The text's bytes up to its first NUL, with no line break of its own.
    void log(std::string_view text) override;

protected:
    void logfcText(int color, std::string_view text) override;

private:
    void write(std::string_view bytes);

    FILE* file_;
};
