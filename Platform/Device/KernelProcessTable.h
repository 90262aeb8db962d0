#pragma once
// The kernel's process table, as the device's kern.proc.all query gives it:
// one record per process with its identifier and its command name, the short
// program name the kernel keeps (at most 16 bytes on the device), and the
// path of the program it runs (the device's process-path call; the link
// "/proc/PID/exe" here).
//
// On Linux it is read from /proc. Inside a device sandbox /proc shows only the
// sandbox's own PID namespace, so the table holds only the device's
// processes.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

inline constexpr size_t kSWKernelCommandNameLength = 16;  // MAXCOMLEN on the device

struct SWKernelProcessRecord {
    pid_t pid;
    std::string commandName;
    // Absolute and free of links, as the kernel resolved it when the program
    // started; empty when the kernel tells none (a kernel thread, a process
    // that is gone).
    std::string executablePath;
};

// All processes in the kernel's order (ascending identifiers here);
// nullopt when the table cannot be read at all.
std::optional<std::vector<SWKernelProcessRecord>> SWCopyKernelProcessTable();

// The command name of one process the way the device's kernel keeps it.
// Linux keeps only 15 bytes of it; when the name fills those, the 16th byte
// comes from the name of the program it runs. nullopt for a process that is
// gone.
std::optional<std::string> SWKernelCommandNameOfProcess(pid_t pid);

// The path of the program a process runs, as in the records; nullopt when
// the kernel tells none.
std::optional<std::string> SWKernelExecutablePathOfProcess(pid_t pid);

// Lets tests hand the process killer a made-up table (records the kernel
// would never give, such as identifier 0). nullopt goes back to /proc.
void SWSetKernelProcessTableForTesting(std::optional<std::vector<SWKernelProcessRecord>> table);
