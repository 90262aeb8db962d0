// The cleanup steps' rules that a populated device alone does not show: an
// unreadable messages database, what reading it may cost (the reading
// process's limits, SQLite's work, what root keeps), the references' index, references that name no folder, file types
// and entries that would reach too far, containers that are no containers,
// the package tools' calls and output, and the applications stopped before
// their folders are cleaned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "App/SWBuilder.h"
#include "DatabaseCopyTestSupport.h"
#include "DeviceImage.h"
#include "DevicePopulate.h"
#include "DeviceTools.h"
#include "Foundation/NSFileManager.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWApp.h"
#include "Model/SWAppList.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWCore.h"
#include "NamedProcess.h"
#include "Services/SWLogger.h"
#include "StepTestSupport.h"
#include "TestSupport.h"

using namespace StepTest;

namespace {

const std::string kSMS = "/private/var/mobile/Library/SMS";
const std::string kDatabase = kSMS + "/sms.db";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The settings of the standard defaults with file types of the test's own,
// which the stored settings would never accept.
class FileTypeSettings : public SWCleanupSettings {
public:
    explicit FileTypeSettings(std::vector<std::string> types) : types_(std::move(types)) {}
    bool testMode() const override { return false; }
    void setTestMode(bool) override {}
    std::vector<std::string> allCleanupSteps() const override { return base().allCleanupSteps(); }
    std::vector<std::string> enabledCleanupSteps() const override { return {"FILETYPECLEANUP"}; }
    bool isCleanupStepEnabled(const std::string& key) const override { return key == "FILETYPECLEANUP"; }
    void setCleanupStep(const std::string&, bool) override {}
    void resetCleanupStep(const std::string&) override {}
    void resetCleanupSteps() override {}
    uint64_t messageAttachmentsMode() const override { return 0; }
    void setMessageAttachmentsMode(uint64_t) override {}
    PlistValue::Dictionary cleanupSteps() const override { return base().cleanupSteps(); }
    void setCleanupSteps(const std::optional<PlistValue::Dictionary>&) override {}
    std::optional<std::vector<SWCustomFile>> customFiles() const override { return std::nullopt; }
    void setCustomFiles(const std::optional<std::vector<SWCustomFile>>&) override {}
    std::vector<std::string> fileTypes() const override { return types_; }
    void setFileTypes(const std::optional<PlistValue::Array>&) override {}

private:
    static SWPreferences::Settings& base() { return SWPreferences::standardSettings(); }
    std::vector<std::string> types_;
};

class CleanupSteps : public ::testing::Test {
protected:
    // The device is populated before the builder makes its application
    // list and the defaults are read.
    CleanupSteps()
        : settings((PopulatedDevice::shared(), SWPreferences::standardSettings())), core(SWBuilder::shared().core()) {}

    void SetUp() override {
        auto differences = PopulatedDevice::shared().reset();
        ASSERT_TRUE(differences.empty()) << differences.front();
        settings.setTestMode(false);
        settings.setMessageAttachmentsMode(1);
        settings.setCleanupStep("APPLICATIONS", true);
        core.setAnalyze(false);
        clearDeviceToolCalls(DeviceImage("/"));
    }
    void TearDown() override { (void)!chdir("/"); }

    void run(const std::string& step, bool analyze = false) {
        core.setAnalyze(analyze);
        core.cleanStep(step, settings);
    }

    static std::set<std::string> below(const Snapshot& snapshot, const std::string& root) {
        std::set<std::string> out;
        for (const auto& [path, state] : snapshot) {
            if (path.rfind(root + "/", 0) == 0) out.insert(path);
        }
        return out;
    }

