// The cleaning core's deletion primitives and folder helpers, in each of the
// three modes, inside a device sandbox (the log goes to the device's log file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "CoreTestSupport.h"
#include "Model/SWCore.h"
#include "Services/SWLogger.h"
#include "TestSupport.h"

using namespace CoreTest;

namespace {

// Analysis sets both the analyze and the backup flag, a test run sets only the backup flag, and a
// deletion clears both; setMode is the only place this mapping is made.
enum class Mode { Analysis, TestRun, Deletion };

// Supplies the SCOPED_TRACE labels and, with spaces replaced, the parameter names of the
// CorePrimitive instantiation.
const char* modeName(Mode mode) {
    switch (mode) {
        case Mode::Analysis: return "analysis";
        case Mode::TestRun: return "test run";
        case Mode::Deletion: return "deletion";
    }
    // Reached only by a value outside the three enumerators; it keeps every path of the function
    // returning.
    return "";
}

// An analysis keeps the backup flag set: it must still change nothing.
void setMode(SWCore& core, Mode mode) {
    // A test run is the backup flag without analysis, and a deletion clears both, so neither keeps
    // anything.
    core.setAnalyze(mode == Mode::Analysis);
    core.setBackup(mode != Mode::Deletion);
}

// Sets or clears the immutable flag, which makes removals and renames fail
// even for root. Answers false when the file system or the sandbox refuses.
bool setImmutable(const std::string& path, bool on) {
    // A read-only descriptor is enough for the flag ioctls, and O_NONBLOCK keeps the open from
    // waiting on a special file.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    // Read, modify, write: only FS_IMMUTABLE_FL changes and every other inode flag is written back
    // as it was read.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // The descriptor is closed whether the ioctls succeeded or not.
    close(fd);
    return ok;
}

// Each test gets a fresh temporary directory holding an empty folder t, a cleared device log and
// its own core, so counts and log entries start from zero.
class CoreTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        // Without this the entries of earlier tests would appear in logEntries and break every
        // exact log comparison below.
        SWLogger::file().clear();
        root = tmp / "t";
        folder(root);
    }

    std::string at(const std::string& relative) const { return root + "/" + relative; }
    std::set<std::string> logged() const {
        std::set<std::string> out;
        for (const auto& entry : logEntries()) {
            // Entries under the root lose the root and its slash, so "<root>/d/a" becomes "d/a";
            // any entry outside the root stays whole, so a stray one shows up in the comparison.
            out.insert(entry.rfind(root + "/", 0) == 0 ? entry.substr(root.size() + 1) : entry);
        }
        return out;
    }

    SWTest::TemporaryDirectory tmp;
    std::string root;
    SWCore core{nullptr};
};

// ---- the four primitives over one fixture ------------------------------------

// f (5 bytes), d/a (3), d/sub/b (2), l -> f, ld -> d, and a missing path.
struct Sizes {
    // Only f's size is fixed; folders' and links' own sizes depend on the file system and are
    // measured after the fixture is built.
    uint64_t f, d, sub, l, ld;
};

using Primitive = void (SWCore::*)(const SWCore::Paths&);

// One row per primitive and mode: the expected file count, the logged relative paths, every name
// left under the root afterwards, and a function giving the expected freed bytes from the measured
// sizes.
struct PrimitiveCase {
    const char* primitive;
    Primitive call;
    Mode mode;
    uint64_t count;
    std::set<std::string> logged;
    std::set<std::string> remaining;
    uint64_t (*bytes)(const Sizes&);
};

// Every name of the fixture; an analysis must leave exactly these.
const std::set<std::string> kAll = {"f", "d", "d/a", "d/sub", "d/sub/b", "l", "ld"};
// The fixture after each top-level item, links included, has been moved aside whole under its
// backup name.
const std::set<std::string> kEverythingBackedUp = {"f.SweeporaBackup",      "d.SweeporaBackup",
                                                   "d.SweeporaBackup/a",    "d.SweeporaBackup/sub",
                                                   "d.SweeporaBackup/sub/b", "l.SweeporaBackup",
                                                   "ld.SweeporaBackup"};
// delr logs the file, the folder and everything below it, but neither link.
const std::set<std::string> kTreeLog = {"f", "d", "d/a", "d/sub", "d/sub/b"};
// quickDel and quickDelLang log the four top-level items themselves, links included, and nothing
// inside d.
const std::set<std::string> kItemsLog = {"f", "d", "l", "ld"};

