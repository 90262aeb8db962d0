#include "Model/SWCore+Steps.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pwd.h>
#include <sys/random.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <memory>
#include <utility>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWFileDescriptor.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"

// The messages database as the attachments step reads it: the folders that
// messages still refer to.
//
// The mobile user writes the database, the files beside it and its schema,
// and SQLite was not made for hostile input: a schema can make it work or
// allocate far beyond the file's size, rows can walk one chain of pages
// again and again, and opened by root in the owner's folder it would create
// and hand over side files there. So root reads none of it itself. It checks
// that the database and its side files are the folder owner's own (one name
// each, within the limits), then starts a process afresh (fork and exec of
// this very executable, whichever it is, with kReaderArgument) that drops to
// that owner (no groups, no new privileges) under limits on its memory, its
// processor time and the files it may grow, and reads the database in place
// with the owner's rights, as any reader does: SQLite chooses the side files
// itself. The process writes the referenced folders into a pipe; root reads
// them within a byte budget and a time limit, checks each as hostile input,
// and ends the process at once at the run's stop request.

namespace {

// The database and its statements, each released on every path; a
// statement is declared after the database so that it goes first.
struct SQLiteDatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct SQLiteStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SQLiteDatabase = std::unique_ptr<sqlite3, SQLiteDatabaseCloser>;
using SQLiteStatement = std::unique_ptr<sqlite3_stmt, SQLiteStatementFinalizer>;

SQLiteStatement prepareStatement(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* prepared = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &prepared, nullptr);
    SQLiteStatement statement(prepared);
    if (rc != SQLITE_OK) statement.reset();
    return statement;
}

// The work SQLite does for the read, looked at every kProgressPeriod steps
// of its machine: it ends the statement once the budget is spent.
constexpr int kProgressPeriod = 1000;

int onSQLiteProgress(void* context) {
    auto& periodsLeft = *static_cast<uint64_t*>(context);
    if (periodsLeft == 0) return 1;
    --periodsLeft;
    return 0;
}

