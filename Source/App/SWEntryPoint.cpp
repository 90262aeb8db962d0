#include "App/SWEntryPoint.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "App/SWApplication.h"
#include "App/SWArgvParser.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIApplicationMain.h"

bool SWJailbreakSetuidFix(const std::string& libraryPath) {
    void* handle = dlopen(libraryPath.c_str(), RTLD_LAZY);
    if (!handle) return false;
    using FixSetuid = void (*)(pid_t);
    auto fix = reinterpret_cast<FixSetuid>(dlsym(handle, kSWJailbreakSetuidSymbol));
    if (fix) fix(getpid());
    // The library stays loaded: what it set up may rely on it.
    return fix != nullptr;
}

int SWMain(int argc, char* argv[]) {
    SWApplication::ensureCorrectExecutable();

    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_11_0) SWJailbreakSetuidFix();

    if (setuid(0) != 0 || setgid(0) != 0) {
        (void)!::write(STDERR_FILENO, kSWRootFailureMessage, std::strlen(kSWRootFailureMessage));
        std::exit(1);
    }

    SWArgvParser::parseArgumentVector(argv, argc);

    return UIApplicationMain(argc, argv, "", "SWAppDelegate");
}
