/*
 * Gives fixed install paths and chooses the executable. Each build profile names an executable and
 * accepts a range of Foundation version numbers. The running system's number picks which name is
 * joined to the bundle path. The entry point exits when the current build's profile rejects that
 * number.
 */
#include "App/SWApplication.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Product/SWBuildProfile.h"

std::string SWApplication::bundlePath() { return "/Applications/Sweepora.app"; }

std::string SWApplication::executableName() {
    // The build whose range holds the running system; below every range,
    // the oldest.
    double version = NSFoundationVersionNumber();
    for (const SWBuildProfile& profile : kSWBuildProfiles)
        if (profile.accepts(version)) return profile.executableName;
    // Any version that no profile accepts, including 0, gets entry 0's name.
    return kSWBuildProfiles[0].executableName;
}

std::string SWApplication::executablePath() {
    return NSStringPathAdditions::stringByAppendingPathComponent(bundlePath(), executableName());
}

std::string SWApplication::launcherName() { return "Sweepora"; }

std::string SWApplication::launcherPath() {
    return NSStringPathAdditions::stringByAppendingPathComponent(bundlePath(), launcherName());
}

std::string SWApplication::cliLauncherPath() { return "/usr/bin/sweepora"; }

std::string SWApplication::libPath() { return "/Library/MobileSubstrate/DynamicLibraries/SweeporaLib.dylib"; }

std::string SWApplication::dataDirPath() { return "/var/mobile/Library/Sweepora"; }

// Names come in table order, one per profile.
std::vector<std::string> SWApplication::allExecutableNames() {
    std::vector<std::string> names;
    for (const SWBuildProfile& profile : kSWBuildProfiles) names.push_back(profile.executableName);
    return names;
}

bool SWApplication::acceptsFoundationVersion(double version) {
    // A process that finds no iOS system version is not on an iOS system at
    // all: no executable accepts it.
    return version > 0 && SWCurrentBuildProfile().accepts(version);
}

void SWApplication::ensureCorrectExecutable() {
    if (acceptsFoundationVersion(NSFoundationVersionNumber())) return;
    const char* message = kSWWrongExecutableMessage;
    (void)!::write(STDERR_FILENO, message, std::strlen(message));
    std::exit(1);
}
