#include "Services/SWTaskManager.h"

#include <signal.h>
#include <unistd.h>

#include "Device/KernelProcessTable.h"

namespace {

void killMatching(int signal, const std::function<bool(const std::string&)>& matches) {
    const pid_t self = getpid();
    SWTaskManager::enumerateProcessesUsingBlock([&](const std::string& name, pid_t pid) {
        if (pid <= 0 || pid == self || !matches(name)) return;
        ::kill(pid, signal);  // a process that is already gone is no error
    });
}

}  // namespace

void SWTaskManager::enumerateProcessesUsingBlock(const ProcessBlock& block) {
    if (!block) return;
    auto table = SWCopyKernelProcessTable();
    if (!table) return;
    for (const auto& record : *table) block(record.commandName, record.pid);
}

void SWTaskManager::kill(int signal, const std::set<std::string>& tasksInSet) {
    if (tasksInSet.empty()) return;
    killMatching(signal, [&](const std::string& name) { return tasksInSet.count(name) > 0; });
}

void SWTaskManager::kill(int signal, std::initializer_list<std::string> tasks) {
    kill(signal, std::set<std::string>(tasks));
}

void SWTaskManager::killTask(int signal, const std::string& task) { kill(signal, std::set<std::string>{task}); }

void SWTaskManager::killTasksWithPrefix(int signal, const std::string& prefix) {
    // No name begins with the empty text, as the platform's prefix test
    // answers; it would otherwise mean every process.
    if (prefix.empty()) return;
    killMatching(signal, [&](const std::string& name) { return name.compare(0, prefix.size(), prefix) == 0; });
}

void SWTaskManager::killTasks(std::initializer_list<std::string> tasks) { kill(SIGKILL, tasks); }

void SWTaskManager::killTask(const std::string& task) { killTask(SIGKILL, task); }

void SWTaskManager::killTasksWithPrefix(const std::string& prefix) { killTasksWithPrefix(SIGKILL, prefix); }