// Every deletion row expects zero freed bytes.
uint64_t none(const Sizes&) { return 0; }
uint64_t fileOnly(const Sizes&) { return 5; }
// delr: the three files (5 + 3 + 2) plus d/sub's own size; d's own size is not part of it.
uint64_t tree(const Sizes& s) { return 5 + 3 + 2 + s.sub; }
// quickDel: each top-level item's own size, links included, with nothing below d.
uint64_t ownSizes(const Sizes& s) { return 5 + s.d + s.l + s.ld; }
// quickDelLang: only what lies below d, its two files and d/sub, e.g. 3 + 2 + the measured size of
// d/sub.
uint64_t below(const Sizes& s) { return 3 + 2 + s.sub; }

std::vector<PrimitiveCase> primitiveCases() {
    Primitive del = &SWCore::del, delr = &SWCore::delr, quick = &SWCore::quickDel, lang = &SWCore::quickDelLang;
    // The missing path never counts in any row; del takes only the file, so in a test run d and
    // both links stay where they were.
    return {
        {"del", del, Mode::Analysis, 1, {"f"}, kAll, fileOnly},
        {"del", del, Mode::TestRun, 1, {"f"}, {"f.SweeporaBackup", "d", "d/a", "d/sub", "d/sub/b", "l", "ld"}, fileOnly},
        {"del", del, Mode::Deletion, 1, {"f"}, {"d", "d/a", "d/sub", "d/sub/b", "l", "ld"}, none},
        {"delr", delr, Mode::Analysis, 5, kTreeLog, kAll, tree},
        {"delr", delr, Mode::TestRun, 5, kTreeLog,
         {"f.SweeporaBackup", "d.SweeporaBackup", "d.SweeporaBackup/a", "d.SweeporaBackup/sub",
          "d.SweeporaBackup/sub/b", "l", "ld"},
         tree},
        {"delr", delr, Mode::Deletion, 5, kTreeLog, {"l", "ld"}, none},
        {"quickDel", quick, Mode::Analysis, 4, kItemsLog, kAll, ownSizes},
        {"quickDel", quick, Mode::TestRun, 4, kItemsLog, kEverythingBackedUp, ownSizes},
        {"quickDel", quick, Mode::Deletion, 4, kItemsLog, {}, none},
        {"quickDelLang", lang, Mode::Analysis, 4, kItemsLog, kAll, below},
        {"quickDelLang", lang, Mode::TestRun, 4, kItemsLog, kEverythingBackedUp, below},
        {"quickDelLang", lang, Mode::Deletion, 4, kItemsLog, {}, none},
    };
}

// Runs every PrimitiveCase inside CoreTestBase's sandbox.
class CorePrimitive : public CoreTestBase, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(CorePrimitive, CountsLogsAndActsByMode) {
    const PrimitiveCase& c = GetParam();
    file(at("f"), "hello");
    file(at("d/a"), "abc");
    file(at("d/sub/b"), "xy");
    // Both links have relative targets, so they resolve inside the root.
    link(at("l"), "f");
    link(at("ld"), "d");
    // Measured only after every entry exists, since a folder's own size can change as entries are
    // added.
    Sizes sizes{5, static_cast<uint64_t>(ownSize(at("d"))), static_cast<uint64_t>(ownSize(at("d/sub"))),
                static_cast<uint64_t>(ownSize(at("l"))), static_cast<uint64_t>(ownSize(at("ld")))};

    setMode(core, c.mode);
    (core.*c.call)({at("f"), at("d"), at("l"), at("ld"), at("missing")});

    EXPECT_EQ(core.fileCount(), c.count);
    EXPECT_EQ(core.freedSpace(), c.bytes(sizes));
    EXPECT_EQ(logged(), c.logged);
    // Together with the count check this means no item is logged twice and nothing is logged
    // without being counted.
    EXPECT_EQ(logEntries().size(), c.count) << "each counted item is logged once";
    EXPECT_EQ(names(root), c.remaining);
}

// gtest accepts only letters, digits and underscores in parameter names, so "test run" becomes
// "test_run", giving e.g. "delr_test_run".
INSTANTIATE_TEST_SUITE_P(AllModes, CorePrimitive, ::testing::ValuesIn(primitiveCases()),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& info) {
                             std::string name = std::string(info.param.primitive) + "_" + modeName(info.param.mode);
                             for (auto& ch : name) {
                                 if (ch == ' ') ch = '_';
                             }
                             return name;
                         });

// ---- links handed to the primitives --------------------------------------------------

