// Test runs, and restoring or removing their backups, which the core finds
// anywhere on the device by their suffix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreTestSupport.h"
#include "Foundation/NSFileManager.h"
#include "Model/SWCore.h"
#include "Services/SWLogger.h"
#include "TestSupport.h"

using namespace CoreTest;

namespace {

void setTimes(const std::string& path, time_t seconds) {
    timespec times[2] = {{seconds, 123456789}, {seconds, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Renaming entries touches the times of the folders that hold them; every
// other time must come back.
std::map<std::string, ItemState> withoutTimesOf(std::map<std::string, ItemState> tree,
                                                const std::set<std::string>& folders) {
    for (const auto& name : folders) tree.at(name).mtimeNs = 0;
    return tree;
}

class CoreBackups : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        // The search reports real paths: /tmp is a link on the device.
        char* real = realpath(tmp.path().c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        root = std::string(real) + "/t";
        free(real);
        folder(root);
    }

    SWTest::TemporaryDirectory tmp;
    std::string root;
    SWCore core{nullptr};
};

TEST_F(CoreBackups, ATestRunFollowedByARestoreGivesBackTheSameTree) {
    file(root + "/A/file", "contents of A/file");
    file(root + "/A/sub/inner", "inner");
    file(root + "/A/sub/deeper/x", "");
    chmod((root + "/A/sub/inner").c_str(), 0600);
    chmod((root + "/A/sub").c_str(), 0700);
    file(root + "/B/one", "1");
    file(root + "/B/two", "22");
    chmod((root + "/B/two").c_str(), 0755);
    file(root + "/C/a", "a");
    file(root + "/C/sub/b", "b");
    link(root + "/D/link", "../B/one");
    file(root + "/E/en.lproj/Localizable.strings", "strings");
    int stamp = 1000000000;
    for (const auto& [name, state] : snapshot(root)) setTimes(root + "/" + name, stamp++);
    auto original = snapshot(root);

    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run(
        [&] {
            core.delFolderContents(root + "/A", false);
            core.del({root + "/B/one", root + "/B/two"});
            core.delFilesInFolderRecursive(root + "/C");
            core.quickDel({root + "/D/link"});
            core.quickDelLang({root + "/E/en.lproj"});
        },
        &testMode);
    ASSERT_TRUE(core.backup());
    EXPECT_EQ(core.fileCount(), 5u + 2u + 2u + 1u + 1u);
    for (const char* backup : {"A/file.SweeporaBackup", "A/sub.SweeporaBackup/deeper/x", "B/two.SweeporaBackup",
                               "C/sub/b.SweeporaBackup", "D/link.SweeporaBackup", "E/en.lproj.SweeporaBackup"}) {
        EXPECT_TRUE(exists(root + "/" + backup)) << backup;
    }
    EXPECT_FALSE(exists(root + "/A/file"));

    core.restoreBackupFiles();
    EXPECT_EQ(core.fileCount(), 2u + 2u + 2u + 1u + 1u) << "one per backup";
    std::set<std::string> touched = {"A", "B", "C", "C/sub", "D", "E"};
    EXPECT_EQ(withoutTimesOf(snapshot(root), touched), withoutTimesOf(original, touched));
}

TEST_F(CoreBackups, ATestRunNeverDestroysWhatLiesAtABackupPath) {
    // Left by the mobile user, or by an earlier test run.
    for (bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "deletion" : "test run");
        folder(root);
        file(root + "/Caches/BarRecents", "recents");
        file(root + "/Caches/BarRecents.SweeporaBackup/photos/keep.jpg", "photo");
        file(root + "/Caches/folder/inner", "inner");
        file(root + "/Caches/folder.SweeporaBackup", "a file where the folder's backup goes");
        file(root + "/Caches/other", "other");
        TestModeSettings testMode(!deleting);
        core.setAnalyze(false);
        core.run(
            [&] {
                core.del({root + "/Caches/BarRecents"});
                core.delr({root + "/Caches/folder"});
                core.quickDel({root + "/Caches/other"});
            },
            &testMode);

        EXPECT_EQ(SWTest::readFile(root + "/Caches/BarRecents.SweeporaBackup/photos/keep.jpg"), "photo");
        EXPECT_EQ(SWTest::readFile(root + "/Caches/folder.SweeporaBackup"), "a file where the folder's backup goes");
        if (deleting) {
            EXPECT_EQ(names(root + "/Caches"),
                      (std::set<std::string>{"BarRecents.SweeporaBackup", "BarRecents.SweeporaBackup/photos",
                                             "BarRecents.SweeporaBackup/photos/keep.jpg", "folder.SweeporaBackup"}));
        } else {
            // The items whose backup paths are taken stay, uncounted, and the
            // log says why in one line each.
            EXPECT_EQ(SWTest::readFile(root + "/Caches/BarRecents"), "recents");
            EXPECT_EQ(SWTest::readFile(root + "/Caches/folder/inner"), "inner");
            EXPECT_TRUE(exists(root + "/Caches/other.SweeporaBackup"));
            EXPECT_EQ(core.fileCount(), 1u);
            std::vector<std::string> skipped;
            for (const auto& line : lines(logText())) {
                if (line.rfind("Skipping ", 0) == 0) skipped.push_back(line);
            }
            EXPECT_EQ(skipped, (std::vector<std::string>{
                                   "Skipping " + root + "/Caches/BarRecents: its backup path " + root +
                                       "/Caches/BarRecents.SweeporaBackup already exists",
                                   "Skipping " + root + "/Caches/folder: its backup path " + root +
                                       "/Caches/folder.SweeporaBackup already exists"}));
            EXPECT_EQ(logEntrySet().count(root + "/Caches/BarRecents"), 0u);
        }
        NSFileManager::removeItemAtPath(root);
    }
}

TEST_F(CoreBackups, TwoTestRunsAndARestoreGiveBackTheTreeOfBeforeTheFirst) {
    file(root + "/A/file", "first");
    file(root + "/A/sub/inner", "inner");
    file(root + "/B/log", "first log");
    int stamp = 1000000000;
    for (const auto& [name, state] : snapshot(root)) setTimes(root + "/" + name, stamp++);
    auto original = snapshot(root);

    TestModeSettings testMode(true);
    core.setAnalyze(false);
    auto testRun = [&] {
        core.run(
            [&] {
                core.delFolderContents(root + "/A", false);
                core.delFilesInFolderRecursive(root + "/B");
            },
            &testMode);
    };
    testRun();
    // The applications write again before the second run.
    file(root + "/A/file", "second");
    file(root + "/A/sub/newer", "second");
    file(root + "/B/log", "second log");
    testRun();
    EXPECT_EQ(SWTest::readFile(root + "/A/sub.SweeporaBackup/inner"), "inner") << "the first run's backup is lost";

    core.restoreBackupFiles();
    std::set<std::string> touched = {"A", "B"};
    EXPECT_EQ(withoutTimesOf(snapshot(root), touched), withoutTimesOf(original, touched));
}

TEST_F(CoreBackups, RestoreReplacesTheOriginalAndLogsTheRestoredPath) {
    file(root + "/a.db", "current");
    file(root + "/a.db.SweeporaBackup", "backed up");
    file(root + "/dir/now", "current");
    file(root + "/dir.SweeporaBackup/then", "backed up");
    file(root + "/f", "file where a folder was");
    file(root + "/f.SweeporaBackup/then", "folder");
    core.setAnalyze(false);

    core.restoreBackupFiles();

    EXPECT_EQ(names(root), (std::set<std::string>{"a.db", "dir", "dir/then", "f", "f/then"}));
    EXPECT_EQ(SWTest::readFile(root + "/a.db"), "backed up");
    EXPECT_EQ(core.fileCount(), 3u);
    auto log = lines(logText());
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log[1], "# Restored Files #");
    EXPECT_EQ(log[6], "Number of files: 3");
    std::multiset<std::string> entries;
    for (size_t i = 7; i < log.size(); ++i) {
        if (!log[i].empty()) entries.insert(log[i]);
    }
    EXPECT_EQ(entries, (std::multiset<std::string>{root + "/a.db", root + "/dir", root + "/f"}))
        << "no total-size line, then the restored paths";
}

TEST_F(CoreBackups, NestedBackupsAreRestoredChildrenFirst) {
    file(root + "/D.SweeporaBackup/x.SweeporaBackup/deep.SweeporaBackup", "deep");
    file(root + "/D.SweeporaBackup/keep", "keep");
    core.restoreBackupFiles();
    EXPECT_EQ(names(root), (std::set<std::string>{"D", "D/x", "D/x/deep", "D/keep"}));
    EXPECT_EQ(core.fileCount(), 3u);
}

TEST_F(CoreBackups, ABackupOfAnotherUserNeverReplacesAnItemThatIsNotTheirs) {
    file("/tmp/sweepora-victim", "root's");
    file("/tmp/sweepora-victim.SweeporaBackup", "planted");
    ASSERT_EQ(lchown("/tmp/sweepora-victim.SweeporaBackup", 501, 501), 0);
    file(root + "/mine", "old");
    file(root + "/mine.SweeporaBackup", "mobile's own");
    ASSERT_EQ(lchown((root + "/mine").c_str(), 501, 501), 0);
    ASSERT_EQ(lchown((root + "/mine.SweeporaBackup").c_str(), 501, 501), 0);

    core.restoreBackupFiles();

    EXPECT_EQ(SWTest::readFile("/tmp/sweepora-victim"), "root's");
    EXPECT_TRUE(exists("/tmp/sweepora-victim.SweeporaBackup"));
    EXPECT_EQ(SWTest::readFile(root + "/mine"), "mobile's own");
    EXPECT_EQ(core.fileCount(), 1u);
    unlink("/tmp/sweepora-victim");
    unlink("/tmp/sweepora-victim.SweeporaBackup");
}

TEST_F(CoreBackups, RemovingBackupsClearsTheBackupFlagAndCountsOrDeletes) {
    file(root + "/a.SweeporaBackup", "12345");
    file(root + "/d.SweeporaBackup/inner", "1");
    file(root + "/plain", "1");
    core.setBackup(true);
    core.setAnalyze(true);
    core.removeBackupFiles();
    EXPECT_FALSE(core.backup());
    EXPECT_EQ(core.fileCount(), 2u);
    EXPECT_EQ(names(root).size(), 4u) << "an analysis only counts";
    auto log = lines(logText());
    EXPECT_EQ(log[1], "# Deleted Files #");
    EXPECT_EQ(log[7].rfind("Total size: ", 0), 0u);

    core.setAnalyze(false);
    core.removeBackupFiles();
    EXPECT_EQ(core.fileCount(), 2u);
    EXPECT_EQ(names(root), (std::set<std::string>{"plain"}));
}

}  // namespace
