#pragma once
// The one-shot command-line options. Every recognised or unrecognised first
// argument runs to completion and ends the process; the parser returns only
// when there is no argument.

// What "-cli" writes to standard error when standard input is no terminal.
inline constexpr const char* kSWCLINeedsTerminalMessage =
    "The Sweepora command line interface can only be invoked through an interactive terminal.\n";

class SWArgvParser {
public:
    SWArgvParser() = delete;

    static void parseArgumentVector(char* argv[], int argc);

    // One cleaning of the enabled steps with the stored settings, deleting
    // (or backing up in test mode), on the calling thread. Then, by action:
    // 0 nothing, 1 the result lines on standard output, 2 an icon-cache
    // rebuild and a respring when the cache or temporary-files step is
    // enabled, 3 both always. Answers true.
    static bool cleanWithAction(unsigned long action);

    // "language=" and the name of the language table in use, then, when
    // home-screen plug-ins are to be loaded, "plugins=" and their
    // identifiers joined by ",", on standard output.
    static void printSettings();
};