TEST_F(CoreTestBase, LinksAreNeverFollowedByAnyPrimitive) {
    // Kept outside the root, so any walk that followed a link would change this snapshot.
    std::string outside = tmp / "outside";
    file(outside + "/keep", "precious");
    file(outside + "/sub/keep2", "precious");
    auto before = snapshot(outside);
    link(at("to-file"), outside + "/keep");
    link(at("to-folder"), outside);
    link(at("to-etc"), "/etc");

    // The same three links serve all modes, analysis first.
    for (Mode mode : {Mode::Analysis, Mode::TestRun, Mode::Deletion}) {
        SCOPED_TRACE(modeName(mode));
        setMode(core, mode);
        // Only the count is reset; freed space is not, but analysis runs first and del and delr
        // add nothing, so in analysis it holds only what quickDel added.
        core.setFileCount(0);
        core.del({at("to-file"), at("to-folder"), at("to-etc")});
        core.delr({at("to-file"), at("to-folder"), at("to-etc")});
        EXPECT_EQ(core.fileCount(), 0u) << "del: and delr: never count a link";
        EXPECT_EQ(names(root), (std::set<std::string>{"to-file", "to-folder", "to-etc"}));
        // quickDelLang counts the folder link without sizing anything through it, and quickDel
        // counts the two others, giving 3 in every mode.
        core.quickDelLang({at("to-folder")});
        core.quickDel({at("to-file"), at("to-etc")});
        if (mode == Mode::Analysis) {
            EXPECT_EQ(core.fileCount(), 3u);
            EXPECT_EQ(core.freedSpace(), static_cast<uint64_t>(ownSize(at("to-file")) + ownSize(at("to-etc"))))
                << "a link's own size, a link to a folder has nothing below it";
        } else {
            // Outside analysis the links themselves are removed or moved to their backup names.
            EXPECT_EQ(core.fileCount(), 3u) << "quickDel acts on the link itself";
            EXPECT_EQ(names(root).count("to-file"), 0u);
        }
        // The targets outside the root stay unchanged in every mode.
        EXPECT_EQ(snapshot(outside), before);
        // Put the links back for the next mode.
        for (const char* name : {"to-file", "to-folder", "to-etc"}) {
            // Only a test run leaves backup names; in the other modes the unlink finds nothing and
            // its result is ignored.
            unlink(at(std::string(name) + ".SweeporaBackup").c_str());
        }
        // Only links that are gone are made again, so the next mode starts from the same three.
        if (!exists(at("to-file"))) link(at("to-file"), outside + "/keep");
        if (!exists(at("to-folder"))) link(at("to-folder"), outside);
        if (!exists(at("to-etc"))) link(at("to-etc"), "/etc");
    }
    // The link to /etc must not have led any call into it.
    EXPECT_TRUE(exists("/etc/passwd"));
}

TEST_F(CoreTestBase, LinksOfOtherUsersInsideAPathAreNotFollowed) {
    // The mobile user replaces a folder on the way with a link to a folder of
    // the system; root's own links (such as /var and /tmp) are followed.
    std::string system = tmp / "system";
    file(system + "/Caches/keep", "system file");
    // Every call below reaches the system folder only through this link and must stop there.
    link(at("Library"), system, 501);
    setMode(core, Mode::Deletion);
    core.del({at("Library/Caches/keep")});
    core.delFolderContents(at("Library/Caches"), false);
    core.delFilesInFolderRecursive(at("Library"));
    // changeDir refuses the same link, so no relative path can lead through it later.
    EXPECT_FALSE(core.changeDir(at("Library/Caches")));
    EXPECT_EQ(core.fileCount(), 0u);
    EXPECT_TRUE(exists(system + "/Caches/keep"));

    // Made under /var/tmp, named through /tmp and checked through /private/var/tmp: the removal
    // must pass through root's own links.
    file("/var/tmp/sweepora-root-link-probe", "x");
    core.del({"/tmp/sweepora-root-link-probe"});
    EXPECT_EQ(core.fileCount(), 1u);
    EXPECT_FALSE(exists("/private/var/tmp/sweepora-root-link-probe"));
}

// ---- modes: the details ----------------------------------------------------------

