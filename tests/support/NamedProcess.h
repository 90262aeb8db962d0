#pragma once
// A child process under a name of the test's choosing, for tests that look
// at what kills processes by name (the respring kills "SpringBoard",
// "backboardd" and "sbreload"). It is a copy of the host's sleep program
// placed in a folder of its own under the device's /tmp, so only code inside
// a device sandbox may start one.

#include <sys/types.h>

#include <string>

namespace SWTest {

class NamedProcess {
public:
    // Starts "<folder>/<name> 1000"; the folder is made when missing, and a
    // file of that name in it that is no copy of sleep is replaced.
    NamedProcess(const std::string& name, const std::string& folder = "/tmp/sw-named");
    // Kills and reaps the process when it still runs.
    ~NamedProcess();
    NamedProcess(const NamedProcess&) = delete;
    NamedProcess& operator=(const NamedProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it still runs (it is reaped once it has ended).
    bool running();
    // The signal that ended it, once it has ended; 0 after a normal exit.
    // Waits a little for a process that was just signalled, and answers -1
    // (after killing it) when it is still running then, so that a test of
    // a kill that never came fails instead of hanging.
    int endingSignal();

private:
    bool reap(bool wait);

    pid_t pid_ = 0;
    bool ended_ = false;
    int signal_ = 0;
};

}  // namespace SWTest
