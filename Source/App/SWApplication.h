#pragma once
// The installation layout, the names of the three executables and the build
// check that keeps an executable off systems it was not built for.

#include <string>
#include <vector>

class SWApplication {
public:
    SWApplication() = delete;

    static std::string bundlePath();
    static std::string executableName();
    static std::string executablePath();
    static std::string launcherName();
    static std::string launcherPath();
    static std::string cliLauncherPath();
    static std::string libPath();
    static std::string dataDirPath();
    static std::vector<std::string> allExecutableNames();

    // Returns when the running system lies in this executable's range;
    // otherwise writes the refusal to standard error and exits with status 1.
    static void ensureCorrectExecutable();

    // The check itself, without exiting: whether this build accepts the
    // given Foundation version number.
    static bool acceptsFoundationVersion(double version);
};

// The texts the entry point writes when it refuses to go on.
inline constexpr const char* kSWWrongExecutableMessage =
    "This executable is not meant to be run on the current iOS version, aborting...\n";
inline constexpr const char* kSWRootFailureMessage = "Failed to gain root privileges, aborting...\n";