// A backup, and what lies inside one, was counted when it was made: a test
// run neither moves it again nor counts it, whichever primitive meets it.
// A test run shows what a deletion would remove, a backup of an earlier run
// included: it counts (and sizes) each once, however many calls reach it,
// and moves neither it nor anything in it.
TEST_F(CoreTestBase, TestRunCountsAnExistingBackupOnceAndMovesNothing) {
    file(at("a.db.SweeporaBackup"), "12345678");
    file(at("logs.SweeporaBackup/upload.txt"), "1234");
    setMode(core, Mode::TestRun);
    // The same two backups are reached by four calls, the last walking the whole root.
    core.del({at("a.db.SweeporaBackup"), at("logs.SweeporaBackup/upload.txt")});
    core.quickDel({at("a.db.SweeporaBackup")});
    core.delr({at("logs.SweeporaBackup")});
    core.delFilesInFolderRecursive(root);
    // The file, the file in the folder's backup, then the folder itself.
    EXPECT_EQ(core.fileCount(), 3u);
    // The sizes of the two files, 8 + 4; the folder backup's own size is not added.
    EXPECT_EQ(core.freedSpace(), 8u + 4u);
    // Nothing is moved, so no name gains a second suffix.
    EXPECT_EQ(names(root), (std::set<std::string>{"a.db.SweeporaBackup", "logs.SweeporaBackup",
                                                  "logs.SweeporaBackup/upload.txt"}));
}

TEST_F(CoreTestBase, TestRunNeverReplacesWhateverHoldsTheBackupPath) {
    file(at("f"), "new");
    // Each target's backup path is already taken, in turn by a folder holding a folder, a folder
    // with a file, and a plain file.
    file(at("f.SweeporaBackup/old/inside"), "old");  // a folder where the file's backup goes
    file(at("d/x"), "new");
    file(at("d.SweeporaBackup/y"), "old");           // a folder with contents
    file(at("g"), "new");
    file(at("g.SweeporaBackup"), "old");             // a file
    auto before = names(root);
    setMode(core, Mode::TestRun);
    // None of the three can be moved aside, so none is counted and every name stays.
    core.delr({at("f"), at("d"), at("g")});
    EXPECT_EQ(core.fileCount(), 0u);
    EXPECT_EQ(names(root), before);
    EXPECT_EQ(SWTest::readFile(at("f.SweeporaBackup/old/inside")), "old");
    EXPECT_EQ(SWTest::readFile(at("g.SweeporaBackup")), "old");
    // Both the original and the occupant keep their contents: neither was overwritten.
    EXPECT_EQ(SWTest::readFile(at("g")), "new");
}

TEST_F(CoreTestBase, AnItemThatCannotBeRemovedOrMovedIsNeitherCountedNorLogged) {
    file(at("stuck"), "12");
    file(at("d/stuck"), "12");
    file(at("d/free"), "1");
    // Setting the flag needs a capability that the sandbox may lack; the test is then skipped
    // rather than failed.
    if (!setImmutable(at("stuck"), true) || !setImmutable(at("d/stuck"), true)) {
        GTEST_SKIP() << "the immutable flag is not available here";
    }
    // The destructor clears both flags at scope end, even when an EXPECT fails, so the temporary
    // directory can be removed.
    struct Cleanup {
        std::string a, b;
        ~Cleanup() {
            setImmutable(a, false);
            setImmutable(b, false);
        }
    } cleanup{at("stuck"), at("d/stuck")};

    setMode(core, Mode::Deletion);
    core.del({at("stuck")});
    core.delr({at("stuck"), at("d")});
    core.quickDel({at("stuck")});
    // Only d/free goes: stuck and d/stuck stay, and so does d, which still holds d/stuck.
    EXPECT_EQ(core.fileCount(), 1u);
    EXPECT_EQ(logged(), (std::set<std::string>{"d/free"})) << "the folder stays, so it is not reported";
    EXPECT_EQ(names(root), (std::set<std::string>{"stuck", "d", "d/stuck"}));

    SWLogger::file().clear();
    core.setFileCount(0);
    // Freed space is not reset; the deletion above leaves it at zero, as every deletion row
    // expects.
    setMode(core, Mode::TestRun);
    core.del({at("stuck")});
    core.delr({at("stuck")});
    core.quickDel({at("stuck")});
    core.quickDelLang({at("stuck")});
    EXPECT_EQ(core.fileCount(), 0u);
    EXPECT_EQ(core.freedSpace(), 0u);
    // An item that cannot be moved aside leaves no trace in the log.
    EXPECT_EQ(logText(), "");
}

// ---- folder and pattern helpers ----------------------------------------------------------

