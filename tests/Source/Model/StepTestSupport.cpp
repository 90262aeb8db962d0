/*
 * Supports step tests on a populated device. snapshot walks "/" recursively, skipping host-mounted
 * trees and the program's own volatile files, and records each item's state with hashes and
 * owners. PopulatedDevice populates once, then keeps a baseline snapshot, the registry database's
 * state and every regular file's bytes; reset compares a current snapshot with that baseline,
 * removes what is new, restores what differs and re-reads every touched path and its parent.
 * expectationFor turns planted items' tags into what a step should take. The log helpers split the
 * log into blank-line-separated chunks and resolve them against "In dir" headers into canonical
 * paths, so they compare with snapshot paths.
 */
#include "StepTestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSFileManager.h"
#include "Model/SWBackupRecord.h"
#include "MobileCoreServices/LSRegistrationDatabase.h"
#include "Services/SWConfig.h"
#include "TestSupport.h"

namespace StepTest {

namespace {

// Mounted from the host, or shown by the sandbox: not the device's own.
bool isHostTree(const std::string& path) {
    for (const char* root : {"/usr", "/etc", "/proc", "/dev", "/opt", "/sys", "/run", "/lib", "/lib64", "/lib32",
                             "/Applications/Sweepora.app"}) {
        // A prefix counts only at a component boundary: "/usr" matches "/usr" and "/usr/lib" but
        // not "/usrdata".
        size_t n = std::strlen(root);
        if (path.compare(0, n, root) == 0 && (path.size() == n || path[n] == '/')) return true;
    }
    return false;
}

// The walk starts from "", which opens "/" yet makes children "/name" rather than "//name". All
// names are read and the directory is closed before recursing, so only one directory handle is
// open at a time.
void walk(const std::string& folder, Snapshot& out) {
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    for (const auto& name : names) {
        std::string path = folder + "/" + name;
        // A skipped folder is never descended, so everything below it is left out as well.
        if (isHostTree(path) || isVolatile(path)) continue;
        auto state = SWTest::itemStateAt(path, SWTest::ItemDetail::HashAndOwners);
        // Items whose state cannot be read are left out of the snapshot rather than failing the
        // walk.
        if (!state) continue;
        out[path] = *state;
        if (S_ISDIR(state->mode)) walk(path, out);
    }
}

// True for the root itself or anything below it at a slash, so "/a/bc" is not under "/a/b".
bool isUnder(const std::string& path, const std::string& root) {
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// Loops over short writes and retries on EINTR; a write of zero bytes counts as failure so the
// loop cannot spin forever.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Sets an item's times (a link's own) to the given modification time.
bool setTime(const std::string& path, long long mtimeNs) {
    struct timespec times[2];
    // Access and modification times both get the one value; 1500000000123456789 ns gives tv_sec
    // 1500000000 and tv_nsec 123456789.
    times[0].tv_sec = times[1].tv_sec = mtimeNs / 1000000000LL;
    times[0].tv_nsec = times[1].tv_nsec = mtimeNs % 1000000000LL;
    return utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

const char* runModeName(RunMode mode) {
    switch (mode) {
        case RunMode::Analysis: return "Analysis";
        case RunMode::TestRun: return "TestRun";
        case RunMode::Deletion: return "Deletion";
    }
    // Reached only for a value outside the enum's three cases.
    return "?";
}

bool isBackupName(const std::string& path) {
    const std::string suffix = ".SweeporaBackup";
    // The name must be strictly longer than the suffix, so a path that is exactly
    // ".SweeporaBackup" does not count.
    return path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> plantForeignBackups() {
    const std::string tmp = "/private/var/tmp", containers = "/private/var/mobile/Containers";
    // Ownership is set with lchown after writing; failing to set it throws, because a planted name
    // with the wrong owner would not test what it should.
    auto plant = [](const std::string& path, const std::string& bytes, uid_t owner) {
        SWTest::writeFile(path, bytes);
        if (lchown(path.c_str(), owner, owner) != 0) throw std::runtime_error("cannot plant " + path);
    };
    // mkdir results are ignored so folders the device already has are simply reused.
    mkdir((tmp + "/cache").c_str(), 0755);
    plant(tmp + "/cache/state", "root's cache", 0);
    plant(tmp + "/cache.SweeporaBackup", "root's metadata file, renamed", 0);
    mkdir(containers.c_str(), 0755);
    mkdir((containers + "/Bundle").c_str(), 0755);
    plant(containers + "/Bundle/bundle.plist", "root's bundle", 0);
    plant(containers + "/Bundle.SweeporaBackup", "root's metadata file, renamed", 0);
    plant(tmp + "/sshstate", "root's state", 0);
    // Unlike the others, this backup-named file is owned by uid 501 while the file beside it stays
    // root's.
    plant(tmp + "/sshstate.SweeporaBackup", "planted", 501);
    // Only the three backup-suffixed names are answered, not the items planted beside them.
    return {tmp + "/cache.SweeporaBackup", containers + "/Bundle.SweeporaBackup", tmp + "/sshstate.SweeporaBackup"};
}

std::string notMadeByATestRunLine(const std::string& path) {
    return "Skipping " + path + ": not a backup made by a test run\n";
}

bool isVolatile(const std::string& path) {
    // Computed once per process and made canonical so that it compares with the canonical paths
    // snapshots carry; starts_with also matches any sibling sharing the log path as a prefix.
    static const std::string log = canonical(SWConfig::logFilePath());
    // Root's record of test-run moves, like the log, is the program's own.
    static const std::string record = canonical(SWBackupRecord::kDefaultFolder);
    // Their test-run backups too. The registry's database is written again
    // whenever the device is populated again (its records carry the
    // folders' times).
    return path.starts_with(log) || path.starts_with(kDeviceToolLogPath) || isUnder(path, kDeviceToolStateDir) ||
           isUnder(path, record) || path == record || path == kLSRegistrationDatabasePath;
}

Snapshot snapshot() {
    Snapshot out;
    walk("", out);
    return out;
}

// ---- the populated device ---------------------------------------------------------------

PopulatedDevice& PopulatedDevice::shared() {
    // Heap-allocated and never deleted, so no destructor runs at exit; if the constructor throws,
    // the next call tries to initialize again.
    static PopulatedDevice* device = new PopulatedDevice();
    return *device;
}

PopulatedDevice::PopulatedDevice() {
    const char* ios = std::getenv("SWEEPORA_IOS_VERSION");
    // An unset or empty variable falls back to "13.0".
    ios_ = ios && *ios ? ios : "13.0";
    if (!SWTest::insideDevice()) throw std::runtime_error("the populated device exists only inside a sandbox");
    if (!populate()) throw std::runtime_error("cannot populate the device");
    // The baseline is taken only after populating succeeds; the registry database is recorded
    // separately because isVolatile keeps it out of every snapshot.
    baseline_ = snapshot();
    if (auto state = SWTest::itemStateAt(kLSRegistrationDatabasePath, SWTest::ItemDetail::HashAndOwners))
        unsnapshotted_.emplace(kLSRegistrationDatabasePath, *state);
    for (const Snapshot* items : {&baseline_, &unsnapshotted_}) {
        for (const auto& [path, state] : *items) {
            // Bytes are kept for regular files only, since restore must rewrite contents that the
            // recorded state holds only as hashes.
            if (S_ISREG(state.mode)) contents_[path] = SWTest::readFile(path);
        }
    }
}

bool PopulatedDevice::populate() {
    // One image of "/" is shared by every call.
    static DeviceImage image("/");
    DevicePopulate populator(image, ios_, DevicePopulateOptions{2});
    std::string error;
    if (!populator.populate(error)) {
        std::fprintf(stderr, "populate: %s\n", error.c_str());
        return false;
    }
    items_ = populator.items();
    apps_ = populator.apps();
    return true;
}

bool PopulatedDevice::restore(const std::string& path, const ItemState& state) {
    const char* at = path.c_str();
    struct stat st;
    bool exists = lstat(at, &st) == 0;
    // A folder keeps its entries (each is restored on its own); anything
    // else is made anew, so that a hard link made since shares nothing.
    if (exists && !(S_ISDIR(state.mode) && S_ISDIR(st.st_mode))) {
        if (!NSFileManager::removeItemAtPath(path)) return false;
        exists = false;
    }
    if (S_ISDIR(state.mode)) {
        if (!exists && mkdir(at, 0700) != 0) return false;
    } else if (S_ISLNK(state.mode)) {
        if (symlink(state.content.c_str(), at) != 0) return false;
    } else if (S_ISREG(state.mode)) {
        // O_EXCL and O_NOFOLLOW make the open fail if anything reappeared at the path after the
        // removal above.
        int fd = open(at, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        // A path with no recorded bytes is inserted by operator[] and written as an empty file.
        const std::string& bytes = contents_[path];
        bool written = writeAll(fd, bytes);
        close(fd);
        if (!written) return false;
    } else if (S_ISFIFO(state.mode)) {
        if (mkfifo(at, 0600) != 0) return false;
    } else {
        // Other kinds, such as sockets or device nodes, cannot be recreated and count as failure.
        return false;
    }
    // Owners go before the mode because changing owners can clear set-id bits; links keep their
    // mode, since chmod would follow them.
    if (lchown(at, state.uid, state.gid) != 0) return false;
    if (!S_ISLNK(state.mode) && chmod(at, state.mode & 07777) != 0) return false;
    // The time is set last because writing the contents moves the modification time.
    return setTime(path, state.mtimeNs);
}

std::vector<std::string> PopulatedDevice::reset() { return reset(snapshot()); }

std::vector<std::string> PopulatedDevice::reset(const Snapshot& now) {
    // What is written again or removed, and the folders that held it, whose
    // times those changes moved: read again at the end.
    std::set<std::string> touched;
    // Records the path and its folder; "/private/x" adds "/private", and "/x" adds "/".
    auto touch = [&touched](const std::string& path) {
        touched.insert(path);
        size_t slash = path.rfind('/');
        touched.insert(slash == 0 ? "/" : path.substr(0, slash));
    };
    std::string removed;
    for (const auto& [path, state] : now) {
        // removed holds the last item taken out, so entries that follow it in path order and lie
        // below it are skipped; a failed removal shows up later as "extra".
        if (baseline_.count(path) || (!removed.empty() && isUnder(path, removed))) continue;
        NSFileManager::removeItemAtPath(path);
        removed = path;
        touch(path);
    }
    std::vector<std::string> differences;
    auto bringBack = [&](const std::string& path, const ItemState& state, const ItemState* current) {
        // Items already equal to the baseline are neither touched nor rewritten, which keeps their
        // folders' times intact.
        if (current && *current == state) return;
        touch(path);
        // The failure message takes errno's text as left by the call that failed inside restore.
        if (!restore(path, state)) differences.push_back("cannot restore " + path + ": " + std::strerror(errno));
    };
    for (const auto& [path, state] : baseline_) {
        auto it = now.find(path);
        bringBack(path, state, it == now.end() ? nullptr : &it->second);
    }
    for (const auto& [path, state] : unsnapshotted_) {
        // These items are absent from every snapshot, so their current state is read directly.
        auto current = SWTest::itemStateAt(path, SWTest::ItemDetail::HashAndOwners);
        bringBack(path, state, current ? &*current : nullptr);
    }
    // Every other item was as populated in the snapshot given.
    for (const auto& path : touched) {
        // "/" is never checked or given back its time.
        if (path == "/") continue;
        const ItemState* expected = nullptr;
        if (auto it = baseline_.find(path); it != baseline_.end()) expected = &it->second;
        // An entry of unsnapshotted_ takes precedence over the baseline's for the same path.
        if (auto it = unsnapshotted_.find(path); it != unsnapshotted_.end()) expected = &it->second;
        auto current = SWTest::itemStateAt(path, SWTest::ItemDetail::HashAndOwners);
        if (!expected) {
            if (current) differences.push_back("extra " + path);
            continue;
        }
        if (!current) {
            differences.push_back("missing " + path);
            continue;
        }
        // A folder's time too, once its entries are back.
        if (S_ISDIR(expected->mode) && S_ISDIR(current->mode) && current->mtimeNs != expected->mtimeNs) {
            if (!setTime(path, expected->mtimeNs)) differences.push_back("cannot restore the time of " + path);
        }
        // The final comparison uses sameAs rather than ==, so it may differ from the check that
        // chose what to restore.
        if (!expected->sameAs(*current)) differences.push_back("changed " + path);
    }
    return differences;
}

std::set<std::string> PopulatedDevice::tagged(const std::string& tag) const {
    std::set<std::string> out;
    for (const auto& item : items_) {
        for (const auto& t : item.tags) {
            // Tags must match whole: "ATTACHMENTS" does not match an item tagged "ATTACHMENTS/1".
            if (t == tag) out.insert(item.path);
        }
    }
    return out;
}

// ---- expectations -----------------------------------------------------------------------

Expectation expectationFor(const std::vector<DevicePlantedItem>& items, const std::string& step, int variant,
                           RunMode mode) {
    Expectation expected;
    for (const auto& item : items) {
        for (const auto& tag : item.tags) {
            // A tag is "STEP" or "STEP/qualifier", split at the first slash; an unqualified tag of
            // the step is always taken and logged.
            size_t slash = tag.find('/');
            std::string key = tag.substr(0, slash);
            std::string qualifier = slash == std::string::npos ? "" : tag.substr(slash + 1);
            if (key != step) continue;
            bool take = false;
            bool logged = true;
            if (qualifier.empty()) {
                take = true;
            } else if (step == "ATTACHMENTS") {
                if (qualifier == "1") take = variant == 1;
                if (qualifier == "2") take = variant == 2;
                // "ATTACHMENTS/1-emptied" is taken only for variant 1 in a Deletion run; unknown
                // qualifiers are never taken.
                if (qualifier == "1-emptied") take = variant == 1 && mode == RunMode::Deletion;
            } else if (step == "FILETYPECLEANUP") {
                if (qualifier == "noanalysis") take = mode != RunMode::Analysis;
                if (qualifier == "apps") take = variant == 1;
            } else if (qualifier == "link" || qualifier == "purge") {
                take = mode == RunMode::Deletion;
                logged = false;
            }
            if (!take) continue;
            (logged ? expected.units : expected.unlogged).insert(item.path);
        }
    }
    return expected;
}

std::set<std::string> expand(const std::set<std::string>& units, const Snapshot& before) {
    std::set<std::string> out;
    for (const auto& unit : units) {
        // Starts at the unit, or at the next path if the unit is absent, and collects entries in
        // path order while they remain under the unit.
        auto it = before.lower_bound(unit);
        for (; it != before.end() && isUnder(it->first, unit); ++it) out.insert(it->first);
    }
    return out;
}

// ---- the log ------------------------------------------------------------------------------

std::string canonical(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    // Using <= processes the last component; i becomes size+1 after it and ends the loop. Empty
    // and "." parts are dropped, ".." is kept.
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(i, end - i);
        if (!part.empty() && part != ".") parts.push_back(part);
        i = end + 1;
    }
    if (!parts.empty()) {
        // "//User/./Library" becomes "/private/var/mobile/Library", "tmp/x" becomes
        // "/private/var/tmp/x", and an empty path gives "/".
        if (parts[0] == "var") {
            parts.insert(parts.begin(), "private");
        } else if (parts[0] == "tmp") {
            parts[0] = "tmp";
            parts.insert(parts.begin(), {"private", "var"});
        } else if (parts[0] == "User") {
            parts[0] = "mobile";
            parts.insert(parts.begin(), {"private", "var"});
        }
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string logText() { return SWTest::readFile(SWConfig::logFilePath()); }

namespace {

// Every path a log names, canonical, with where its text starts and where
// the next text starts (after the blank line that ends it), in order;
// titles, the summary and messages are left out.
void forEachLoggedPath(const std::string& text,
                       const std::function<void(const std::string& path, size_t begin, size_t end)>& action) {
    // Chunks starting with these texts are titles, summaries or messages, not paths.
    static const char* const notPaths[] = {"#", "Date: ", "Number of files: ", "An error occurred", "Skipping",
                                           "Reading package lists", "Purging", "No filetypes"};
    std::string directory = "/";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\n\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string chunk = text.substr(pos, end - pos);
        size_t begin = pos;
        // begin..pos spans the chunk and the blank line after it, so removing that span takes the
        // entry out whole.
        pos = std::min(end + 2, text.size());
        // An "In dir" header sets the folder that later relative entries are joined to, up to its
        // closing "\n##".
        if (chunk.rfind("\n##\nIn dir: ", 0) == 0) {
            size_t start = std::strlen("\n##\nIn dir: ");
            size_t last = chunk.rfind("\n##");
            directory = chunk.substr(start, last - start);
            continue;
        }
        if (chunk.empty() || chunk[0] == '\n') continue;
        bool skip = false;
        for (const char* prefix : notPaths) skip = skip || chunk.rfind(prefix, 0) == 0;
        // A section title: its last line is a rule of "#" or "-".
        size_t lastLine = chunk.rfind('\n');
        // Only chunks of several lines are checked for a rule; a one-line chunk made of "#" or "-"
        // still counts as a path.
        if (lastLine != std::string::npos && lastLine + 1 < chunk.size()) {
            std::string rule = chunk.substr(lastLine + 1);
            skip = skip || rule.find_first_not_of('#') == std::string::npos ||
                   rule.find_first_not_of('-') == std::string::npos;
        }
        if (skip) continue;
        // An entry starting with "/" is absolute; anything else is joined to the current directory
        // before canonicalising.
        action(canonical(chunk[0] == '/' ? chunk : directory + "/" + chunk), begin, pos);
    }
}

}  // namespace

std::vector<std::string> loggedPaths(bool withVolatile) {
    std::vector<std::string> paths;
    forEachLoggedPath(logText(), [&](const std::string& path, size_t, size_t) {
        // Host trees are always dropped; volatile paths only when withVolatile is false.
        if (isHostTree(path) || (!withVolatile && isVolatile(path))) return;
        paths.push_back(path);
    });
    return paths;
}

size_t leaveOutHostEntries(std::string& log) {
    std::string kept;
    size_t from = 0, count = 0;
    forEachLoggedPath(log, [&](const std::string& path, size_t begin, size_t end) {
        if (!isHostTree(path)) return;
        // Copies the text between the previous host entry and this one, so each host entry and its
        // trailing blank line are left out; the tail after the last one is appended below.
        kept.append(log, from, begin - from);
        from = end;
        ++count;
    });
    kept.append(log, from);
    log = std::move(kept);
    return count;
}

}  // namespace StepTest
