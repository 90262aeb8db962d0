// The executable of each build on a system it accepts (iOS8_Sweepora on
// 13.0, iOS6_Sweepora on 7.1, iOS4_Sweepora on 5.1), analysing from the
// terminal menu and cleaning with "-clean", over what the mobile user may
// leave for root to read: a messages database in WAL mode whose log and
// index are second names of root's files, one whose newest message lies in
// the log alone, and root's preferences made another user's, writable by
// others or given a second name.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "BundleExecutable.h"
#include "DatabaseCopyTestSupport.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "ItemState.h"
#include "TestSupport.h"

namespace {

using SWTest::chownMobile;
using SWTest::kRootCaches;
using SWTest::kRootDaemonPreferences;
using SWTest::kRootSecret;
using SWTest::leftDatabaseCopies;

const std::string kSMS = "/private/var/mobile/Library/SMS";
const std::string kDatabase = kSMS + "/sms.db";
const std::string kDatabaseError = "An error occurred while reading the sms database.";

// The attachments: one the database names, one only its log names, one
// nothing names.
const std::string kNamed = "Attachments/ab/01/NAMED/IMG_1.jpeg";
const std::string kLogged = "Attachments/ab/02/LOGGED/IMG_2.jpeg";
const std::string kUnnamed = "Attachments/ab/03/UNNAMED/IMG_3.jpeg";

std::string executable() { return SWTest::bundleExecutable(); }

std::string preferencesPath() { return NSUserDefaults::standardUserDefaultsPath(); }

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

SWTest::ItemState stateOf(const std::string& path) {
    auto state = SWTest::itemStateAt(path, SWTest::ItemDetail::HashAndOwners);
    EXPECT_TRUE(state) << path;
    return state.value_or(SWTest::ItemState{});
}

void exec(sqlite3* db, const std::string& sql) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// The attachments and a database in WAL mode that names the first in the
// database and the second in its log alone (no checkpoint at closing); the
// index is gone and everything is the mobile user's.
void plantMessages() {
    std::filesystem::remove_all(kSMS);
    for (const auto& file : {kNamed, kLogged, kUnnamed}) {
        std::string path = kSMS + "/" + file;
        ASSERT_TRUE(NSFileManager::createDirectoryAtPath(NSStringPathAdditions::stringByDeletingLastPathComponent(path), true));
        SWTest::writeFile(path, "attachment");
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(kDatabase.c_str(), &db), SQLITE_OK);
    const std::string table = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0 ? "attachment" : "madrid_attachment";
    exec(db, "CREATE TABLE " + table + " (ROWID INTEGER PRIMARY KEY, guid TEXT, created INTEGER, start INTEGER, filename TEXT);");
    exec(db, "INSERT INTO " + table + " (guid, filename) VALUES ('named', '~/Library/SMS/" + kNamed + "');");
    exec(db, "PRAGMA journal_mode=WAL;");
    EXPECT_EQ(sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    exec(db, "INSERT INTO " + table + " (guid, filename) VALUES ('logged', '/var/mobile/Library/SMS/" + kLogged + "');");
    sqlite3_close(db);
    unlink((kDatabase + "-shm").c_str());
    ASSERT_TRUE(exists(kDatabase + "-wal")) << "the log was checkpointed away";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSMS)) chownMobile(entry.path());
    chownMobile(kSMS);
}

// Root's settings: only the attachments step, in the given mode, deleting.
void storeSettings(int attachmentsMode) {
    PlistValue::Dictionary settings = {{"cleanupSettings", PlistValue::Dictionary{{"ATTACHMENTS", attachmentsMode}}},
                                       {"testMode", false}};
    unlink((preferencesPath() + ".unreadable").c_str());
    ASSERT_TRUE(PlistValue(settings).writeFile(preferencesPath(), PlistValue::Format::Binary));
}