TEST_F(CoreTestBase, FolderContentsTakeDirectEntriesAndFoldersWhole) {
    file(at("F/a"), "1");
    file(at("F/sub/b"), "2");
    link(at("F/l"), "a");
    setMode(core, Mode::Deletion);
    // With true only the regular file a directly in F goes; the link and the folder sub stay.
    core.delFolderContents(at("F"), true);
    EXPECT_EQ(names(at("F")), (std::set<std::string>{"sub", "sub/b", "l"}));
    // With false the folder sub is taken whole with its file; the link still stays.
    core.delFolderContents(at("F"), false);
    EXPECT_EQ(names(at("F")), (std::set<std::string>{"l"}));
    EXPECT_EQ(logged(), (std::set<std::string>{"F/a", "F/sub/b", "F/sub"}));
    // A missing folder adds nothing: the count stays at a, sub/b and sub.
    core.delFolderContents(at("missing"), false);
    EXPECT_EQ(core.fileCount(), 3u);
}

TEST_F(CoreTestBase, HelpersJoinNamesToTheFolderAsPassed) {
    file(at("F/a"), "1");
    // The relative paths below are resolved against the root.
    ASSERT_EQ(chdir(root.c_str()), 0);
    setMode(core, Mode::Analysis);
    // Names are joined to the folder exactly as passed: the trailing slash gives "./F/a", with no
    // doubled or removed slash.
    core.delFolderContents("./F/", true);
    core.delWithPattern(".", {}, false);
    // The first entry comes from the call at 463, and the other two from delWithPattern with an
    // empty pattern, which matches F and takes it whole.
    EXPECT_EQ(logEntries(), (std::vector<std::string>{"./F/a", "./F", "./F/a"}));
    // CoreTestBase sets no working directory back, so the test restores it itself.
    ASSERT_EQ(chdir("/"), 0);
}

TEST_F(CoreTestBase, RecursiveFileHelpersTakeRegularFilesOnly) {
    file(at("F/a"), "1");
    file(at("F/keep.pid"), "1");
    file(at("F/sock/inner"), "1");  // a folder excluded by name is still searched
    file(at("F/x/blued.log"), "1");
    file(at("F/x/y/z"), "1");
    link(at("F/l"), "a");
    // A fifo is not a regular file, so no call below may take it.
    mkfifo(at("F/fifo").c_str(), 0600);
    setMode(core, Mode::Deletion);
    // Removes a, sock/inner and x/y/z; keep.pid and x/blued.log are excluded by name, and every
    // folder stays.
    core.delFilesExcludingPatternsRecursive(at("F"), {.exactNames = {"sock", "keep.pid"}, .containing = {"blued"}});
    EXPECT_EQ(names(at("F")),
              (std::set<std::string>{"keep.pid", "sock", "x", "x/blued.log", "x/y", "l", "fifo"}));
    // Takes the two files excluded before; the total is 3 + 2 = 5 removed files.
    core.delFilesInFolderRecursive(at("F"));
    EXPECT_EQ(names(at("F")), (std::set<std::string>{"sock", "x", "x/y", "l", "fifo"}));
    EXPECT_EQ(core.fileCount(), 5u);
}

TEST_F(CoreTestBase, MatchingRulesOfTheExclusions) {
    struct Case {
        const char* path;
        bool expected;
    };
    // One list per kind of match: a whole name, a start, any part in the middle and an end.
    SWCore::Paths exact{"sock", "slide.txt"}, start{"log"}, middle{"blued"}, end{".pid"};
    const SWNamePatterns patterns{.exactNames = exact, .prefixes = start, .containing = middle, .suffixes = end};
    for (const Case& c : std::initializer_list<Case>{
             {"/var/tmp/sock", true},
             {"/var/tmp/sock2", false},
             {"/var/tmp/Sock", false},          // case-sensitive
             {"/var/tmp/slide.txt", true},
             {"/var/tmp/logfile", true},
             {"/var/tmp/catalog", false},
             {"/var/tmp/x/my-blued-state", true},
             {"/var/tmp/jailbreakd.pid", true},
             {"/var/tmp/jailbreakd.pid.old", false},
             {"/var/tmp/sock/inner", false},    // only the last component counts
         }) {
        EXPECT_EQ(core.matchDelExcludingPatterns(c.path, patterns), c.expected) << c.path;
    }
    // An empty pattern set matches nothing.
    EXPECT_FALSE(core.matchDelExcludingPatterns("/a/sock", {}));
    EXPECT_TRUE(core.matchDelExcludingPatterns("/a/x.pid", {.suffixes = end}));
}

