#include "App/SWApplication.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWBuildProfile.h"

std::string SWApplication::bundlePath() { return "/Applications/Sweepora.app"; }

std::string SWApplication::executableName() {
    double version = NSFoundationVersionNumber();
    if (version >= kSWFoundationVersion_iOS_8_0) return "iOS8_Sweepora";
    if (version >= kSWFoundationVersion_iOS_6_0) return "iOS6_Sweepora";
    return "iOS4_Sweepora";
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

std::vector<std::string> SWApplication::allExecutableNames() {
    return {"iOS4_Sweepora", "iOS6_Sweepora", "iOS8_Sweepora"};
}

bool SWApplication::acceptsFoundationVersion(double version) {
    // A process that finds no iOS system version is not on an iOS system at
    // all: no executable accepts it.
    if (version <= 0) return false;
    const SWBuildProfile& profile = SWCurrentBuildProfile();
    if (version < profile.minimumFoundationVersion) return false;
    if (profile.maximumFoundationVersion > 0 && version >= profile.maximumFoundationVersion) return false;
    return true;
}

void SWApplication::ensureCorrectExecutable() {
    if (acceptsFoundationVersion(NSFoundationVersionNumber())) return;
    const char* message = kSWWrongExecutableMessage;
    (void)!::write(STDERR_FILENO, message, std::strlen(message));
    std::exit(1);
}
