/*
 * Defines the four process-wide loggers and the base formatting helpers. The helpers reduce every
 * line and title frame to calls of the virtual log and logfcText hooks, so a subclass changes only
 * where the text goes. The base hooks discard everything.
 */
#include "Services/SWLogger.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "Categories/NSString+SWUtils.h"
#include "Foundation/NSString.h"
#include "Services/SWCompoundLogger.h"
#include "Services/SWConfig.h"
#include "Services/SWConsoleLogger.h"
#include "Services/SWFileLogger.h"

SWLogger& SWLogger::console() {
    static SWLogger* instance = new SWConsoleLogger(stdout);
    return *instance;
}

SWLogger& SWLogger::error() {
    static SWLogger* instance = new SWConsoleLogger(stderr);
    return *instance;
}

SWLogger& SWLogger::file() {
    static SWLogger* instance = new SWFileLogger(SWConfig::logFilePath());
    return *instance;
}

SWLogger& SWLogger::compound() {
    // Building the compound logger first creates the console and file loggers, and it is given
    // those same instances.
    static SWLogger* instance = new SWCompoundLogger({console(), file()});
    return *instance;
}

bool SWLogger::open() { return true; }

bool SWLogger::close() { return true; }

void SWLogger::flush() {}

void SWLogger::clear() {}

void SWLogger::log(std::string_view) {}

void SWLogger::log(std::string_view, NSUInteger) {}

void SWLogger::logfcText(int, std::string_view text) { log(text); }

void SWLogger::logln(std::string_view text, NSUInteger newLines) {
    log(text);
    // With newLines 0 only the text is written; each break is a separate log call.
    for (NSUInteger i = 0; i < newLines; ++i) log("\n");
}

void SWLogger::logSectionTitle(std::string_view title) {
    // Lengths in UTF-16 units, as the device counts them, so a title with
    // characters outside ASCII gets the frame the device would draw.
    const std::string row = NSStringSWUtils::repeated("#", NSString::length(title) + 4);
    // For the title "Hi" (2 units) each row holds 6 "#", as wide as "# Hi #".
    logfc(kSWConsoleColorYellow, "{}\n", row);
    logfc(kSWConsoleColorYellow, "# ");
    // The title goes through log() uncoloured and unformatted, so braces in it are written as they
    // are.
    log(title);
    logfc(kSWConsoleColorYellow, " #\n");
    logfc(kSWConsoleColorYellow, "{}\n\n", row);
}

void SWLogger::logSSectionTitle(std::string_view title) {
    logf("\n{}\n", title);
    logfc(kSWConsoleColorYellow, "{}\n\n", NSStringSWUtils::repeated("#", NSString::length(title)));
}

void SWLogger::logSSSectionTitle(std::string_view title) {
    logf("\n{}\n", title);
    logfc(kSWConsoleColorYellow, "{}\n\n", NSStringSWUtils::repeated("-", NSString::length(title)));
}