TEST_F(CoreTestBase, SinglePatternNeedsEveryGivenPartAndStaysInTheFolder) {
    for (const char* name : {"Cache.db", "Cache.db-wal", "Cache.db-shm", "ACache.db", "Other"}) file(at(name), "1");
    file(at("sub/Cache.db"), "1");
    folder(at("Cache.dbFolder"));
    setMode(core, Mode::Analysis);
    // With true only regular files directly in the root match: not ACache.db, not sub/Cache.db and
    // not the folder.
    core.delWithPattern(root, {.prefix = "Cache.db"}, true);
    EXPECT_EQ(logged(), (std::set<std::string>{"Cache.db", "Cache.db-wal", "Cache.db-shm"}));

    SWLogger::file().clear();
    // Every given part must hold: only Cache.db-wal starts with Cache, contains ".db-" and ends in
    // l.
    core.delWithPattern(root, {.prefix = "Cache", .containing = ".db-", .suffix = "l"}, false);
    EXPECT_EQ(logged(), (std::set<std::string>{"Cache.db-wal"}));

    SWLogger::file().clear();
    // With false the folder Cache.dbFolder matches as well.
    core.delWithPattern(root, {.prefix = "Cache.db"}, false);
    EXPECT_EQ(logged(), (std::set<std::string>{"Cache.db", "Cache.db-wal", "Cache.db-shm", "Cache.dbFolder"}));
}

TEST_F(CoreTestBase, PatternListsNeedAnyOnePart) {
    for (const char* name : {"http_a", "https_b", "x.admob.y", "my-google", "plain", "httpx"}) file(at(name), "1");
    folder(at("https_folder"));
    setMode(core, Mode::Analysis);
    // One matching part is enough; httpx and plain match none, and https_folder is skipped as a
    // folder.
    core.delWithPatterns(root, {.prefixes = {"http_", "https_"}, .containing = {"google", ".admob."}}, true);
    EXPECT_EQ(logged(), (std::set<std::string>{"http_a", "https_b", "x.admob.y", "my-google"}));
    SWLogger::file().clear();
    core.delWithPatterns(root, {.suffixes = {"_folder"}}, false);
    EXPECT_EQ(logged(), (std::set<std::string>{"https_folder"}));
}

TEST_F(CoreTestBase, EmptyFoldersGoAndFoldersWithAFileAnywhereStay) {
    folder(at("E/empty"));
    folder(at("E/onlyFolders/a/b"));
    folder(at("E/onlyFolders/c"));
    file(at("E/withFile/deep/er/f"), "1");
    folder(at("E/withFile/emptyInside"));
    // The link's target does not exist; a folder holding only a link still stays.
    link(at("E/withLink/l"), "x");

    setMode(core, Mode::Analysis);
    // The analysis runs first and must count and log exactly what the deletion removes next.
    core.delEmptyDirs(at("E"));
    uint64_t analysed = core.fileCount();
    auto analysedLog = logged();

    SWLogger::file().clear();
    core.setFileCount(0);
    setMode(core, Mode::Deletion);
    core.delEmptyDirs(at("E"));
    EXPECT_EQ(names(at("E")), (std::set<std::string>{"withFile", "withFile/deep", "withFile/deep/er",
                                                     "withFile/deep/er/f", "withLink", "withLink/l"}));
    // Each empty folder is counted once, and an analysis counts what a
    // deletion then removes.
    std::set<std::string> expected = {"E/empty",           "E/onlyFolders", "E/onlyFolders/a", "E/onlyFolders/a/b",
                                      "E/onlyFolders/c",   "E/withFile/emptyInside"};
    EXPECT_EQ(core.fileCount(), 6u);
    EXPECT_EQ(logged(), expected);
    EXPECT_EQ(analysed, 6u);
    EXPECT_EQ(analysedLog, expected);
    // The folder passed in stays even though it ends up with no empty subfolders.
    EXPECT_TRUE(exists(at("E")));
}

TEST_F(CoreTestBase, ChangeDirLogsOnlyWhenItChangedTheDirectory) {
    folder(at("inside"));
    // Both a missing argument and a missing folder answer false and write nothing.
    EXPECT_FALSE(core.changeDir(std::nullopt));
    EXPECT_FALSE(core.changeDir(at("missing")));
    EXPECT_EQ(logText(), "");
    EXPECT_TRUE(core.changeDir(at("inside")));
    EXPECT_EQ(logText(), "\n##\nIn dir: " + at("inside") + "\n##\n\n");
    // Compared with realpath, since the temporary directory may be reached through links.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char* real = realpath(at("inside").c_str(), nullptr);
    EXPECT_EQ(std::string(cwd), real);
    free(real);
    file(at("inside/rel"), "1");
    setMode(core, Mode::Deletion);
    // A relative path now resolves against the directory changeDir entered.
    core.del({"./rel"});
    EXPECT_FALSE(exists(at("inside/rel")));
    EXPECT_TRUE(core.changeDir("/tmp")) << "root's own link";
    // The process's working directory outlives the test, so it is set back.
    ASSERT_EQ(chdir("/"), 0);
}

