// messages-database-bench: the attachments step's read of the messages
// database, case by case: how long it takes, what root's process and the
// reading process peak at, the reader's processor time, the bytes root's
// process had written to storage and how many root's own folder gained. The
// cases: the populated device's database, an ordinary one of some 300 MB,
// and databases that cost SQLite far more than their size (views that make
// the table's look-up quadratic, a long CHECK list). Each case runs in a
// process of its own, so that its peaks are its own.
//
// Runs only inside a populated device sandbox: it replaces the mobile user's
// messages database (build target run_messages-database-bench).
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "DeviceBenchmark.h"
#include "DevicePopulate.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/SWCore+Steps.h"

namespace {

const std::string kDatabase = "/private/var/mobile/Library/SMS/sms.db";
constexpr uid_t kMobile = 501;

bool execute(const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(kDatabase.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok && lchown(kDatabase.c_str(), kMobile, kMobile) == 0;
}

void removeDatabase() {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((kDatabase + suffix).c_str());
}

// An ordinary attachments table of about the given size: rows of a GUID, a
// file name of some 90 bytes and 150 bytes of other columns.
bool plantOrdinary(uint64_t bytes) {
    removeDatabase();
    sqlite3* db = nullptr;
    if (sqlite3_open(kDatabase.c_str(), &db) != SQLITE_OK) return false;
    bool ok = sqlite3_exec(db,
                           "CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE, "
                           "created_date INTEGER, start_date INTEGER, filename TEXT, uti TEXT, mime_type TEXT, "
                           "transfer_state INTEGER, is_outgoing INTEGER, user_info BLOB); BEGIN;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO attachment (guid, created_date, start_date, filename, uti, mime_type, "
                                  "transfer_state, is_outgoing, user_info) VALUES (?1, ?2, ?2, ?3, 'public.jpeg', "
                                  "'image/jpeg', 5, 0, zeroblob(120))",
                                  -1, &insert, nullptr) == SQLITE_OK;
    const uint64_t rows = bytes / 330;
    for (uint64_t row = 0; ok && row < rows; ++row) {
        char guid[48], name[160];
        std::snprintf(guid, sizeof guid, "%08llX-0000-4000-8000-%012llX", static_cast<unsigned long long>(row),
                      static_cast<unsigned long long>(row * 7919));
        std::snprintf(name, sizeof name, "~/Library/SMS/Attachments/%02llx/%02llu/%s/IMG_%06llu.jpeg",
                      static_cast<unsigned long long>(row % 256), static_cast<unsigned long long>(row % 16), guid,
                      static_cast<unsigned long long>(row));
        sqlite3_bind_text(insert, 1, guid, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(row));
        sqlite3_bind_text(insert, 3, name, -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok && lchown(kDatabase.c_str(), kMobile, kMobile) == 0;
}

uint64_t bytesBelow(const std::string& folder) {
    uint64_t total = 0;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        struct stat st;
        if (lstat(it->path().c_str(), &st) == 0) total += static_cast<uint64_t>(st.st_blocks) * 512;
    }
    return total;
}

// The bytes this process has had written to storage (at the time it
// dirtied them, so removed files count too).
long long bytesWritten() {
    long long written = -1;
    if (FILE* io = std::fopen("/proc/self/io", "re")) {
        char line[128];
        while (std::fgets(line, sizeof line, io))
            if (std::sscanf(line, "write_bytes: %lld", &written) == 1) break;
        std::fclose(io);
    }
    return written;
}

struct Case {
    const char* name;
    std::function<bool()> plant;
};

// Runs the function in a process of its own; whether it exited with 0.
bool inProcess(const std::function<bool()>& body) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        const bool done = body();
        std::fflush(stdout);
        _exit(done ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One case: the database planted by one process, then read by another, so
// that the reader's peak is its own and not what planting took.
void runCase(const Case& c, const std::string& populated) {
    const bool planted = inProcess([&] {
        removeDatabase();
        std::filesystem::copy_file(populated, kDatabase);
        return lchown(kDatabase.c_str(), kMobile, kMobile) == 0 && c.plant();
    });
    if (!planted) {
        std::printf("%-34s could not be planted\n", c.name);
        return;
    }
    inProcess([&] {
        struct stat st;
        stat(kDatabase.c_str(), &st);
        const uint64_t rootBefore = bytesBelow("/private/var/root");
        const long long writtenBefore = bytesWritten();
        const auto start = std::chrono::steady_clock::now();
        auto read = SWCoreSteps::attachmentPathsFromSMSDatabase();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        struct rusage self, reader;
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &reader);
        const long long written = bytesWritten() - writtenBefore;
        const long long rootGained =
            static_cast<long long>(bytesBelow("/private/var/root")) - static_cast<long long>(rootBefore);
        std::printf("%-34s %8.1f MB %9.2f s %10ld KiB %10ld KiB %8.2f s %8lld B %10lld B  %s, %zu references\n",
                    c.name,
                    static_cast<double>(st.st_size) / 1e6, seconds, self.ru_maxrss, reader.ru_maxrss,
                    static_cast<double>(reader.ru_utime.tv_sec + reader.ru_stime.tv_sec) +
                        static_cast<double>(reader.ru_utime.tv_usec + reader.ru_stime.tv_usec) / 1e6,
                    written, rootGained, read.failure ? "unreadable" : "read", read.folders.size());
        return true;
    });
}

}  // namespace

int main() {
    if (!insideDeviceSandbox("messages-database-bench")) return 2;
    const std::string populated = "/private/var/root/populated-sms.db";
    std::filesystem::copy_file(kDatabase, populated, std::filesystem::copy_options::overwrite_existing);
    const Case cases[] = {
        {"the populated device's database", [] { return true; }},
        {"an ordinary database of 300 MB", [] { return plantOrdinary(uint64_t{300} << 20); }},
        {"32,000 views", [] { return execute(DevicePopulate::manyViewsSQL(32000)); }},
        {"a CHECK list of 2,000,000 items", [] { return execute(DevicePopulate::longCheckSQL(2000000)); }},
    };
    std::printf("%-34s %11s %11s %14s %14s %10s %10s %12s\n", "case", "file", "time", "root's peak", "reader's peak",
                "reader CPU", "root wrote", "root gained");
    for (const auto& c : cases) runCase(c, populated);
    std::filesystem::copy_file(populated, kDatabase, std::filesystem::copy_options::overwrite_existing);
    unlink(populated.c_str());
    return 0;
}
