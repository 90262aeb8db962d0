#include "App/SWEntryPoint.h"
#include "SDLHost/SWApplicationHosts.h"

int main(int argc, char* argv[]) {
    // The touch application shows in a window or runs headless; the choice
    // lives with the hosts, which the system's own code does not see.
    SWInstallApplicationHosts();
    return SWMain(argc, argv);
}