// ---- trees deeper than the walk keeps open, and large folders ---------------------------

TEST_F(CoreTestBase, DeepAndWideTreesAreWalkedWhole) {
    std::string deep = at("deep");
    std::string path = deep;
    // 200 nested folders, each holding one 1-byte file.
    for (int i = 0; i < 200; ++i) {
        path += "/d";
        folder(path);
        file(path + "/f", "1");
    }
    uint64_t folderBytes = 0;
    // Adds the own size of each of the 200 nested d folders, but not deep's.
    for (std::string p = deep + "/d"; p.size() <= path.size(); p += "/d") folderBytes += ownSize(p);
    std::string wide = at("wide");
    folder(wide);
    // 12,000 empty files in one folder.
    for (int i = 0; i < 12000; ++i) file(wide + "/" + std::to_string(i), "");

    setMode(core, Mode::Analysis);
    core.delr({deep, wide});
    // deep, its 200 folders and 200 files, wide, and its 12,000 files.
    EXPECT_EQ(core.fileCount(), 1u + 400u + 1u + 12000u);
    // The 200 one-byte files plus the nested folders' own sizes; the empty files add nothing, and
    // deep's and wide's own sizes are not counted.
    EXPECT_EQ(core.freedSpace(), 200u + folderBytes);

    core.setFileCount(0);
    SWLogger::file().clear();
    setMode(core, Mode::Deletion);
    core.delr({deep, wide});
    EXPECT_EQ(core.fileCount(), 1u + 400u + 1u + 12000u);
    // Even in deletion every removed item, folders included, is logged exactly once.
    EXPECT_EQ(logEntries().size(), core.fileCount());
    EXPECT_FALSE(exists(deep));
    EXPECT_FALSE(exists(wide));
}

// ---- the log of paths too long to write whole -----------------------------------------------

// The log's entries with the long paths' "…" resolved, as its reader
// resolves them: "… = FOLDER" names the folder (relative to the one named
// before when it starts with "…", ".." going up one), "…/NAME" is NAME in it.
std::vector<std::string> resolvedLogEntries() {
    const std::string mark = "\u2026";
    // The form of an entry that names the folder for the following "…/NAME" entries.
    const std::string folderLine = "\n##\n" + mark + " = ";
    std::vector<std::string> entries;
    std::string folder;
    for (const auto& entry : logEntries()) {
        if (entry.starts_with(folderLine)) {
            // Drops the prefix and the three characters that close the entry, leaving the folder's
            // name.
            std::string named = entry.substr(folderLine.size(), entry.size() - folderLine.size() - 3);
            // A name not starting with the mark is absolute and replaces the current folder.
            if (!named.starts_with(mark)) {
                folder = named;
                continue;
            }
            // at points at the slash before each part: with folder "/a/b" and named "…/../c", ".."
            // gives "/a" and "c" gives "/a/c".
            for (size_t at = mark.size(); at < named.size();) {
                size_t next = std::min(named.find('/', at + 1), named.size());
                std::string part = named.substr(at + 1, next - at - 1);
                if (part == "..") {
                    folder.resize(folder.rfind('/'));
                } else {
                    folder += "/" + part;
                }
                at = next;
            }
            continue;
        }
        // substr keeps the slash after the mark, so "…/x.log" becomes folder + "/x.log".
        entries.push_back(entry.starts_with(mark + "/") ? folder + entry.substr(mark.size()) : entry);
    }
    return entries;
}

// A chain of folders made one below the other by descriptor (its paths grow
// longer than the system takes whole), with a file in each; the files' and
// the folders' paths, outermost first.
void makeChain(const std::string& top, int levels, std::vector<std::string>& files, std::vector<std::string>& folders) {
    folder(top);
    // Each level is made and opened relative to the level above, so no call is given a path longer
    // than the system takes.
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string path = top;
    for (int level = 0; level < levels; ++level) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << level;
        int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Only one descriptor is open at a time, however many levels there are.
        close(fd);
        fd = next;
        ASSERT_GE(fd, 0) << level;
        path += "/d";
        folders.push_back(path);
        int log = openat(fd, "x.log", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(log, 0) << level;
        close(log);
        files.push_back(path + "/x.log");
    }
    close(fd);
}