void writeRootFile(const std::string& path, const std::string& bytes, mode_t mode) {
    unlink(path.c_str());
    SWTest::writeFile(path, bytes);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// The terminal menu wants a terminal: "script" gives it one.
SWTest::ProcessResult analyse() {
    return SWTest::runProcess({"/usr/bin/script", "-qec", executable() + " -cli", "/dev/null"}, "1\n\n0\n", 120);
}
SWTest::ProcessResult clean() { return SWTest::runProcess({executable(), "-clean", "-printresults"}, "", 120); }
struct Run {
    const char* name;
    SWTest::ProcessResult (*run)();
};
const Run kRuns[] = {{"analysis", analyse}, {"clean", clean}};

// The log and the index made second names of root's files (another
// daemon's preferences, a file only root reads; or root's preferences of
// this program, which still read as root's): after an analysis and a clean,
// both are still root's, with their modes and contents, the database was
// refused and no attachment went.
TEST(MessagesDatabaseRun, SideFilesThatAreSecondNamesOfRootsFilesStayRoots) {
    ASSERT_TRUE(SWTest::insideDevice());
    struct Case {
        const char* name;
        std::string log;  // the root's file the log names
    };
    const Case cases[] = {
        {"another daemon's preferences", kRootDaemonPreferences},
        {"this program's preferences", preferencesPath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plantMessages();
        storeSettings(1);
        writeRootFile(kRootDaemonPreferences, "<plist><dict><key>enabled</key><true/></dict></plist>", 0644);
        writeRootFile(kRootSecret, "root's alone", 0600);
        for (const auto& [side, target] : {std::pair{"-wal", c.log}, std::pair{"-shm", kRootSecret}}) {
            unlink((kDatabase + side).c_str());
            ASSERT_EQ(link(target.c_str(), (kDatabase + side).c_str()), 0) << side;
        }
        const SWTest::ItemState log = stateOf(kDatabase + "-wal");
        const SWTest::ItemState index = stateOf(kDatabase + "-shm");
        ASSERT_EQ(log.uid, 0u);
        for (const auto& [what, run] : kRuns) {
            SCOPED_TRACE(what);
            auto result = run();
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(stateOf(kDatabase + "-wal"), log);
            EXPECT_EQ(stateOf(kDatabase + "-shm"), index);
            for (const auto& file : {kNamed, kLogged, kUnnamed}) EXPECT_TRUE(exists(kSMS + "/" + file)) << file;
            EXPECT_NE((result.out + result.err).find(kDatabaseError), std::string::npos) << result.out;
            EXPECT_EQ((result.out + result.err).find("kept as"), std::string::npos) << result.out << result.err;
            EXPECT_EQ(leftDatabaseCopies(), std::set<std::string>{});
        }
    }
}

// The newest message lies in the log: its attachment stays, the one nothing
// names goes, and reading the database changes neither it nor its log; the
// log's index, when SQLite makes one, is the mobile user's.
TEST(MessagesDatabaseRun, AnAttachmentThatOnlyTheLogNamesIsKept) {
    ASSERT_TRUE(SWTest::insideDevice());
    plantMessages();
    storeSettings(1);
    const SWTest::ItemState database = stateOf(kDatabase);
    const SWTest::ItemState log = stateOf(kDatabase + "-wal");
    for (const auto& [what, run] : kRuns) {
        SCOPED_TRACE(what);
        auto result = run();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ((result.out + result.err).find(kDatabaseError), std::string::npos) << result.out;
        EXPECT_EQ(stateOf(kDatabase), database);
        EXPECT_EQ(stateOf(kDatabase + "-wal"), log);
        if (exists(kDatabase + "-shm")) {
            EXPECT_EQ(stateOf(kDatabase + "-shm").uid, SWTest::kMobileUser);
        }
        EXPECT_FALSE(exists(kDatabase + "-journal"));
        EXPECT_TRUE(exists(kSMS + "/" + kNamed));
        EXPECT_TRUE(exists(kSMS + "/" + kLogged));
        EXPECT_EQ(exists(kSMS + "/" + kUnnamed), std::string(what) == "analysis");
        EXPECT_EQ(leftDatabaseCopies(), std::set<std::string>{});
    }
}

// Root's preferences that another user owns or may write may say anything
// that user wants (here: every attachment goes, for good). They are set
// aside as unreadable ones are, and the run is a test run of the default
// steps, which leave the attachments alone. A second name that the mobile
// user gave them changes nothing in them: they are root's settings, and the
// run does what they say, writing nothing through that name.
TEST(MessagesDatabaseRun, RootsPreferencesAreTakenUnlessAnotherUserOwnsOrMayWriteThem) {
    ASSERT_TRUE(SWTest::insideDevice());
    const std::string held = "/private/var/mobile/Library/Preferences/held.plist";
    struct Case {
        const char* name;
        std::function<void()> place;
        bool taken;
    };
    const Case cases[] = {
        {"the mobile user's", [] { chownMobile(preferencesPath()); }, false},
        {"writable by others", [] { ASSERT_EQ(chmod(preferencesPath().c_str(), 0666), 0); }, false},
        {"with a second name in the mobile user's folder",
         [&] {
             unlink(held.c_str());
             ASSERT_EQ(link(preferencesPath().c_str(), held.c_str()), 0);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plantMessages();
        storeSettings(2);
        c.place();
        const auto heldBefore = SWTest::itemStateAt(held, SWTest::ItemDetail::HashAndOwners);
        auto result = clean();
        EXPECT_EQ(result.status, 0) << result.err;
        const bool keptAside = result.err.find("kept as " + preferencesPath() + ".unreadable") != std::string::npos;
        EXPECT_EQ(keptAside, !c.taken) << result.err;
        EXPECT_EQ(result.err.find("nothing is deleted for good") == std::string::npos, c.taken) << result.err;
        for (const auto& file : {kNamed, kLogged, kUnnamed}) EXPECT_EQ(exists(kSMS + "/" + file), !c.taken) << file;
        EXPECT_EQ(SWTest::itemStateAt(held, SWTest::ItemDetail::HashAndOwners), heldBefore);
        unlink(held.c_str());
    }
}

}  // namespace
