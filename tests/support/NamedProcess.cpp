#include "NamedProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Foundation/NSFileManager.h"
#include "TestSupport.h"

extern char** environ;

namespace SWTest {

NamedProcess::NamedProcess(const std::string& name, const std::string& folder) {
    if (!insideDevice()) {
        ADD_FAILURE() << "named processes are started only inside a device sandbox";
        return;
    }
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/" + name;
    // A file already there (an application's executable) is replaced.
    auto program = NSFileManager::contentsAtPath("/usr/bin/sleep");
    if (!program || NSFileManager::contentsAtPath(path) != program) {
        if (!program || !NSFileManager::writeAtomically(path, *program, 0755)) {
            ADD_FAILURE() << "cannot place " << path;
            return;
        }
    }
    std::string argument0 = name, seconds = "1000";
    char* argv[] = {argument0.data(), seconds.data(), nullptr};
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        ADD_FAILURE() << "cannot start " << path;
        pid_ = 0;
    }
}

NamedProcess::~NamedProcess() {
    if (pid_ > 0 && running()) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
}

bool NamedProcess::reap(bool wait) {
    if (ended_ || pid_ <= 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, wait ? 0 : WNOHANG) != pid_) return false;
    ended_ = true;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}

bool NamedProcess::running() { return !reap(false); }

int NamedProcess::endingSignal() {
    // A signalled process needs a moment to be scheduled and end; this bound
    // is reached only when no signal came.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(pid_, SIGKILL);
            reap(true);
            return -1;
        }
        std::this_thread::yield();
    }
    return signal_;
}

}  // namespace SWTest