// The owner writes the schema too, so nothing in it is taken on trust: no
// function or virtual table that the schema names runs, triggers and views
// are off, the schema cannot be written, nothing else is attached, and
// each page's cells are checked before use.
bool defendConnection(sqlite3* db) {
    const std::pair<int, int> settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},   {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto& [option, value] : settings) {
        if (sqlite3_db_config(db, option, value, nullptr) != SQLITE_OK) return false;
    }
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    return sqlite3_exec(db, "pragma cell_size_check = on", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The name of the attachments' file-name column (the fifth, index 4), when
// the table is an ordinary table of stored columns: a view may be a query
// without end, a computed column anything, and a virtual table's module
// decides what a scan does (an R*Tree whose nodes name each other walks the
// same rows again and again). Only the scan of stored rows costs in
// proportion to what is stored.
std::optional<std::string> fileNameColumn(sqlite3* db, const char* table) {
    auto one = [&](const char* sql) -> std::optional<std::string> {
        SQLiteStatement statement = prepareStatement(db, sql);
        if (!statement || sqlite3_bind_text(statement.get(), 1, table, -1, SQLITE_STATIC) != SQLITE_OK ||
            sqlite3_step(statement.get()) != SQLITE_ROW)
            return std::nullopt;
        const unsigned char* text = sqlite3_column_text(statement.get(), 0);
        if (!text) return std::nullopt;
        std::string value(reinterpret_cast<const char*>(text));
        if (sqlite3_step(statement.get()) != SQLITE_DONE) return std::nullopt;
        return value;
    };
    // Hidden columns are computed ones, or a virtual table's.
    if (one("select type from pragma_table_list(?1) where schema = 'main'") != "table" ||
        one("select count(*) from pragma_table_xinfo(?1) where hidden != 0") != "0")
        return std::nullopt;
    return one("select name from pragma_table_xinfo(?1) where cid = 4");
}

std::string quotedIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// ---- the reading process ----------------------------------------------------------------

// The first argument that makes a start of any of the program's executables
// (the application's, a test program's) the database's reader, before the
// rest of the program starts; the others follow in this order.
constexpr const char* kMessagesReaderArgument = "--sweepora-read-messages-database";
enum MessagesReaderArgument : int {
    kReaderPath = 2,
    kReaderTable,
    kReaderValueBytes,
    kReaderSteps,
    kReaderMemoryBytes,
    kReaderArgumentCount,
};
constexpr int kReaderFailed = 3;
constexpr size_t kReaderOutputChunk = size_t{64} << 10;

bool writeWhole(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The address space the process may still take: what it holds once started
// (the sanitizers' reservations included) and the given allowance.
bool limitAddressSpace(uint64_t allowance) {
    FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm) return false;
    unsigned long long pages = 0;
    const bool read = std::fscanf(statm, "%llu", &pages) == 1;
    std::fclose(statm);
    if (!read) return false;
    const uint64_t now = static_cast<uint64_t>(pages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const struct rlimit limit = {now + allowance, now + allowance};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Reads the attachments' file names and writes the folder of each, as
// normalised, ended by a NUL. false when the database cannot be read whole.
bool writeReferencedFolders(const char* path, const char* table, uint64_t valueBytes, uint64_t steps) {
    // Read-only, never created, and never through a link.
    sqlite3* openedDatabase = nullptr;
    int opened = sqlite3_open_v2(path, &openedDatabase, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    SQLiteDatabase db(openedDatabase);
    if (opened != SQLITE_OK || !defendConnection(db.get())) return false;
    uint64_t periodsLeft = steps / kProgressPeriod;
    sqlite3_progress_handler(db.get(), kProgressPeriod, onSQLiteProgress, &periodsLeft);

    // The schema is read whole first (its statements may be longer than a
    // path); from here on no value longer than a path is handed out, the
    // default of a column added later included.
    auto column = fileNameColumn(db.get(), table);
    if (!column) return false;
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, static_cast<int>(std::min<uint64_t>(valueBytes, INT32_MAX)));
    SQLiteStatement statement =
        prepareStatement(db.get(), "select " + quotedIdentifier(*column) + " from main." + quotedIdentifier(table));
    if (!statement) return false;

    std::string output;
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement.get(), 0);
        if (!text) continue;
        // The folder that holds the attachment, normalised; a name that
        // climbs out of where it starts protects nothing.
        auto file = SWCoreSteps::normalisedAttachmentPath(reinterpret_cast<const char*>(text));
        if (!file) continue;
        size_t slash = file->rfind('/');
        if (slash != std::string::npos) output.append(*file, 0, slash == 0 ? 1 : slash);
        output += '\0';
        if (output.size() >= kReaderOutputChunk) {
            if (!writeWhole(STDOUT_FILENO, output.data(), output.size())) return false;
            output.clear();
        }
    }
    statement.reset();
    // A database that breaks off in the middle is not a list of every
    // attachment still shown: nothing may be deleted on its word.
    return step == SQLITE_DONE && writeWhole(STDOUT_FILENO, output.data(), output.size());
}

[[noreturn]] void runMessagesReader(int argc, char** argv) {
    // Started by root as the database's owner, and never as root itself.
    if (argc != kReaderArgumentCount || getuid() == 0 || geteuid() == 0) _exit(kReaderFailed);
    uint64_t numbers[kReaderArgumentCount] = {};
    for (int i = kReaderValueBytes; i < kReaderArgumentCount; ++i) {
        char* end = nullptr;
        errno = 0;
        numbers[i] = std::strtoull(argv[i], &end, 10);
        if (errno != 0 || end == argv[i] || *end != '\0') _exit(kReaderFailed);
    }
    const uint64_t memory = numbers[kReaderMemoryBytes];
    // SQLite's own limit answers an allocation beyond it with an error; the
    // address space ends anything else.
    if (!limitAddressSpace(memory)) _exit(kReaderFailed);
    sqlite3_hard_heap_limit64(static_cast<sqlite3_int64>(std::min<uint64_t>(memory, INT64_MAX)));
    const bool read =
        writeReferencedFolders(argv[kReaderPath], argv[kReaderTable], numbers[kReaderValueBytes], numbers[kReaderSteps]);
    _exit(read ? 0 : kReaderFailed);
}

// Run before the program's own initialisers: a reader starts nothing else
// of the program, and leaves without running anything at exit.
__attribute__((constructor(101))) void startMessagesReaderWhenAsked(int argc, char** argv, char**) {
    if (argc > 1 && argv && argv[1] && std::strcmp(argv[1], kMessagesReaderArgument) == 0) runMessagesReader(argc, argv);
}

// ---- root's side -------------------------------------------------------------------------

struct CheckedDatabase {
    std::string path;  // as the device names it, without links
    uid_t owner = 0;
    gid_t group = 0;
    uint64_t dataBytes = 0;
};

// The database at path when it and each side file present are regular
// files of its folder's owner, with one name each (a second name may be one
// that owner made for a file of root's), within the limits; and that owner
// is a user other than root, with an account.
std::optional<CheckedDatabase> checkedDatabase(const std::string& path, const SWMessagesDatabaseLimits& limits) {
    std::string name;
    SWFileDescriptor folder = SWSafePath::openParent(path, name);
    struct stat folderStat;
    if (!folder || name.empty() || name == "." || fstat(folder.get(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode) ||
        folderStat.st_uid == 0)
        return std::nullopt;
    CheckedDatabase database;
    database.owner = folderStat.st_uid;
    uint64_t total = 0;
    for (const char* suffix : {"", "-wal", "-journal", "-shm"}) {
        const bool main = *suffix == '\0';
        // Looked at, not opened: nothing of it runs for root.
        SWFileDescriptor file(openat(folder.get(), (name + suffix).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!file && errno == ENOENT && !main) continue;
        struct stat st;
        if (!file || fstat(file.get(), &st) != 0 || !SWIsSoleRegularFileOf(st, database.owner) || st.st_size < 0)
            return std::nullopt;
        // The log's index is SQLite's, made after the log.
        if (std::strcmp(suffix, "-shm") == 0) continue;
        const auto size = static_cast<uint64_t>(st.st_size);
        if (!main && size > limits.maximumSideFileBytes) return std::nullopt;
        total += size;
        database.dataBytes += std::min(static_cast<uint64_t>(st.st_blocks) * 512, size);
    }
    if (total > limits.maximumBytes) return std::nullopt;
    auto folderPath = SWSafePath::pathOfDescriptor(folder.get());
    if (!folderPath) return std::nullopt;
    database.path = (*folderPath == "/" ? "" : *folderPath) + "/" + name;
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(database.owner, &entry, buffer, sizeof buffer, &found) != 0 || !found) return std::nullopt;
    database.group = found->pw_gid;
    return database;
}

// What the reading process may take, following the files' data.
struct ReaderLimits {
    uint64_t memoryBytes;
    uint64_t seconds;
    uint64_t wallSeconds;
    uint64_t steps;
    uint64_t fileBytes;
};

ReaderLimits readerLimitsFor(uint64_t data, const SWMessagesDatabaseLimits& limits) {
    ReaderLimits reader{};
    reader.memoryBytes = std::min(limits.maximumMemoryBytes,
                                  limits.memoryBytes + data / std::max<uint64_t>(limits.dataBytesPerMemoryByte, 1));
    reader.seconds =
        std::min(limits.maximumSeconds, limits.seconds + data / std::max<uint64_t>(limits.dataBytesPerSecond, 1));
    reader.wallSeconds = 2 * reader.seconds + limits.wallSlackSeconds;
    reader.steps = limits.steps + limits.stepsPerByte * data;
    // The one file SQLite may grow: the log's index ("-shm", 32 KiB for
    // every 4096 frames of more than 512 bytes each).
    reader.fileBytes = (uint64_t{1} << 20) + data / 64;
    return reader;
}

void endReader(pid_t pid) {
    kill(pid, SIGKILL);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The reader's answer as it arrives: folders ended by NULs, each no longer
// than a value, already normalised, all of them within the budget.
class ReaderAnswer {
public:
    ReaderAnswer(uint64_t valueBytes, uint64_t budget) : valueBytes_(valueBytes), budget_(budget) {}

    bool take(std::string_view bytes) {
        while (!bytes.empty()) {
            const size_t end = bytes.find('\0');
            const std::string_view part = bytes.substr(0, end);
            if (pending_.size() + part.size() > valueBytes_) return false;
            pending_.append(part);
            if (end == std::string_view::npos) return true;
            bytes.remove_prefix(end + 1);
            if (SWCoreSteps::normalisedAttachmentPath(pending_) != pending_) return false;
            kept_ += pending_.size() + sizeof(std::string);
            if (kept_ > budget_) return false;
            folders_.push_back(std::move(pending_));
            pending_.clear();
        }
        return true;
    }
    bool complete() const { return pending_.empty(); }
    std::vector<std::string> folders() && { return std::move(folders_); }

private:
    uint64_t valueBytes_;
    uint64_t budget_;
    uint64_t kept_ = 0;
    std::string pending_;
    std::vector<std::string> folders_;
};

// How often root looks at the run's stop request and the time while the
// reader works.
constexpr int kReaderPollMilliseconds = 10;

SWMessagesDatabaseRead readInOwnersProcess(const CheckedDatabase& database, const char* table,
                                           const SWMessagesDatabaseLimits& limits, const std::function<bool()>& stop) {
    auto failed = [](SWMessagesDatabaseFailure why) { return SWMessagesDatabaseRead{{}, why}; };
    if (stop && stop()) return failed(SWMessagesDatabaseFailure::Stopped);
    const ReaderLimits reader = readerLimitsFor(database.dataBytes, limits);
    SWFileDescriptor executable(open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
    SWFileDescriptor nothing(open("/dev/null", O_RDWR | O_CLOEXEC));
    int ends[2];
    if (!executable || !nothing || pipe2(ends, O_CLOEXEC) != 0) return failed(SWMessagesDatabaseFailure::Unreadable);
    SWFileDescriptor answer(ends[0]);
    SWFileDescriptor answerWriter(ends[1]);

    // Everything the child needs is made before the fork: between the fork
    // of this threaded process and the exec it makes system calls only.
    std::vector<std::string> arguments(kReaderArgumentCount);
    arguments[0] = "sweepora-messages-reader";
    arguments[1] = kMessagesReaderArgument;
    arguments[kReaderPath] = database.path;
    arguments[kReaderTable] = table;
    arguments[kReaderValueBytes] = std::to_string(limits.valueBytes);
    arguments[kReaderSteps] = std::to_string(reader.steps);
    arguments[kReaderMemoryBytes] = std::to_string(reader.memoryBytes);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    char* environment[] = {nullptr};
    const struct rlimit cpu = {reader.seconds, reader.seconds + 1};
    const struct rlimit files = {reader.fileBytes, reader.fileBytes};
    const struct rlimit none = {0, 0};
    // The limits' signals and a broken pipe end the reader whatever this
    // process ignores or blocks.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    const pid_t parent = getpid();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(reader.wallSeconds);

    const pid_t pid = fork();
    if (pid == 0) {
        if (sigaction(SIGXCPU, &byDefault, nullptr) != 0 || sigaction(SIGXFSZ, &byDefault, nullptr) != 0 ||
            sigaction(SIGPIPE, &byDefault, nullptr) != 0 || sigprocmask(SIG_SETMASK, &noneBlocked, nullptr) != 0 ||
            dup2(nothing.get(), STDIN_FILENO) < 0 || dup2(answerWriter.get(), STDOUT_FILENO) < 0 ||
            dup2(nothing.get(), STDERR_FILENO) < 0 ||
            syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0 ||
            setrlimit(RLIMIT_FSIZE, &files) != 0 || setrlimit(RLIMIT_CORE, &none) != 0 || setgroups(0, nullptr) != 0 ||
            setgid(database.group) != 0 || setuid(database.owner) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || getppid() != parent)
            _exit(kReaderFailed);
        syscall(SYS_execveat, executable.get(), "", argv.data(), environment, AT_EMPTY_PATH);
        _exit(kReaderFailed);
    }
    answerWriter.reset();
    if (pid < 0) return failed(SWMessagesDatabaseFailure::Unreadable);

    auto end = [&](SWMessagesDatabaseFailure why) {
        endReader(pid);
        return failed(why);
    };
    auto timeLeft = [&]() -> std::optional<int> {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        return static_cast<int>(std::min<int64_t>(left.count(), kReaderPollMilliseconds));
    };
    ReaderAnswer folders(limits.valueBytes, limits.keptBytes + database.dataBytes);
    char buffer[size_t{64} << 10];
    for (bool reading = true; reading;) {
        if (stop && stop()) return end(SWMessagesDatabaseFailure::Stopped);
        auto wait = timeLeft();
        if (!wait) return end(SWMessagesDatabaseFailure::Unreadable);
        struct pollfd ready = {answer.get(), POLLIN, 0};
        int polled = poll(&ready, 1, *wait);
        if (polled < 0 && errno != EINTR) return end(SWMessagesDatabaseFailure::Unreadable);
        if (polled <= 0) continue;
        ssize_t n = read(answer.get(), buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0 || !folders.take(std::string_view(buffer, static_cast<size_t>(n))))
            return end(SWMessagesDatabaseFailure::Unreadable);
        reading = n > 0;
    }
    // The answer is whole once the reader says it read the database whole.
    for (;;) {
        int status = 0;
        pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !folders.complete())
                return failed(SWMessagesDatabaseFailure::Unreadable);
            return {std::move(folders).folders(), std::nullopt};
        }
        if (waited < 0 && errno != EINTR) return failed(SWMessagesDatabaseFailure::Unreadable);
        if (stop && stop()) return end(SWMessagesDatabaseFailure::Stopped);
        auto wait = timeLeft();
        if (!wait) return end(SWMessagesDatabaseFailure::Unreadable);
        poll(nullptr, 0, std::min(*wait, 1));
    }
}

}  // namespace

namespace SWCoreSteps {

SWMessagesDatabaseRead attachmentPathsFromSMSDatabase(const std::function<bool()>& stop) {
    return attachmentPathsFromSMSDatabase(kSWMessagesDatabasePath, {}, stop);
}

SWMessagesDatabaseRead attachmentPathsFromSMSDatabase(const std::string& path, const SWMessagesDatabaseLimits& limits,
                                                      const std::function<bool()>& stop) {
    auto database = checkedDatabase(path, limits);
    if (!database) return {{}, SWMessagesDatabaseFailure::Unreadable};
    const char* table = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0 ? "attachment" : "madrid_attachment";
    return readInOwnersProcess(*database, table, limits, stop);
}

std::optional<std::string> normalisedAttachmentPath(std::string_view path) {
    std::vector<std::string_view> parts;
    bool absolute = !path.empty() && path.front() == '/';
    if (path == "~" || path.starts_with("~/")) {
        // The home folder, however spelt, is one place.
        path.remove_prefix(1);
        absolute = true;
        parts = {"var", "mobile"};
    }
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Above the start of a relative name is nowhere known; above
            // "/" is "/".
            if (!parts.empty()) {
                parts.pop_back();
            } else if (!absolute) {
                return std::nullopt;
            }
            continue;
        }
        parts.push_back(part);
    }
    size_t home = 0;
    if (absolute) {
        auto startsWith = [&](std::initializer_list<std::string_view> prefix) {
            return parts.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), parts.begin());
        };
        if (startsWith({"private", "var", "mobile"})) {
            home = 3;
        } else if (startsWith({"var", "mobile"})) {
            home = 2;
        } else if (startsWith({"User"})) {
            home = 1;
        }
    }
    // Outside the home folder the path stays absolute, and an absolute path
    // is no ending of a path in the home folder.
    std::string result = absolute && home == 0 ? "/" : "";
    for (size_t i = home; i < parts.size(); ++i) {
        if (i > home) result += '/';
        result += parts[i];
    }
    return result;
}

}  // namespace SWCoreSteps

