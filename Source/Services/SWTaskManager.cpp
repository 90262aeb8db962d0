#include "Services/SWTaskManager.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Device/KernelProcessTable.h"

namespace {

// Process 1 is the system's first process; nothing here ever stops it,
// whatever it is called.
bool maySignal(pid_t pid) { return pid > 1 && pid != getpid(); }

void killMatching(int signal, const std::function<bool(const SWKernelProcessRecord&)>& matches) {
    auto table = SWCopyKernelProcessTable();
    if (!table) return;
    for (const auto& record : *table) {
        if (!maySignal(record.pid) || !matches(record)) continue;
        ::kill(record.pid, signal);  // a process that is already gone is no error
    }
}

// A name that could stand for a file in a folder: not empty, no "/", not
// "." or "..".
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Whether the program at the path lies directly in the folder open at
// folderFd (the same folder, by device and inode).
bool liesIn(const std::string& executablePath, const struct stat& folder) {
    size_t slash = executablePath.rfind('/');
    if (executablePath.empty() || executablePath[0] != '/' || slash == std::string::npos) return false;
    std::string parent = slash == 0 ? "/" : executablePath.substr(0, slash);
    struct stat st;
    return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == folder.st_dev &&
           st.st_ino == folder.st_ino;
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
    killMatching(signal, [&](const SWKernelProcessRecord& record) { return tasksInSet.count(record.commandName) > 0; });
}

void SWTaskManager::kill(int signal, std::initializer_list<std::string> tasks) {
    kill(signal, std::set<std::string>(tasks));
}

void SWTaskManager::killTask(int signal, const std::string& task) { kill(signal, std::set<std::string>{task}); }

void SWTaskManager::killTasksWithPrefix(int signal, const std::string& prefix) {
    // No name begins with the empty text, as the platform's prefix test
    // answers; it would otherwise mean every process.
    if (prefix.empty()) return;
    killMatching(signal, [&](const SWKernelProcessRecord& record) {
        return record.commandName.compare(0, prefix.size(), prefix) == 0;
    });
}

void SWTaskManager::killTaskInFolder(int signal, const std::string& task, int folderFd) {
    if (!isPlainFileName(task)) return;
    struct stat folder;
    if (fstat(folderFd, &folder) != 0 || !S_ISDIR(folder.st_mode)) return;
    killMatching(signal, [&](const SWKernelProcessRecord& record) {
        return record.commandName == task && liesIn(record.executablePath, folder);
    });
}

void SWTaskManager::killTasks(std::initializer_list<std::string> tasks) { kill(SIGKILL, tasks); }

void SWTaskManager::killTask(const std::string& task) { killTask(SIGKILL, task); }

void SWTaskManager::killTasksWithPrefix(const std::string& prefix) { killTasksWithPrefix(SIGKILL, prefix); }

void SWTaskManager::killTaskInFolder(const std::string& task, int folderFd) { killTaskInFolder(SIGKILL, task, folderFd); }