// A deep chain costs the log a few bytes a level, however long its paths
// grow (each file by its whole path: some 9 MB for 3,000 levels), and every
// path can still be read from it; the walk's threads change nothing.
TEST_F(CoreTestBase, TheLogOfADeepChainGrowsWithItsLevelsNotTheirPaths) {
    const std::string top = at("deep");
    std::vector<std::string> files, folders;
    makeChain(top, 3000, files, folders);
    // The deepest path is longer than 4096 bytes, Linux's PATH_MAX.
    ASSERT_GT(files.back().size(), size_t{4096});
    // Threaded walks log files in any order, so files are compared sorted; the folders are removed
    // deepest first and the top last.
    std::sort(files.begin(), files.end());
    std::vector<std::string> removed = folders;
    std::reverse(removed.begin(), removed.end());
    removed.push_back(top);
    const struct {
        const char* name;
        Mode mode;
        unsigned threads;
        bool wholeChain;
        const std::vector<std::string>& entries;
    } cases[] = {
        {"its files counted, one thread", Mode::Analysis, 1, false, files},
        {"its files counted", Mode::Analysis, 0, false, files},
        {"its files deleted", Mode::Deletion, 0, false, files},
        {"the chain removed", Mode::Deletion, 0, true, removed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWLogger::file().clear();
        setMode(core, c.mode);
        // 0 is set back after each case, and the cases other than the first run with it.
        SWCore::setWalkThreadLimit(c.threads);
        if (c.wholeChain) {
            core.delr({top});
        } else {
            core.delFilesInFolderRecursive(top);
        }
        SWCore::setWalkThreadLimit(0);
        // Less than 1 MiB for 3,000 levels.
        EXPECT_LT(logText().size(), size_t{1} << 20);
        auto entries = resolvedLogEntries();
        // Only the whole-chain removal is compared in its logged order.
        if (!c.wholeChain) std::sort(entries.begin(), entries.end());
        EXPECT_TRUE(entries == c.entries) << entries.size() << " entries, " << c.entries.size() << " expected";
    }
    // The last case removed the chain with its top.
    EXPECT_FALSE(exists(top));
}

}  // namespace

namespace {

// Counts what the core hands to the log, and in how many writes.
class WriteCountingCore : public SWCore {
public:
    WriteCountingCore() : SWCore(nullptr) {}
    std::vector<size_t> entriesPerWrite;

protected:
    // Each entry ends with a blank line, so the count of "\n\n" pairs is the number of entries in
    // this write.
    void writeLog(std::string_view text) override {
        size_t entries = 0;
        // Searching from pos + 2 means no newline is counted in two pairs.
        for (size_t pos = text.find("\n\n"); pos != std::string_view::npos; pos = text.find("\n\n", pos + 2)) {
            ++entries;
        }
        entriesPerWrite.push_back(entries);
        // The base class still writes the text, so logEntries sees every entry.
        SWCore::writeLog(text);
    }
};

TEST_F(CoreTestBase, EntriesAreReleasedEvery1999FilesAndAtTheEndOfEachCall) {
    for (int i = 0; i < 4500; ++i) file(at("F/" + std::to_string(i)), "");
    WriteCountingCore counting;
    counting.setAnalyze(true);
    counting.delFilesInFolderRecursive(at("F"));
    counting.del({at("F/0")});
    // 1999 + 1999 + 502 = 4,500 from the recursive call, which releases what is left at its end,
    // then one for the del call.
    EXPECT_EQ(counting.entriesPerWrite, (std::vector<size_t>{1999, 1999, 502, 1}));
    EXPECT_EQ(logEntries().size(), 4501u);
}

TEST_F(CoreTestBase, NamesThatAreNotUtf8AreLoggedWithoutLosingTheirNeighbours) {
    file(at("F/a"), "");
    // Bytes that form no UTF-8 sequence.
    file(at("F/b\xff\xfe"), "");
    file(at("F/caf\xc3\xa9"), "");
    setMode(core, Mode::Deletion);
    core.delFolderContents(at("F"), true);
    EXPECT_EQ(core.fileCount(), 3u);
    // Each invalid byte becomes U+FFFD, bytes EF BF BD, while the valid é is kept as it was.
    EXPECT_EQ(logged(), (std::set<std::string>{"F/a", "F/b\xEF\xBF\xBD\xEF\xBF\xBD", "F/caf\xc3\xa9"}));
    // All three files are removed, whatever their names.
    EXPECT_TRUE(names(at("F")).empty());
}

}  // namespace