    // The attachments step refuses the messages database: it says so, and
    // nothing below the messages' folder goes or changes.
    void expectAttachmentsStepRefusesTheDatabase() {
        Snapshot before = snapshot();
        run("ATTACHMENTS");
        EXPECT_NE(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
        EXPECT_EQ(core.fileCount(), 0u);
        EXPECT_EQ(below(snapshot(), kSMS), below(before, kSMS));
    }

    SWPreferences::Settings& settings;
    SWCore& core;
};

// ---- message attachments ------------------------------------------------------------------

void execute(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(kDatabase.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(CleanupSteps, AnUnreadableMessagesDatabaseDeletesNoAttachment) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"missing", [] { unlink(kDatabase.c_str()); }},
        {"not a database", [] { SWTest::writeFile(kDatabase, std::string(4096, 'x')); }},
        {"empty file", [] { SWTest::writeFile(kDatabase, ""); }},
        {"no attachment table", [] { execute("DROP TABLE attachment;"); }},
        // Readable at first, broken further on: the rows not read may name
        // any of the attachments.
        {"broken further on",
         [] {
             std::string sql = "BEGIN;";
             for (int i = 0; i < 3000; ++i)
                 sql += "INSERT INTO attachment (guid, filename) VALUES ('cut" + std::to_string(i) +
                        "', '~/Library/SMS/Attachments/zz/" + std::string(80, 'p') + std::to_string(i) + "/x.jpg');";
             execute(sql + "COMMIT;");
             struct stat st;
             ASSERT_EQ(stat(kDatabase.c_str(), &st), 0);
             std::string bytes = SWTest::readFile(kDatabase);
             size_t page = (st.st_size / 4096 / 2) * 4096;
             bytes.replace(page, 4096, std::string(4096, '\xff'));
             SWTest::writeFile(kDatabase, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
        c.spoil();
        expectAttachmentsStepRefusesTheDatabase();
        EXPECT_EQ(exists(kDatabase), std::string(c.name) != "missing") << "the database was created";
    }
}

// The mobile user may put SQL of its own in place of the attachments'
// table: a view over a query without end, or columns computed as they are
// read. Root reads a stored table only, within work in proportion to the
// database's size; anything else makes the database unreadable.
TEST_F(CleanupSteps, AMessagesDatabaseWhoseAttachmentsAreNoStoredTableDeletesNothing) {
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"a view over millions of rows",
         "ALTER TABLE attachment RENAME TO stored;"
         "CREATE VIEW attachment AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000000)"
         " SELECT i AS a, NULL AS b, NULL AS c, NULL AS d, NULL AS filename FROM n;"},
        {"a column computed as it is read",
         "CREATE TABLE computed (ROWID INTEGER PRIMARY KEY, guid, c, d, filename AS (stored), stored);"
         "INSERT INTO computed (guid, stored) SELECT guid, filename FROM attachment;"
         "DROP TABLE attachment; ALTER TABLE computed RENAME TO attachment;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
        execute(c.sql);
        expectAttachmentsStepRefusesTheDatabase();
    }
}

TEST_F(CleanupSteps, AttachmentsModeZeroIsNoStepAtAll) {
    PlistValue::Dictionary steps = settings.cleanupSteps();
    for (auto& [key, value] : steps) value = false;
    settings.setCleanupSteps(steps);
    settings.setMessageAttachmentsMode(0);
    Snapshot before = snapshot();
    core.cleanWithSettings(settings);
    EXPECT_EQ(below(snapshot(), kSMS), below(before, kSMS));
    EXPECT_EQ(core.stepCount(), 0u);
    settings.resetCleanupSteps();
}

TEST_F(CleanupSteps, ReadingTheMessagesDatabaseLeavesItAsItWas) {
    struct stat before;
    ASSERT_EQ(stat(kDatabase.c_str(), &before), 0);
    std::string bytes = SWTest::readFile(kDatabase);
    run("ATTACHMENTS");
    struct stat after;
    ASSERT_EQ(stat(kDatabase.c_str(), &after), 0);
    EXPECT_EQ(SWTest::readFile(kDatabase), bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) EXPECT_FALSE(exists(kDatabase + suffix)) << suffix;
    EXPECT_GT(core.fileCount(), 0u);
}

// ---- the database in WAL mode, and what lies beside it

using SWTest::chownMobile;
using SWTest::kRootCaches;
using SWTest::kRootDaemonPreferences;
using SWTest::kRootSecret;
using SWTest::leftDatabaseCopies;

// Turns the database to WAL mode and adds a row that lies in the log alone:
// the log stays (no checkpoint at closing), the index goes, and both files
// are the mobile user's, as the messages application leaves them.
void addRowInTheLogAlone(const std::string& reference, const std::string& guid = "logged") {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(kDatabase.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    std::string sql = "INSERT INTO attachment (guid, filename) VALUES ('" + guid + "', '" + reference + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    unlink((kDatabase + "-shm").c_str());
    chownMobile(kDatabase);
    chownMobile(kDatabase + "-wal");
    // The database alone does not hold the row.
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "alone.db", SWTest::readFile(kDatabase));
    ASSERT_EQ(sqlite3_open((dir / "alone.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM attachment WHERE guid = ?1", -1, &statement, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(statement, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0) << "the row reached the database itself";
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// Makes the folder, and those missing above it, the mobile user's, as the
// applications that write there leave them (root empties no folder of its
// own that lies in the user's).
void mobileFolders(const std::string& folder) {
    std::vector<std::string> made;
    for (std::string path = folder; !path.empty() && path != "/" && !exists(path);
         path = NSStringPathAdditions::stringByDeletingLastPathComponent(path))
        made.push_back(path);
    NSFileManager::createDirectoryAtPath(folder, true);
    for (const auto& path : made) chownMobile(path);
}

// A file of the mobile user's, its folders made as above.
void mobileFile(const std::string& file, const std::string& bytes) {
    mobileFolders(NSStringPathAdditions::stringByDeletingLastPathComponent(file));
    SWTest::writeFile(file, bytes);
    chownMobile(file);
}

void plant(const std::string& file) { mobileFile(file, "attachment"); }

// The newest messages lie in the write-ahead log: an attachment that only
// the log names is kept, and reading it changes neither the database nor its
// log; what SQLite makes beside them (the log's index) is the mobile user's.
TEST_F(CleanupSteps, AnAttachmentThatOnlyTheWriteAheadLogNamesIsKept) {
    const std::string logged = kSMS + "/Attachments/wa/01/LOGGED/IMG_1.jpeg";
    const std::string unnamed = kSMS + "/Attachments/wa/02/UNNAMED/IMG_2.jpeg";
    plant(logged);
    plant(unnamed);
    addRowInTheLogAlone("~/Library/SMS/Attachments/wa/01/LOGGED/IMG_1.jpeg");
    Snapshot before = snapshot();
    run("ATTACHMENTS");
    Snapshot after = snapshot();
    EXPECT_EQ(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
    EXPECT_TRUE(exists(logged));
    EXPECT_FALSE(exists(unnamed));
    for (const char* suffix : {"", "-wal"}) EXPECT_EQ(after.at(kDatabase + suffix), before.at(kDatabase + suffix)) << suffix;
    EXPECT_FALSE(exists(kDatabase + "-journal"));
    if (exists(kDatabase + "-shm")) {
        EXPECT_EQ(after.at(kDatabase + "-shm").uid, SWTest::kMobileUser);
    }
    EXPECT_EQ(leftDatabaseCopies(), std::set<std::string>{});
}

// Reading the database writes nothing into root's own folders: no copy of
// it, and nothing that a run cut short could leave there; root's caches are
// as they were, whatever was in them.
TEST_F(CleanupSteps, ReadingTheDatabaseWritesNothingInRootsCaches) {
    const std::string earlier = kRootCaches + "/com.fernhollow.sweepora.database.0123456789abcdef";
    ASSERT_EQ(mkdir(earlier.c_str(), 0700), 0);
    SWTest::writeFile(earlier + "/sms.db", "an earlier copy");
    addRowInTheLogAlone("~/Library/SMS/Attachments/wa/01/LOGGED/IMG_1.jpeg");
    auto rootCaches = [] {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kRootCaches)) out.insert(entry.path());
        return out;
    };
    const auto before = rootCaches();
    run("ATTACHMENTS");
    EXPECT_EQ(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
    EXPECT_EQ(rootCaches(), before);
    std::filesystem::remove_all(earlier);
}

// Whatever beside the database is not the mobile user's own with one name
// (a second name of root's file, root's own file, a link, a FIFO, a log
// beyond the limit) makes the database unreadable: no attachment goes,
// root's files keep their owners and contents, and nothing is created.
TEST_F(CleanupSteps, FilesBesideTheDatabaseThatAreNotItsOwnMakeItUnreadable) {
    auto replace = [](const std::string& path, const std::function<int(const char*)>& make) {
        unlink(path.c_str());
        ASSERT_EQ(make(path.c_str()), 0) << path;
    };
    auto linkTo = [&](const std::string& target) {
        return [target](const char* path) { return link(target.c_str(), path); };
    };
    struct Case {
        const char* name;
        std::function<void()> place;
    };
    const Case cases[] = {
        {"the log and the index second names of root's files",
         [&] {
             replace(kDatabase + "-wal", linkTo(kRootDaemonPreferences));
             replace(kDatabase + "-shm", linkTo(kRootSecret));
         }},
        {"the log a second name of the mobile user's file",
         [&] {
             ASSERT_EQ(link((kDatabase + "-wal").c_str(), (kSMS + "/held").c_str()), 0);
         }},
        {"the database a second name of root's file",
         [&] {
             SWTest::writeFile(kRootCaches + "/messages.db", SWTest::readFile(kDatabase));
             replace(kDatabase, linkTo(kRootCaches + "/messages.db"));
         }},
        {"the database root's own", [&] { ASSERT_EQ(lchown(kDatabase.c_str(), 0, 0), 0); }},
        {"the log a link to root's file",
         [&] { replace(kDatabase + "-wal", [](const char* path) { return symlink(kRootDaemonPreferences.c_str(), path); }); }},
        {"the log a FIFO", [&] { replace(kDatabase + "-wal", [](const char* path) { return mkfifo(path, 0644); }); }},
        {"a journal a second name of root's file", [&] { replace(kDatabase + "-journal", linkTo(kRootSecret)); }},
        {"the log beyond the limit",
         [&] { ASSERT_EQ(truncate((kDatabase + "-wal").c_str(), off_t{513} << 20), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
        SWTest::writeFile(kRootDaemonPreferences, "<plist><dict/></plist>");
        SWTest::writeFile(kRootSecret, "root's alone");
        ASSERT_EQ(chmod(kRootSecret.c_str(), 0600), 0);
        addRowInTheLogAlone("~/Library/SMS/Attachments/wa/01/LOGGED/IMG_1.jpeg");
        c.place();
        Snapshot before = snapshot();
        run("ATTACHMENTS");
        run("ATTACHMENTS", true);
        Snapshot after = snapshot();
        EXPECT_NE(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
        EXPECT_EQ(core.fileCount(), 0u);
        for (const auto& path : {kRootDaemonPreferences, kRootSecret}) EXPECT_EQ(after.at(path), before.at(path)) << path;
        EXPECT_EQ(below(after, kSMS), below(before, kSMS));
        EXPECT_EQ(leftDatabaseCopies(), std::set<std::string>{});
        unlink((kSMS + "/held").c_str());
    }
}

// ---- what reading the database may cost root

using SWCoreSteps::attachmentPathsFromSMSDatabase;

std::optional<SWMessagesDatabaseFailure> failureOf(const SWMessagesDatabaseRead& read) { return read.failure; }

// A fresh database in place of the messages database, of a few rows that
// name one folder of the length given: each row stores the name, or (after)
// a column added later hands it out as its default.
void plantFewRows(bool stored, size_t folderLength) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((kDatabase + suffix).c_str());
    const std::string name = "~/Library/SMS/Attachments/" + std::string(folderLength, 'f') + "/x.jpeg";
    std::string sql = "CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY, guid, created_date, start_date" +
                      std::string(stored ? ", filename TEXT);" : ");");
    for (int row = 0; row < 16; ++row) {
        sql += "INSERT INTO attachment (guid" + std::string(stored ? ", filename" : "") + ") VALUES ('g" +
               std::to_string(row) + "'" + (stored ? ", '" + name + "'" : "") + ");";
    }
    if (!stored) sql += "ALTER TABLE attachment ADD COLUMN filename TEXT DEFAULT '" + name + "';";
    execute(sql);
    chownMobile(kDatabase);
}

// A column added with a default hands it out for every row stored before:
// a file of a few pages may so name gigabytes. No value longer than a path
// is handed out, and what the references take must fit in what a database
// of the copy's size can store (here with nothing beyond it). The same
// names stored row by row are read.
TEST_F(CleanupSteps, AColumnsDefaultCannotMultiplyWhatTheDatabaseStores) {
    SWMessagesDatabaseLimits noSpare;
    noSpare.keptBytes = 0;
    const struct {
        const char* name;
        bool stored;
        size_t folderLength;
        std::optional<SWMessagesDatabaseFailure> failure;
    } cases[] = {
        {"names stored in each row", true, 3000, std::nullopt},
        {"a default within a path's length", false, 3000, SWMessagesDatabaseFailure::Unreadable},
        {"a default longer than a path", false, 8192, SWMessagesDatabaseFailure::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plantFewRows(c.stored, c.folderLength);
        auto read = attachmentPathsFromSMSDatabase(kDatabase, noSpare);
        EXPECT_EQ(failureOf(read), c.failure);
        if (!read.failure) {
            EXPECT_EQ(read.folders.size(), 16u);
        }
    }
    // The step gives up on a default longer than a path with the defaults'
    // limits, and deletes nothing.
    expectAttachmentsStepRefusesTheDatabase();
}

void bindAndStep(sqlite3* db, const char* sql, int64_t number, const std::string& blob = {}) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_bind_int64(statement, 1, number);
    if (!blob.empty()) sqlite3_bind_blob(statement, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(statement);
}

// The attachments as an R*Tree of one row whose levels each name the next
// twice: its scan visits the row 2^(levels - 1) times, from a file of a few
// pages (40 levels: some 40 days).
void plantSelfNamingRTree(int levels, const std::string& reference) {
    execute("DROP TABLE attachment; CREATE VIRTUAL TABLE attachment USING rtree(ROWID, a, b, +guid, +filename);"
            "INSERT INTO attachment VALUES (1, 0, 1, 'g', '" + reference + "');");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(kDatabase.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* size = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT length(data) FROM attachment_node WHERE nodeno = 1", -1, &size, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(size), SQLITE_ROW);
    const auto nodeBytes = static_cast<size_t>(sqlite3_column_int(size, 0));
    sqlite3_finalize(size);
    // A node: its depth (read from the root only), its count of cells, and
    // each cell: a child's number (or the row's) and the bounds 0 and 1.
    auto node = [&](int depth, int64_t child, int cells) {
        std::string blob(nodeBytes, '\0');
        blob[0] = static_cast<char>(depth >> 8);
        blob[1] = static_cast<char>(depth);
        blob[3] = static_cast<char>(cells);
        for (int cell = 0; cell < cells; ++cell) {
            const size_t at = 4 + 16 * static_cast<size_t>(cell);
            for (int byte = 0; byte < 8; ++byte) blob[at + byte] = static_cast<char>(child >> (56 - 8 * byte));
            blob[at + 12] = '\x3f';
            blob[at + 13] = '\x80';
        }
        return blob;
    };
    for (int level = 1; level <= levels; ++level) {
        const bool leaf = level == levels;
        bindAndStep(db, "INSERT OR REPLACE INTO attachment_node VALUES (?1, ?2)", level,
                    node(level == 1 ? levels - 1 : 0, leaf ? 1 : level + 1, leaf ? 1 : 2));
        if (level > 1) bindAndStep(db, ("INSERT OR REPLACE INTO attachment_parent VALUES (?1, " +
                                        std::to_string(level - 1) + ")").c_str(), level);
    }
    bindAndStep(db, "UPDATE attachment_rowid SET nodeno = ?1 WHERE rowid = 1", levels);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM attachment", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(count, 0), int64_t{1} << (levels - 1)) << "the levels do not name each other";
    sqlite3_finalize(count);
    sqlite3_close(db);
    chownMobile(kDatabase);
}

// Only an ordinary table is read: a virtual table's module decides what its
// scan does, whatever columns it shows. And the read's work has a budget
// that follows the database's size, which the run's stop request cuts
// short.
TEST_F(CleanupSteps, OnlyAnOrdinaryTableIsReadWithinABudgetOfWork) {
    plantSelfNamingRTree(12, "~/Library/SMS/Attachments/0a/10/KEPT/IMG_0001.jpeg");
    expectAttachmentsStepRefusesTheDatabase();

    // Enough rows for the budget to be looked at.
    ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
    std::string sql = "BEGIN;";
    for (int i = 0; i < 3000; ++i)
        sql += "INSERT INTO attachment (guid, filename) VALUES ('w" + std::to_string(i) +
               "', '~/Library/SMS/Attachments/ww/" + std::to_string(i) + "/x.jpg');";
    execute(sql + "COMMIT;");
    SWMessagesDatabaseLimits noWork;
    noWork.steps = 0;
    noWork.stepsPerByte = 0;
    const struct {
        const char* name;
        SWMessagesDatabaseLimits limits;
        std::function<bool()> stop;
        std::optional<SWMessagesDatabaseFailure> failure;
    } cases[] = {
        {"the budget of a database this size", {}, {}, std::nullopt},
        {"no work to spend", noWork, {}, SWMessagesDatabaseFailure::Unreadable},
        {"the run asked to stop", {}, [] { return true; }, SWMessagesDatabaseFailure::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = attachmentPathsFromSMSDatabase(kDatabase, c.limits, c.stop);
        EXPECT_EQ(failureOf(read), c.failure);
        EXPECT_EQ(leftDatabaseCopies(), std::set<std::string>{});
    }
}

// ---- what the schema and the pages may cost: the reading process's limits

void plantViews(int count) {
    execute(DevicePopulate::manyViewsSQL(count));
    chownMobile(kDatabase);
}

void plantLongCheck(int items) {
    execute(DevicePopulate::longCheckSQL(items));
    chownMobile(kDatabase);
}

// Rows that all name one chain of overflow pages, the file name at its end:
// each row's read walks the whole chain. The database is made with one such
// row; its table's root then becomes an interior page over leaves of copies
// of that row's cell, appended to the file (page size 4096).
void plantSharedOverflowChain(size_t chainBytes, int rows) {
    constexpr size_t kPage = 4096;
    const size_t usable = kPage, maxLocal = usable - 35, minLocal = (usable - 12) * 32 / 255 - 23;
    auto plantRow = [](size_t blobBytes) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((kDatabase + suffix).c_str());
        execute("CREATE TABLE attachment (ROWID INTEGER PRIMARY KEY, guid, created_date, d, filename);"
                "INSERT INTO attachment VALUES (1, NULL, NULL, zeroblob(" + std::to_string(blobBytes) +
                "), '~/Library/SMS/Attachments/oc/01/CHAINED/x.jpeg');");
    };
    auto get16 = [](const char* at) { return (static_cast<unsigned char>(at[0]) << 8) | static_cast<unsigned char>(at[1]); };
    auto put16 = [](char* at, size_t value) {
        at[0] = static_cast<char>(value >> 8);
        at[1] = static_cast<char>(value);
    };
    auto varint = [](uint64_t value) {
        std::string out;
        std::string groups;
        do {
            groups += static_cast<char>(value & 0x7f);
            value >>= 7;
        } while (value != 0);
        for (size_t i = groups.size(); i-- > 0;) out += static_cast<char>(groups[i] | (i ? 0x80 : 0));
        return out;
    };
    // The row's cell in the table's root (page 2, a leaf of the one cell):
    // its payload's size, the rowid 1, the local part and the chain's first
    // page. The blob is sized so that the local part is the least there is.
    std::string bytes;
    uint64_t payload = 0;
    size_t at = 0;
    const char* cell = nullptr;
    for (size_t blob = chainBytes;;) {
        plantRow(blob);
        bytes = SWTest::readFile(kDatabase);
        ASSERT_EQ(get16(bytes.data() + 16), int{kPage});
        const char* root = bytes.data() + kPage;
        ASSERT_EQ(root[0], 0x0d);
        ASSERT_EQ(get16(root + 3), 1);
        cell = root + get16(root + 8);
        payload = 0;
        at = 0;
        do payload = (payload << 7) | (static_cast<unsigned char>(cell[at]) & 0x7f);
        while (static_cast<unsigned char>(cell[at++]) & 0x80);
        const size_t over = (payload - minLocal) % (usable - 4);
        if (over == 0) break;
        blob += usable - 4 - over;
    }
    ASSERT_EQ(cell[at], 1);
    ++at;
    size_t local = minLocal + (payload - minLocal) % (usable - 4);
    if (local > maxLocal) local = minLocal;
    const std::string tail(cell + at, local + 4);  // the local part and the chain's first page


    // The leaves, appended; the root becomes an interior page over them.
    size_t pages = bytes.size() / kPage;
    std::vector<std::pair<size_t, int>> leaves;  // page, its last rowid
    int rowid = 1;
    while (rowid <= rows) {
        std::string leaf(kPage, '\0');
        leaf[0] = 0x0d;
        size_t content = kPage, count = 0;
        while (rowid <= rows) {
            const std::string entry = varint(payload) + varint(static_cast<uint64_t>(rowid)) + tail;
            if (entry.size() + 8 + 2 * (count + 1) > content) break;
            content -= entry.size();
            leaf.replace(content, entry.size(), entry);
            put16(leaf.data() + 8 + 2 * count, content);
            ++count;
            ++rowid;
        }
        put16(leaf.data() + 3, count);
        put16(leaf.data() + 5, content);
        bytes += leaf;
        leaves.emplace_back(++pages, rowid - 1);
    }
    std::string interior(kPage, '\0');
    interior[0] = 0x05;
    size_t content = kPage;
    for (size_t i = 0; i + 1 < leaves.size(); ++i) {
        std::string entry(4, '\0');
        for (int byte = 0; byte < 4; ++byte) entry[byte] = static_cast<char>(leaves[i].first >> (24 - 8 * byte));
        entry += varint(static_cast<uint64_t>(leaves[i].second));
        ASSERT_LT(entry.size() + 12 + 2 * (i + 1), content) << "too many leaves for one interior page";
        content -= entry.size();
        interior.replace(content, entry.size(), entry);
        put16(interior.data() + 12 + 2 * i, content);
    }
    put16(interior.data() + 3, leaves.size() - 1);
    put16(interior.data() + 5, content);
    for (int byte = 0; byte < 4; ++byte) interior[8 + byte] = static_cast<char>(leaves.back().first >> (24 - 8 * byte));
    bytes.replace(kPage, kPage, interior);
    for (int byte = 0; byte < 4; ++byte) bytes[28 + byte] = static_cast<char>(pages >> (24 - 8 * byte));
    SWTest::writeFile(kDatabase, bytes);
    chownMobile(kDatabase);
    // Every row reads, and names the one folder.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(kDatabase.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), max(length(d)) FROM attachment", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), rows);
    EXPECT_GE(static_cast<size_t>(sqlite3_column_int64(count, 1)), chainBytes);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

// The processes of the mobile user's that are running.
std::set<pid_t> mobileProcesses() {
    std::set<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        struct stat st;
        if (stat(entry.path().c_str(), &st) == 0 && st.st_uid == SWTest::kMobileUser) out.insert(std::stoi(name));
    }
    return out;
}

// The mobile user's database may make SQLite's work or memory grow far
// beyond its size: in its schema (views whose look-up costs the square of
// their number, a CHECK list that takes sixty times its bytes) or in its
// pages (rows that share one chain of overflow pages). The reading process
// is ended at its limits of processor time and memory (lowered here): the
// database counts as unreadable and nothing is deleted. The populated
// database reads within the same limits.
TEST_F(CleanupSteps, ADatabaseThatCostsMoreThanItsSizeEndsItsReaderAtItsLimits) {
    SWMessagesDatabaseLimits lowered;
    lowered.seconds = 1;
    lowered.dataBytesPerSecond = uint64_t{1} << 40;
    lowered.memoryBytes = uint64_t{32} << 20;
    lowered.dataBytesPerMemoryByte = uint64_t{1} << 40;
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"the populated database", [] {}},
        {"many views", [] { plantViews(24000); }},
        {"a long CHECK list", [] { plantLongCheck(500000); }},
        {"rows sharing one overflow chain", [] { plantSharedOverflowChain(size_t{4} << 20, 3500); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
        c.plant();
        const bool populated = std::string(c.name) == "the populated database";
        auto read = attachmentPathsFromSMSDatabase(kDatabase, lowered);
        EXPECT_EQ(failureOf(read), populated ? std::nullopt : std::optional(SWMessagesDatabaseFailure::Unreadable));
        EXPECT_EQ(mobileProcesses(), std::set<pid_t>{});
    }
    // With the defaults' limits the step gives up on a longer list, and
    // deletes nothing.
    ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
    plantLongCheck(1000000);
    Snapshot before = snapshot();
    run("ATTACHMENTS");
    EXPECT_NE(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
    EXPECT_EQ(core.fileCount(), 0u);
    EXPECT_EQ(below(snapshot(), kSMS), below(before, kSMS));
}

// The run's stop request ends the reading process at once, wherever SQLite
// is (here in the middle of looking the table up among views, which would
// take seconds): the read answers that it stopped as soon as it is asked,
// no process is left and nothing is left behind.
TEST_F(CleanupSteps, AStopRequestEndsTheReaderAtOnce) {
    plantViews(24000);
    Snapshot before = snapshot();
    int asked = 0;
    auto read = attachmentPathsFromSMSDatabase(kDatabase, {}, [&] { return ++asked >= 10; });
    EXPECT_EQ(failureOf(read), SWMessagesDatabaseFailure::Stopped);
    EXPECT_EQ(asked, 10) << "the reader was waited for after the stop request";
    EXPECT_EQ(mobileProcesses(), std::set<pid_t>{});
    EXPECT_EQ(below(snapshot(), kSMS), below(before, kSMS));
    EXPECT_EQ(leftDatabaseCopies(), std::set<std::string>{});

    // The step, stopped from another thread once its reader runs: it ends
    // without a line, and the run says it stopped.
    std::thread stopper([&] {
        for (int wait = 0; wait < 60000 && mobileProcesses().empty(); ++wait) usleep(1000);
        core.requestStop("stopped by the test");
    });
    run("ATTACHMENTS");
    stopper.join();
    EXPECT_TRUE(core.wasStopped());
    EXPECT_EQ(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
    EXPECT_EQ(core.fileCount(), 0u);
    EXPECT_EQ(mobileProcesses(), std::set<pid_t>{});
    EXPECT_EQ(below(snapshot(), kSMS), below(before, kSMS));
}

// The references' index looks an entry up in proportion to the entry's
// path, however many references of whatever lengths there are (here one of
// every length up to 3000 bytes, and entries 4,000 components deep).
TEST(AttachmentReferenceIndex, LooksUpInProportionToThePath) {
    std::vector<std::string> references;
    for (size_t length = 1; length <= 3000; ++length) references.push_back("Attachments/" + std::string(length, 'f'));
    references.push_back("Attachments/d/d/KEPT");
    SWAttachmentReferences index(references);
    std::string deep = "Attachments";
    for (int i = 0; i < 4000; ++i) deep += "/d";
    struct Case {
        std::string path;
        bool matches;
    };
    const Case cases[] = {
        {deep, false},
        {deep + "/" + std::string(3000, 'f'), false},
        {"Attachments/" + std::string(2999, 'f'), true},
        {"x/Attachments/" + std::string(17, 'f'), true},
        {"xAttachments/" + std::string(17, 'f'), false},
        {deep + "/Attachments/d/d/KEPT", true},
        {"Attachments/d/d/KEPTx", false},
    };
    for (const auto& c : cases) {
        const uint64_t before = index.bytesLookedAt();
        EXPECT_EQ(index.matches(c.path, false), c.matches) << c.path.substr(0, 40);
        EXPECT_LE(index.bytesLookedAt() - before, 2 * c.path.size()) << c.path.substr(0, 40);
    }
    // A reference is used up by what it kept.
    EXPECT_TRUE(index.matches("Attachments/f", true));
    EXPECT_FALSE(index.matches("Attachments/f", true));
    EXPECT_TRUE(index.matches("Attachments/ff", true));
}

// The limits of the database and its side files go by their sizes
// together; the budgets that follow the files go by their data, so a sparse
// database of many megabytes reads as the little it holds. Root's caches
// play no part: a full file system there changes nothing.
TEST_F(CleanupSteps, TheDatabaseIsReadWithinOneLimitOfItsFilesWhateverRootsCachesHold) {
    ASSERT_EQ(truncate(kDatabase.c_str(), off_t{64} << 20), 0);
    SWMessagesDatabaseLimits fewSeconds;
    fewSeconds.dataBytesPerSecond = 1;
    fewSeconds.maximumSeconds = 30;
    EXPECT_EQ(failureOf(attachmentPathsFromSMSDatabase(kDatabase, fewSeconds)), std::nullopt);

    // The database and its journal, each within its own limit, beyond the
    // limit of the three together.
    SWMessagesDatabaseLimits fourMiB;
    fourMiB.maximumBytes = uint64_t{4} << 20;
    ASSERT_EQ(truncate(kDatabase.c_str(), off_t{3} << 20), 0);
    EXPECT_EQ(failureOf(attachmentPathsFromSMSDatabase(kDatabase, fourMiB)), std::nullopt);
    SWTest::writeFile(kDatabase + "-journal", "");
    chownMobile(kDatabase + "-journal");
    ASSERT_EQ(truncate((kDatabase + "-journal").c_str(), off_t{2} << 20), 0);
    EXPECT_EQ(failureOf(attachmentPathsFromSMSDatabase(kDatabase, fourMiB)), SWMessagesDatabaseFailure::Unreadable);

    // Root's caches full to the last byte.
    ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
    ASSERT_EQ(mount("tmpfs", kRootCaches.c_str(), "tmpfs", 0, "size=64k,mode=0700"), 0);
    int fill = open((kRootCaches + "/fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'z');
    while (write(fill, block.data(), block.size()) > 0) {
    }
    close(fill);
    run("ATTACHMENTS");
    EXPECT_EQ(umount(kRootCaches.c_str()), 0);
    EXPECT_EQ(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
    EXPECT_GT(core.fileCount(), 0u);
}

// A log beside the database is SQLite's to judge, whatever the database's
// header says, as for every other reader: one under a header of the
// rollback mode holds messages that protect their attachments, one that is
// no log holds nothing. A journal beside a database in WAL mode is one that
// a reader would have to roll back: root reads nothing on its word.
TEST_F(CleanupSteps, TheSideFilesAreTheOnesEveryReaderReads) {
    const std::string logged = kSMS + "/Attachments/wa/01/LOGGED/IMG_1.jpeg";
    const struct {
        const char* name;
        std::function<void()> place;
        std::optional<SWMessagesDatabaseFailure> failure;
        bool logged;
    } cases[] = {
        {"a log under a header of the rollback mode",
         [] {
             addRowInTheLogAlone("~/Library/SMS/Attachments/wa/01/LOGGED/IMG_1.jpeg");
             std::string bytes = SWTest::readFile(kDatabase);
             ASSERT_EQ(bytes[18], 2);
             bytes[18] = bytes[19] = 1;
             SWTest::writeFile(kDatabase, bytes);
         },
         std::nullopt, true},
        {"no log beside a database in rollback mode",
         [] {
             SWTest::writeFile(kDatabase + "-wal", std::string(4096, '\x5a'));
             chownMobile(kDatabase + "-wal");
         },
         std::nullopt, false},
        {"a journal beside a database in WAL mode",
         [] {
             addRowInTheLogAlone("~/Library/SMS/Attachments/wa/01/LOGGED/IMG_1.jpeg");
             SWTest::writeFile(kDatabase + "-journal", std::string(4096, '\x5a'));
             chownMobile(kDatabase + "-journal");
         },
         SWMessagesDatabaseFailure::Unreadable, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
        plant(logged);
        c.place();
        auto read = attachmentPathsFromSMSDatabase(kDatabase);
        ASSERT_EQ(failureOf(read), c.failure);
        EXPECT_EQ(std::count(read.folders.begin(), read.folders.end(), "Library/SMS/Attachments/wa/01/LOGGED"),
                  c.logged ? 1 : 0);
        run("ATTACHMENTS");
        EXPECT_EQ(logText().find(kSWMessagesDatabaseErrorMessage) != std::string::npos, c.failure.has_value());
        EXPECT_EQ(exists(logged), c.logged || c.failure.has_value());
    }
}

// The database as it stands in the middle of a transaction that takes every
// file name away (pages written before the commit), and the journal that
// holds what it replaced.
struct HalfWritten {
    std::string database;
    std::string journal;
};

HalfWritten halfWrittenDatabase() {
    HalfWritten state;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(kDatabase.c_str(), &db), SQLITE_OK);
    std::string sql = "PRAGMA cache_size = 1; BEGIN; UPDATE attachment SET filename = NULL;";
    for (int i = 0; i < 200; ++i) sql += "INSERT INTO attachment (guid) VALUES ('spill" + std::to_string(i) + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    state.database = SWTest::readFile(kDatabase);
    state.journal = SWTest::readFile(kDatabase + "-journal");
    EXPECT_EQ(sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_FALSE(state.journal.empty());
    return state;
}

// A database in the middle of a write, with the journal that holds what the
// write replaced, is read by nobody as it stands: the half-written database
// alone names nothing, and with its journal beside it, it is unreadable.
TEST_F(CleanupSteps, ADatabaseInTheMiddleOfAWriteIsNotRead) {
    HalfWritten half = halfWrittenDatabase();
    SWTest::writeFile(kDatabase, half.database);
    {
        auto alone = attachmentPathsFromSMSDatabase(kDatabase);
        ASSERT_EQ(failureOf(alone), std::nullopt);
        ASSERT_TRUE(std::all_of(alone.folders.begin(), alone.folders.end(), [](auto& f) { return f.empty(); }))
            << "the transaction's pages did not reach the database";
    }
    SWTest::writeFile(kDatabase + "-journal", half.journal);
    chownMobile(kDatabase + "-journal");
    Snapshot before = snapshot();
    run("ATTACHMENTS");
    EXPECT_NE(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
    EXPECT_EQ(core.fileCount(), 0u);
    EXPECT_EQ(below(snapshot(), kSMS), below(before, kSMS));
}

// A file name without a folder refers to no attachment folder: it must not
// keep the first entry the walk happens to meet (and everything below it).
TEST_F(CleanupSteps, AReferenceWithoutAFolderProtectsNothing) {
    execute("DELETE FROM attachment; INSERT INTO attachment (guid, filename) VALUES ('g1', 'IMG_0001.jpeg'),"
            " ('g2', '~/IMG_0002.jpeg');");
    run("ATTACHMENTS");
    Snapshot after = snapshot();
    for (const auto& path : below(after, kSMS + "/Attachments")) {
        EXPECT_FALSE(S_ISREG(after.at(path).mode)) << "kept without a reference: " << path;
    }
    for (const auto& path : below(after, kSMS + "/Parts")) {
        EXPECT_FALSE(S_ISREG(after.at(path).mode)) << "kept without a reference: " << path;
    }
}

// Many messages and many attachments of names of many lengths: each
// referenced folder keeps its files, every other file goes.
TEST_F(CleanupSteps, EachReferencedFolderKeepsItsAttachmentsAmongMany) {
    std::string sql = "BEGIN;";
    std::set<std::string> kept, gone;
    for (int i = 0; i < 600; ++i) {
        std::string folder = "Attachments/" + std::to_string(i % 37) + "/" + std::string(1 + i % 13, 'f') + "-" +
                             std::to_string(i);
        std::string file = kSMS + "/" + folder + "/IMG_" + std::to_string(i) + ".jpeg";
        mobileFile(file, "x");
        if (i % 3) {
            const char* prefix = i % 2 ? "~/" : "/private/var/mobile/";
            sql += "INSERT INTO attachment (guid, filename) VALUES ('many" + std::to_string(i) + "', '" + prefix +
                   "Library/SMS/" + folder + "/IMG_" + std::to_string(i) + ".jpeg');";
            kept.insert(file);
        } else {
            gone.insert(file);
        }
    }
    execute(sql + "COMMIT;");
    run("ATTACHMENTS");
    for (const auto& file : kept) EXPECT_TRUE(exists(file)) << file;
    for (const auto& file : gone) EXPECT_FALSE(exists(file)) << file;
}

// The database may spell one folder in many ways; each spelling protects
// what it names once normalised, and ".." never makes it name more.
TEST_F(CleanupSteps, EquivalentSpellingsOfAReferenceKeepTheAttachment) {
    const std::string a = kSMS + "/Attachments";
    struct Case {
        const char* reference;
        std::string kept;
    };
    const Case cases[] = {
        {"~/Library/SMS/Attachments/a2/02/G1//IMG_1.jpeg", a + "/a2/02/G1/IMG_1.jpeg"},
        {"~/Library/SMS/Attachments/a2/02/G2/./IMG_2.jpeg", a + "/a2/02/G2/IMG_2.jpeg"},
        {"Attachments//a2/02/G3/IMG_3.jpeg", a + "/a2/02/G3/IMG_3.jpeg"},
        {"/User/Library/SMS/Attachments/a2/02/G4/IMG_4.jpeg", a + "/a2/02/G4/IMG_4.jpeg"},
        {"/var/mobile/./Library/SMS/Attachments/a2/02/G5/IMG_5.jpeg", a + "/a2/02/G5/IMG_5.jpeg"},
        {"/private/var/mobile//Library/SMS/Parts/3d/G6/6-1.jpg", kSMS + "/Parts/3d/G6/6-1.jpg"},
        // A file directly in the attachments folder, whose own folder is named.
        {"~/Library/SMS/Attachments/direct.jpeg", a + "/direct.jpeg"},
        {"~/Library/SMS/Attachments/a2/02/G7/../G8/IMG_8.jpeg", a + "/a2/02/G8/IMG_8.jpeg"},
    };
    // Unreferenced: a neighbour, the folder a ".." passed through, and what
    // a name climbing out of the home folder would cover.
    const std::vector<std::string> gone = {a + "/a2/02/N/IMG_n.jpeg", a + "/a2/02/G7/IMG_7.jpeg",
                                           a + "/b1/IMG_b.jpeg"};
    std::string sql = "BEGIN; DELETE FROM attachment;";
    int row = 0;
    for (const auto& c : cases) {
        sql += "INSERT INTO attachment (guid, filename) VALUES ('s" + std::to_string(row++) + "', '" + c.reference +
               "');";
    }
    sql += "INSERT INTO attachment (guid, filename) VALUES ('out', '~/Library/SMS/Attachments/b1/../../../../../../x');";
    execute(sql + "COMMIT;");
    for (const auto& c : cases) {
        mobileFile(c.kept, "kept");
    }
    for (const auto& path : gone) {
        mobileFile(path, "gone");
    }
    run("ATTACHMENTS");
    for (const auto& c : cases) EXPECT_TRUE(exists(c.kept)) << c.reference;
    for (const auto& path : gone) EXPECT_FALSE(exists(path)) << path;
}

TEST(AttachmentReferencePaths, AreNormalised) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"~/Library/SMS/x", "Library/SMS/x"},
        {"~", ""},
        {"/var/mobile/Library//SMS/./x/", "Library/SMS/x"},
        {"/private/var/mobile/Library/SMS/x", "Library/SMS/x"},
        {"/User/Library/SMS/x", "Library/SMS/x"},
        {"/var/mobile/../mobile/Library", "Library"},
        {"/var/mobile/..", "/var"},
        {"/../../etc", "/etc"},
        {"Attachments//a2/./b/../c", "Attachments/a2/c"},
        {"Attachments/../../x", std::nullopt},
        {"/private/var/mobile2/x", "/private/var/mobile2/x"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(SWCoreSteps::normalisedAttachmentPath(path), expected) << path;
}

// ---- file types ------------------------------------------------------------------------

TEST_F(CleanupSteps, FileTypesAreTakenLiterally) {
    const std::string d = "/private/var/mobile/Documents/Types";
    for (const char* name : {"x.a.b", "x.aXb", "y.c+", "y.cc", "z.(t)", "z.t"}) mobileFile(d + "/" + name, "1");
    FileTypeSettings types({"a.b", "c+", "(t)"});
    core.setAnalyze(false);
    core.cleanStep("FILETYPECLEANUP", types);
    for (const char* name : {"x.a.b", "y.c+", "z.(t)"}) EXPECT_FALSE(exists(d + "/" + name)) << name;
    for (const char* name : {"x.aXb", "y.cc", "z.t"}) EXPECT_TRUE(exists(d + "/" + name)) << name;
    EXPECT_EQ(core.fileCount(), 3u);
}

TEST_F(CleanupSteps, NoFileTypesSkipsTheStep) {
    FileTypeSettings none({});
    core.cleanStep("FILETYPECLEANUP", none);
    EXPECT_NE(logText().find("No filetypes specified. Skipping..."), std::string::npos);
    EXPECT_EQ(core.fileCount(), 0u);
}

// The search of the whole device judges each file it finds as a path found
// there is judged: nothing in another owner's folder in the mobile user's
// folder (nor in root's folders below such a folder of root's), but the
// user's own folders that root's hold, as the system lays them out. The
// answer of the climb from each file's folder is what the walk must give.
TEST_F(CleanupSteps, FileTypesJudgeOwnersAsEachFoundPathIsJudged) {
    const std::string d = "/private/var/mobile/Documents/Owners";
    struct Plant {
        const char* path;  // below d; each folder on the way made with the owner of the folder named last
        uid_t owner;
    };
    const Plant plants[] = {
        {"own.log", 501},
        {"Root", 0},
        {"Root/a.log", 0},
        {"Root/User", 501},
        {"Root/User/b.log", 501},
        {"Root/Deeper", 0},
        {"Root/Deeper/c.log", 0},
        {"Root/Deeper/User", 501},
        {"Root/Deeper/User/d.log", 501},
        {"Other", 502},
        {"Other/e.log", 502},
        {"Other/Sub", 502},
        {"Other/Sub/f.log", 502},
        {"roots.log", 0},
    };
    mobileFolders(d);
    for (const auto& plant : plants) {
        std::string path = d + "/" + plant.path;
        if (std::string_view(plant.path).ends_with(".log")) {
            SWTest::writeFile(path, "log");
        } else {
            NSFileManager::createDirectoryAtPath(path, false);
        }
        ASSERT_EQ(lchown(path.c_str(), plant.owner, plant.owner), 0) << path;
    }
    // What the climb from each file's folder, and the owner rule for the
    // file itself, say.
    std::map<std::string, bool> expected;
    for (const auto& plant : plants) {
        if (!std::string_view(plant.path).ends_with(".log")) continue;
        std::string path = d + "/" + plant.path;
        std::string folder = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
        int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat folderSt, fileSt;
        ASSERT_EQ(fstat(fd, &folderSt), 0);
        ASSERT_EQ(lstat(path.c_str(), &fileSt), 0);
        expected[path] = !SWSafePath::isReachedThroughOthersItem(fd) &&
                         !SWSafePath::isOthersItemInUsersFolder(folderSt, fileSt);
        close(fd);
    }
    ASSERT_FALSE(expected[d + "/Root/a.log"]) << "the climb's own answers changed";
    ASSERT_TRUE(expected[d + "/Root/Deeper/User/d.log"]) << "the climb's own answers changed";

    FileTypeSettings types({"log"});
    for (bool analyze : {true, false}) {
        SCOPED_TRACE(analyze ? "analysis" : "deletion");
        SWLogger::file().clear();
        core.setAnalyze(analyze);
        core.cleanStep("FILETYPECLEANUP", types);
        std::vector<std::string> logged = loggedPaths();
        std::set<std::string> counted(logged.begin(), logged.end());
        std::string log = logText();
        for (const auto& [path, taken] : expected) {
            EXPECT_EQ(counted.count(path), taken ? 1u : 0u) << path;
            EXPECT_EQ(exists(path), analyze || !taken) << path;
            if (!taken) {
                EXPECT_NE(log.find("Skipping " + path + ": "), std::string::npos) << path << " is kept silently";
            }
        }
    }
}

// A chain of folders deeper than any path the system takes whole, made by
// the mobile user with a file at every level, is searched whole; an
// analysis does not enter a "Library/Logs" deep in it.
TEST_F(CleanupSteps, FileTypesSearchAChainDeeperThanAnyPathWhole) {
    const std::string top = "/private/var/mobile/Documents/Chain";
    mobileFolders(top);
    const int levels = 3000, logsLevel = 2500;
    auto nameAt = [&](int level) { return level == logsLevel - 1 ? "Library" : level == logsLevel ? "Logs" : "d"; };
    // Each level's file, opened level by level: whether it is there.
    auto present = [&] {
        std::vector<bool> out;
        int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 1; level <= levels && fd >= 0; ++level) {
            int next = openat(fd, nameAt(level), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            close(fd);
            fd = next;
            struct stat st;
            out.push_back(fd >= 0 && fstatat(fd, "x.log", &st, AT_SYMLINK_NOFOLLOW) == 0);
        }
        if (fd >= 0) close(fd);
        return out;
    };
    FileTypeSettings types({"log"});
    core.setAnalyze(true);
    core.cleanStep("FILETYPECLEANUP", types);
    const uint64_t elsewhere = core.fileCount();
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 1; level <= levels; ++level) {
        ASSERT_EQ(mkdirat(fd, nameAt(level), 0755), 0) << level;
        int next = openat(fd, nameAt(level), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        ASSERT_GE(fd, 0) << level;
        ASSERT_EQ(fchown(fd, 501, 501), 0);
        int log = openat(fd, "x.log", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(log, 0) << level;
        ASSERT_EQ(fchown(log, 501, 501), 0);
        close(log);
    }
    close(fd);
    core.cleanStep("FILETYPECLEANUP", types);
    EXPECT_EQ(core.fileCount(), elsewhere + logsLevel - 1);
    EXPECT_EQ(present(), std::vector<bool>(levels, true));

    core.setAnalyze(false);
    core.cleanStep("FILETYPECLEANUP", types);
    EXPECT_GE(core.fileCount(), uint64_t(levels));
    EXPECT_EQ(present(), std::vector<bool>(levels, false));
}

// ---- custom entries ------------------------------------------------------------------------

TEST_F(CleanupSteps, CustomEntriesThatReachTooFarAreSkippedWithALine) {
    run("CUSTOMFILES", true);
    std::string log = logText();
    for (const char* path : {"relative/notes.txt", "/var/mobile/../../private/etc", "/", "/var/mobile/Documents/.."}) {
        EXPECT_NE(log.find(std::string("Skipping the custom entry \"") + path + "\""), std::string::npos) << path;
    }
    EXPECT_EQ(log.find("Skipping the custom entry \"   \""), std::string::npos) << "a blank entry is no entry";
    EXPECT_GT(core.fileCount(), 0u) << "the sound entries still ran";
}

// ---- applications ----------------------------------------------------------------------------

TEST_F(CleanupSteps, ContainersThatAreNoContainersAreNeverCleaned) {
    const auto& chrome = PopulatedDevice::shared().apps().at("com.google.chrome.ios");
    ASSERT_TRUE(chrome.dataContainer);
    PlistValue::Dictionary info{
        {kSWAppInfoIdentifierKey, "com.example.broken"},
        {kSWAppInfoExecutableKey, "Broken"},
        {kSWAppInfoPathKey, "/Applications/Broken.app"},
        {kSWAppInfoContainerKey, *chrome.dataContainer},
        {kSWAppInfoGroupDataContainersKey, PlistValue::Dictionary{{"group.root", "/"}, {"group.relative", "tmp"}}},
        {kSWAppInfoPluginDataContainersKey, PlistValue::Dictionary{{"plugin.root", "/"}, {"plugin.up", "/var/.."}}},
    };
    auto app = SWApp::initWithType(SWAppTypeUser, info);
    ASSERT_TRUE(app);
    Snapshot before = snapshot();
    core.setAnalyze(false);
    SWCoreSteps::SharedContainers cleaned;
    core.run([&] { SWCoreSteps::cleanApp(core, *app, cleaned); }, nullptr);
    Snapshot after = snapshot();
    // Only the data container was cleaned: "/Library/Caches", "/tmp" and
    // the rest of the device are as they were.
    std::string container = canonical(*chrome.dataContainer);
    for (const auto& [path, state] : before) {
        if (path.rfind(container + "/", 0) == 0) continue;
        auto it = after.find(path);
        EXPECT_TRUE(it != after.end() && it->second.sameAs(state)) << path;
    }
    EXPECT_GT(core.fileCount(), 0u);
}

// An application left out of cleaning keeps the group container it shares
// with a listed one, whichever of them comes first; the log says why.
TEST_F(CleanupSteps, AGroupSharedWithAnExcludedApplicationIsKept) {
    const auto& apps = PopulatedDevice::shared().apps();
    const std::string group = canonical(apps.at("com.facebook.Messenger").groupContainers.at("group.com.facebook.family"));
    const std::string facebook = canonical(*apps.at("com.facebook.Facebook").dataContainer);
    for (const char* excluded : {"com.facebook.Messenger", "com.facebook.Facebook"}) {
        SCOPED_TRACE(excluded);
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
        struct Exclusion {
            SWAppList& list;
            std::string identifier;
            ~Exclusion() { list.removeExclusionMaskForApp(identifier); }
        } exclusion{*core.appList(), excluded};
        exclusion.list.setExclusionMask(SWAppExclusionMaskClean, excluded);
        const Snapshot before = snapshot();
        run("APPLICATIONS");
        const Snapshot after = snapshot();
        EXPECT_EQ(below(after, group), below(before, group)) << "the shared group was cleaned";
        const std::string listed = excluded == std::string("com.facebook.Messenger")
                                       ? facebook
                                       : canonical(*apps.at("com.facebook.Messenger").dataContainer);
        EXPECT_LT(below(after, listed).size(), below(before, listed).size()) << "the listed application was not cleaned";
        EXPECT_NE(logText().find(std::string(excluded) + " shares it and is left out of cleaning"), std::string::npos);
    }
}

TEST_F(CleanupSteps, ApplicationsAreStoppedOnlyWhenTheirFilesGo) {
    // An application is stopped only as the program of its own bundle.
    const std::string chromeBundle = PopulatedDevice::shared().apps().at("com.google.chrome.ios").bundlePath;
    {
        SWTest::NamedProcess chrome("Chrome", chromeBundle);
        SWTest::NamedProcess cydia("MobileCydia");
        run("APPLICATIONS", true);
        EXPECT_TRUE(chrome.running()) << "an analysis stopped an application";
        EXPECT_TRUE(cydia.running());
    }
    ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
    SWTest::NamedProcess chrome("Chrome", chromeBundle);
    SWTest::NamedProcess elsewhere("Chrome");
    SWTest::NamedProcess cydia("MobileCydia");
    SWTest::NamedProcess other("Notes");
    run("APPLICATIONS");
    EXPECT_EQ(chrome.endingSignal(), SIGKILL);
    EXPECT_EQ(cydia.endingSignal(), SIGKILL);
    EXPECT_TRUE(elsewhere.running()) << "a program of the application's name outside its bundle was stopped";
    EXPECT_TRUE(other.running());
}

// ---- package leftovers -----------------------------------------------------------------------

std::vector<DeviceToolCall> packageCalls() {
    std::vector<DeviceToolCall> calls;
    for (auto& call : readDeviceToolCalls(DeviceImage("/"))) {
        if (!call.empty() && (call[0] == "apt-get" || call[0] == "dpkg")) calls.push_back(call);
    }
    return calls;
}

TEST_F(CleanupSteps, PackageToolsAreAskedAsTheModeAllows) {
    for (bool analyze : {true, false}) {
        SCOPED_TRACE(analyze);
        settings.setTestMode(!analyze);
        clearDeviceToolCalls(DeviceImage("/"));
        run("DEPENDENCIES", analyze);
        EXPECT_EQ(packageCalls(), (std::vector<DeviceToolCall>{{"apt-get", "-s", "autoremove"}}));
        EXPECT_NE(SWTest::readFile("/private/var/lib/dpkg/status").find("config-files"), std::string::npos);
    }
    settings.setTestMode(false);
    clearDeviceToolCalls(DeviceImage("/"));
    run("DEPENDENCIES");
    EXPECT_EQ(packageCalls(), (std::vector<DeviceToolCall>{{"apt-get", "-y", "autoremove"},
                                                           {"apt-get", "-y", "clean"},
                                                           {"dpkg", "-l"},
                                                           {"dpkg", "-P", "com.example.oldtweak"},
                                                           {"dpkg", "-P", "com.example.removed-theme"},
                                                           {"dpkg", "--clear-avail"},
                                                           {"dpkg", "--forget-old-unavail"}}));
    std::string status = SWTest::readFile("/private/var/lib/dpkg/status");
    EXPECT_EQ(status.find("config-files"), std::string::npos);
    EXPECT_NE(status.find("Package: mobilesubstrate"), std::string::npos);
    std::string log = logText();
    EXPECT_NE(log.find("Purging uninstalled packages"), std::string::npos);
    EXPECT_NE(log.find("0 upgraded, 0 newly installed"), std::string::npos) << "apt-get's output is logged";
    EXPECT_EQ(core.fileCount(), 0u);
}

// The package names come from the package tool's listing: only the second
// field of an "rc" line is purged, and never a field that would read as an
// option.
TEST_F(CleanupSteps, OnlyPackageNamesOfLeftoversReachThePurge) {
    const std::string tool = "/bin/dpkg";
    const std::string original = SWTest::readFile(tool);
    const std::string calls = "/private/var/db/device-tools/listing-dpkg.calls";
    SWTest::writeFile(tool,
                      "#!/bin/sh\n"
                      "printf '%s|' \"$@\" >> " + calls + "\nprintf '\\n' >> " + calls + "\n"
                      "if [ \"$1\" = -l ]; then\n"
                      "  printf 'Desired=Unknown/Install/Remove/Purge/Hold\\n'\n"
                      "  printf 'rc  foo   1.0   a description with words\\r\\n'\n"
                      "  printf 'ii  bar   2.0   installed\\n'\n"
                      "  printf 'rc\\tbaz\\t3.0\\ttabs\\n'\n"
                      "  printf 'rc  -evil 1.0  not a package name\\n'\n"
                      "  printf 'rc\\n'\n"
                      "fi\n");
    chmod(tool.c_str(), 0755);
    run("DEPENDENCIES");
    SWTest::writeFile(tool, original);
    chmod(tool.c_str(), 0755);
    EXPECT_EQ(SWTest::readFile(calls), "-l|\n-P|foo|\n-P|baz|\n--clear-avail|\n--forget-old-unavail|\n");
    unlink(calls.c_str());
}

}  // namespace