// ---- the references' index ---------------------------------------------------------------

namespace {

// The endings' hashes are taken modulo this prime, with a base chosen at
// random for each index, so that no set of names the mobile user chooses
// collides more than by chance.
constexpr uint64_t kReferenceHashPrime = (uint64_t{1} << 61) - 1;

__extension__ using ReferenceHashProduct = unsigned __int128;

uint64_t multiplyModuloPrime(uint64_t a, uint64_t b) {
    const ReferenceHashProduct product = static_cast<ReferenceHashProduct>(a) * b;
    uint64_t folded = static_cast<uint64_t>(product & kReferenceHashPrime) + static_cast<uint64_t>(product >> 61);
    if (folded >= kReferenceHashPrime) folded -= kReferenceHashPrime;
    return folded;
}

uint64_t randomReferenceHashBase() {
    uint64_t random = 0;
    if (getrandom(&random, sizeof random, 0) != sizeof random)
        random = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return 256 + random % (kReferenceHashPrime - 512);
}

}  // namespace

// The hash of a text with the character c put before it, where power is
// the base to the text's length: c * power + hash.
uint64_t SWAttachmentReferences::hashStep(uint64_t hash, uint64_t power, unsigned char c) const {
    uint64_t sum = multiplyModuloPrime(c + 1u, power) + hash;
    return sum >= kReferenceHashPrime ? sum - kReferenceHashPrime : sum;
}

