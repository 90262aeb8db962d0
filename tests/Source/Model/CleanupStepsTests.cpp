// The cleanup steps' rules that a populated device alone does not show: an
// unreadable messages database, references that name no folder, file types
// and entries that would reach too far, containers that are no containers,
// the package tools' calls and output, and the applications stopped before
// their folders are cleaned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "App/SWBuilder.h"
#include "DatabaseCopyTestSupport.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSFileManager.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWApp.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWCore.h"
#include "NamedProcess.h"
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
        Snapshot before = snapshot();
        run("ATTACHMENTS");
        Snapshot after = snapshot();
        EXPECT_NE(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
        EXPECT_EQ(core.fileCount(), 0u);
        EXPECT_EQ(below(before, kSMS), below(after, kSMS));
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
        Snapshot before = snapshot();
        run("ATTACHMENTS");
        EXPECT_NE(logText().find(kSWMessagesDatabaseErrorMessage), std::string::npos);
        EXPECT_EQ(core.fileCount(), 0u);
        EXPECT_EQ(below(snapshot(), kSMS), below(before, kSMS));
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
void addRowInTheLogAlone(const std::string& reference) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(kDatabase.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    std::string sql = "INSERT INTO attachment (guid, filename) VALUES ('logged', '" + reference + "');";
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
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM attachment WHERE guid = 'logged'", -1, &statement, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0) << "the row reached the database itself";
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void plant(const std::string& file) {
    std::string folder = NSStringPathAdditions::stringByDeletingLastPathComponent(file);
    NSFileManager::createDirectoryAtPath(folder, true);
    SWTest::writeFile(file, "attachment");
    chownMobile(file);
}

// The newest messages lie in the write-ahead log: an attachment that only
// the log names is kept, and reading it creates and changes nothing in the
// mobile user's folder.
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
    for (const char* suffix : {"-shm", "-journal"}) EXPECT_FALSE(exists(kDatabase + suffix)) << suffix;
    EXPECT_EQ(leftDatabaseCopies(), std::set<std::string>{});
}

// A copy that a killed run left behind goes at a later read once it is an
// hour old; a younger one may be another run's, in use.
TEST_F(CleanupSteps, CopiesOfTheDatabaseLeftBehindGoWhenTheyAreOld) {
    const std::string stale = kRootCaches + "/com.fernhollow.sweepora.database.0123456789abcdef";
    const std::string young = kRootCaches + "/com.fernhollow.sweepora.database.fedcba9876543210";
    for (const auto& [folder, age] : {std::pair{stale, 7200}, std::pair{young, 600}}) {
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
        SWTest::writeFile(folder + "/sms.db", "an old copy");
        struct timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    }
    run("ATTACHMENTS");
    EXPECT_EQ(leftDatabaseCopies(), std::set<std::string>{"com.fernhollow.sweepora.database.fedcba9876543210"});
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
        NSFileManager::createDirectoryAtPath(kSMS + "/" + folder, true);
        SWTest::writeFile(file, "x");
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
        NSFileManager::createDirectoryAtPath(NSStringPathAdditions::stringByDeletingLastPathComponent(c.kept), true);
        SWTest::writeFile(c.kept, "kept");
    }
    for (const auto& path : gone) {
        NSFileManager::createDirectoryAtPath(NSStringPathAdditions::stringByDeletingLastPathComponent(path), true);
        SWTest::writeFile(path, "gone");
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
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(d, true));
    for (const char* name : {"x.a.b", "x.aXb", "y.c+", "y.cc", "z.(t)", "z.t"}) SWTest::writeFile(d + "/" + name, "1");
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
