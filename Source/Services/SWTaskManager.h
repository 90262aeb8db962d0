#pragma once
// Lists the running processes by name and signals those whose names match.
// Names are the kernel's short command names, compared case-sensitively.
// The killer never signals an identifier of 1 or below (0 and below would
// reach whole process groups, 1 is the system's first process) nor its own
// process.

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <set>
#include <string>

class SWTaskManager {
public:
    SWTaskManager() = delete;

    using ProcessBlock = std::function<void(const std::string& name, pid_t pid)>;

    // Once per running process, in the kernel's order. Nothing when the
    // process table cannot be read or the block is empty.
    static void enumerateProcessesUsingBlock(const ProcessBlock& block);

    // Signals every process whose name is in the set.
    static void kill(int signal, const std::set<std::string>& tasksInSet);
    static void kill(int signal, std::initializer_list<std::string> tasks);
    static void killTask(int signal, const std::string& task);
    // Signals every process whose name begins with the prefix (none for an
    // empty prefix).
    static void killTasksWithPrefix(int signal, const std::string& prefix);

    // Signals every process of that name whose program lies directly in the
    // folder open at folderFd, such as an application's executable in its
    // bundle. A name is only a name when it is a plain file name (no "/",
    // not "." or ".."): for anything else nothing is signalled. For names
    // that come from files another user can write, where a process of the
    // same name elsewhere (a system daemon) must never be reached.
    static void killTaskInFolder(int signal, const std::string& task, int folderFd);

    // The same with SIGKILL.
    static void killTasks(std::initializer_list<std::string> tasks);
    static void killTask(const std::string& task);
    static void killTasksWithPrefix(const std::string& prefix);
    static void killTaskInFolder(const std::string& task, int folderFd);
};
