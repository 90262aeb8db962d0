#pragma once
// The start-up of all three executables: build check, jailbreak hand-off,
// root, options, touch application.

#include <string>

inline constexpr const char* kSWJailbreakLibraryPath = "/usr/lib/libjailbreak.dylib";
inline constexpr const char* kSWJailbreakSetuidSymbol = "jb_oneshot_fix_setuid_now";

// Asks the jailbreak's support library to let this process become root:
// opens the library lazily and, when it exports the fix-up function, calls it
// with our process identifier. Answers whether the function was called; a
// missing library or symbol is no error.
bool SWJailbreakSetuidFix(const std::string& libraryPath = kSWJailbreakLibraryPath);

// The whole start-up; returns the run loop's result or exits.
int SWMain(int argc, char* argv[]);
