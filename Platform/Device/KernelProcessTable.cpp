/*
 * Builds the process table from /proc. It lists the numeric directory names, sorts them, and for
 * each identifier reads the command name and the executable link. A test table, when set, replaces
 * the whole read under its own mutex. Command names are widened from the 15 bytes Linux keeps
 * toward the device's 16, using the program name in cmdline.
 */
#include "Device/KernelProcessTable.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Foundation/SWFileRead.h"

namespace {

// A comm this long may have been cut; a shorter one is whole.
constexpr size_t kLinuxCommandNameLength = 15;  // TASK_COMM_LEN - 1

std::mutex gTestTableMutex;
std::optional<std::vector<SWKernelProcessRecord>> gTestTable;

// Only a non-empty run of decimal digits naming a positive number counts, so "self", "." and "0"
// give nullopt.
std::optional<pid_t> pidFromName(const char* name) {
    if (!*name) return std::nullopt;
    pid_t pid = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return std::nullopt;
        if (pid > 400'000'000) return std::nullopt;
        pid = pid * 10 + (*p - '0');
    }
    return pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
}

}  // namespace

std::optional<std::string> SWKernelCommandNameOfProcess(pid_t pid) {
    std::string base = "/proc/" + std::to_string(pid);
    auto comm = SWReadRegularFile(base + "/comm", SWFileKind::Text);
    if (!comm) return std::nullopt;
    // The kernel ends the name with one newline; the name itself may hold any
    // byte, a newline included.
    std::string name = *comm;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    // For example, "launchd" (7 bytes) comes back as is. Only a name of exactly 15 bytes may be a
    // cut one.
    if (name.size() < kLinuxCommandNameLength) return name;

    // The first argument names the program; a kernel that kept 16 bytes would
    // have kept one more of it.
    auto cmdline = SWReadRegularFile(base + "/cmdline", SWFileKind::Text);
    if (cmdline) {
        // c_str stops at the first NUL, which keeps only the first argument.
        std::string program(cmdline->c_str());
        // Takes the part after the last slash, so "/usr/bin/name" gives "name".
        std::string last = program.substr(program.rfind('/') == std::string::npos ? 0 : program.rfind('/') + 1);
        // This widens the name only when the program name is longer and starts with the cut name.
        // A 15-byte name whose program name is 20 bytes with that start gives the program name's
        // first 16 bytes. Otherwise the 15 bytes stay.
        if (last.size() > name.size() && last.compare(0, name.size(), name) == 0)
            return last.substr(0, kSWKernelCommandNameLength);
    }
    return name;
}

std::optional<std::string> SWKernelExecutablePathOfProcess(pid_t pid) {
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char buffer[4096];
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    // A failed read, a result that may fill the buffer, and a target that is not absolute all give
    // nullopt.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer || buffer[0] != '/') return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
}

void SWSetKernelProcessTableForTesting(std::optional<std::vector<SWKernelProcessRecord>> table) {
    std::lock_guard<std::mutex> guard(gTestTableMutex);
    gTestTable = std::move(table);
}

std::optional<std::vector<SWKernelProcessRecord>> SWCopyKernelProcessTable() {
    {
        std::lock_guard<std::mutex> guard(gTestTableMutex);
        // Hands back a copy of the test table; /proc is not read.
        if (gTestTable) return gTestTable;
    }
    DIR* dir = opendir("/proc");
    if (!dir) return std::nullopt;
    std::vector<pid_t> pids;
    while (struct dirent* entry = readdir(dir)) {
        if (auto pid = pidFromName(entry->d_name)) pids.push_back(*pid);
    }
    closedir(dir);
    // readdir gives no order, and the table promises ascending identifiers.
    std::sort(pids.begin(), pids.end());

    std::vector<SWKernelProcessRecord> table;
    table.reserve(pids.size());
    for (pid_t pid : pids) {
        // A process that ended while the table was read is simply not in it.
        auto name = SWKernelCommandNameOfProcess(pid);
        if (!name) continue;
        // An unreadable link leaves the path empty, but the record is kept.
        table.push_back({pid, std::move(*name), SWKernelExecutablePathOfProcess(pid).value_or("")});
    }
    return table;
}