SWAttachmentReferences::SWAttachmentReferences(const std::vector<std::string>& references)
    : base_(randomReferenceHashBase()) {
    std::unordered_map<std::string_view, size_t> index;
    for (const auto& reference : references) {
        // A file name without a folder names no attachment folder.
        if (reference.empty()) continue;
        auto [at, added] = index.try_emplace(reference, references_.size());
        if (added) references_.push_back({reference, 0});
        ++references_[at->second].count;
    }
    for (size_t i = 0; i < references_.size(); ++i) {
        const std::string& text = references_[i].text;
        uint64_t hash = 0, power = 1;
        for (size_t at = text.size(); at-- > 0;) {
            hash = hashStep(hash, power, static_cast<unsigned char>(text[at]));
            power = multiplyModuloPrime(power, base_);
        }
        byHash_.emplace(hash, i);
    }
}

bool SWAttachmentReferences::matches(std::string_view path, bool take) {
    if (references_.empty()) return false;
    uint64_t hash = 0, power = 1;
    for (size_t at = path.size(); at-- > 0;) {
        hash = hashStep(hash, power, static_cast<unsigned char>(path[at]));
        power = multiplyModuloPrime(power, base_);
        ++bytesLookedAt_;
        // Only whole components: "a2/GUID" is no ending of "/xa2/GUID".
        if (at > 0 && path[at - 1] != '/') continue;
        const std::string_view ending = path.substr(at);
        auto [first, last] = byHash_.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            Reference& reference = references_[it->second];
            if (reference.count == 0 || reference.text.size() != ending.size()) continue;
            bytesLookedAt_ += ending.size();
            if (reference.text != ending) continue;
            if (take) --reference.count;
            return true;
        }
    }
    return false;
}
