// Test runs, and restoring or removing their backups, which the core finds
// anywhere on the device by their suffix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <utility>

#include "CoreTestSupport.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFileTypeNames.h"
#include "Model/SWBackupRecord.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWCore.h"
#include "Model/SWCustomFile.h"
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
    file(root + "/a.db", "backed up");
    file(root + "/dir/then", "backed up");
    file(root + "/f/then", "folder");
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run([&] { core.delFolderContents(root, false); }, &testMode);
    // The applications write again after the test run.
    file(root + "/a.db", "current");
    file(root + "/dir/now", "current");
    file(root + "/f", "file where a folder was");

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
    file(root + "/D/x/deep", "deep");
    file(root + "/D/keep", "keep");
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run([&] { core.del({root + "/D/x/deep"}); }, &testMode);
    core.run([&] { core.delr({root + "/D/x"}); }, &testMode);
    core.run([&] { core.delr({root + "/D"}); }, &testMode);
    ASSERT_EQ(names(root), (std::set<std::string>{"D.SweeporaBackup", "D.SweeporaBackup/x.SweeporaBackup",
                                                  "D.SweeporaBackup/x.SweeporaBackup/deep.SweeporaBackup",
                                                  "D.SweeporaBackup/keep"}));
    core.restoreBackupFiles();
    EXPECT_EQ(names(root), (std::set<std::string>{"D", "D/x", "D/x/deep", "D/keep"}));
    EXPECT_EQ(core.fileCount(), 3u);
}

// What lies at the original path is displaced only when it belongs wholly
// to the owner the backed-up item had: an application writing its cache
// again. Anything else stays, and so does the backup; the log says why.
TEST_F(CoreBackups, ABackupNeverReplacesAnItemThatIsNotWhollyItsOwners) {
    folder(root + "/mobile");
    ASSERT_EQ(lchown((root + "/mobile").c_str(), 501, 501), 0);
    for (const char* name : {"mine", "rootsFile", "rootsInside"}) {
        file(root + "/mobile/" + name, "mobile's backed up");
        ASSERT_EQ(lchown((root + "/mobile/" + name).c_str(), 501, 501), 0);
    }
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run([&] { core.delFolderContents(root + "/mobile", true); }, &testMode);
    // Written again by the application, as mobile: replaced.
    file(root + "/mobile/mine", "mobile's new");
    ASSERT_EQ(lchown((root + "/mobile/mine").c_str(), 501, 501), 0);
    // A file of root's in its place, and a folder of mobile's holding one.
    file(root + "/mobile/rootsFile", "root's");
    file(root + "/mobile/rootsInside/metadata.plist", "root's");
    ASSERT_EQ(lchown((root + "/mobile/rootsInside").c_str(), 501, 501), 0);

    core.restoreBackupFiles();

    EXPECT_EQ(SWTest::readFile(root + "/mobile/mine"), "mobile's backed up");
    EXPECT_EQ(SWTest::readFile(root + "/mobile/rootsFile"), "root's");
    EXPECT_EQ(SWTest::readFile(root + "/mobile/rootsInside/metadata.plist"), "root's");
    EXPECT_TRUE(exists(root + "/mobile/rootsFile.SweeporaBackup"));
    EXPECT_TRUE(exists(root + "/mobile/rootsInside.SweeporaBackup"));
    EXPECT_EQ(core.fileCount(), 1u);
    std::string log = logText();
    for (const char* name : {"rootsFile", "rootsInside"}) {
        std::string backup = root + "/mobile/" + name + ".SweeporaBackup";
        EXPECT_NE(log.find("Skipping " + backup + ": what stands at " + root + "/mobile/" + name +
                           " is not wholly its owner's\n"),
                  std::string::npos)
            << log;
    }
}

// A recorded backup's folder may since lie below a folder of another
// owner's in a user's folder (moved there whole): root neither puts it back
// nor removes it there, and keeps its record entry. Back where root can act,
// it is restored as usual.
TEST_F(CoreBackups, ABackupWhoseFolderNowLiesInAnotherOwnersFolderInAUsersFolderStays) {
    file(root + "/area/F/f", "root's backed up");
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run([&] { core.del({root + "/area/F/f"}); }, &testMode);
    ASSERT_TRUE(exists(root + "/area/F/f.SweeporaBackup"));
    folder(root + "/mobile/Bundle");
    ASSERT_EQ(lchown((root + "/mobile").c_str(), 501, 501), 0);
    ASSERT_EQ(std::rename((root + "/area/F").c_str(), (root + "/mobile/Bundle/F").c_str()), 0);
    const std::string backup = root + "/mobile/Bundle/F/f.SweeporaBackup";

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    for (const Case& c : {Case{"restore", [&] { core.restoreBackupFiles(); }},
                          Case{"removal", [&] { core.removeBackupFiles(); }}}) {
        SCOPED_TRACE(c.name);
        SWLogger::file().clear();
        c.call();
        EXPECT_EQ(SWTest::readFile(backup), "root's backed up");
        EXPECT_FALSE(exists(root + "/mobile/Bundle/F/f"));
        EXPECT_EQ(core.fileCount(), 0u);
        EXPECT_NE(logText().find("Skipping " + backup + ": it is, or lies in, a folder of another owner"),
                  std::string::npos)
            << logText();
    }

    ASSERT_EQ(std::rename((root + "/mobile/Bundle/F").c_str(), (root + "/area/F").c_str()), 0);
    core.restoreBackupFiles();
    EXPECT_EQ(SWTest::readFile(root + "/area/F/f"), "root's backed up") << "the record kept its entry";
    EXPECT_EQ(core.fileCount(), 1u);
}

// One name that is not UTF-8 among the backups, or among what a recursive
// custom entry matches, costs the others nothing: every real backup comes
// back (or goes), the odd name is left as what it is and logged loggable.
TEST_F(CoreBackups, ANameThatIsNotUTF8StopsNoSearch) {
    file(root + "/A/a", "a");
    file(root + "/A/b", "b");
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    auto testRun = [&] { core.run([&] { core.delFolderContents(root + "/A", true); }, &testMode); };
    testRun();
    file(root + "/A/\xff.SweeporaBackup", "the user's");
    core.restoreBackupFiles();
    EXPECT_EQ(names(root + "/A"), (std::set<std::string>{"a", "b", "\xff.SweeporaBackup"}));
    EXPECT_EQ(core.fileCount(), 2u);
    EXPECT_NE(logText().find("Skipping " + root + "/A/\xef\xbf\xbd.SweeporaBackup: not a backup made by a test run"),
              std::string::npos)
        << logText();

    testRun();
    core.removeBackupFiles();
    EXPECT_EQ(names(root + "/A"), (std::set<std::string>{"\xff.SweeporaBackup"}));
    EXPECT_EQ(core.fileCount(), 2u);

    file(root + "/C/sub/x1", "1");
    file(root + "/C/sub/x\xfe", "2");
    file(root + "/C/keep", "3");
    auto entry = SWCustomFile::make(root + "/C", NSFileTypeDirectory, SWCustomFolderModeOnlyFiles, true,
                                    SWCustomFileMatch::make("x", std::nullopt, std::nullopt));
    ASSERT_TRUE(entry);
    TestModeSettings deleting(false);
    core.run([&] { SWCoreSteps::cleanCustomFile(core, *entry); }, &deleting);
    EXPECT_EQ(names(root + "/C"), (std::set<std::string>{"keep", "sub"}));
}

// Whatever the record cannot hold is known before it is written: a name with
// no room for the suffix stays, unrecorded, with one line in the log (and the
// record is not touched by a second run over it); a long path is kept in
// part, so the record grows with the moves, not their depth, and every line
// it writes is one it reads back. A deep chain goes and comes back whole.
TEST_F(CoreBackups, TheRecordHoldsEachMoveInABoundedLine) {
    SWBackupRecord::Entry entry;
    entry.item = {1, 2};
    entry.folder = {1, 3};
    entry.name = "x.log";
    for (int i = 0; i < 1100; ++i) entry.path += "/folder" + std::to_string(i);
    entry.path += "/x.log";
    ASSERT_GT(entry.path.size(), 10000u);
    std::string line = SWBackupRecord::format(entry);
    EXPECT_LE(line.size(), 3 * (SWBackupRecord::kMaximumPathBytes + 255) + 128);
    auto back = SWBackupRecord::parse(line);
    ASSERT_TRUE(back);
    EXPECT_LE(back->path.size(), SWBackupRecord::kMaximumPathBytes);
    EXPECT_EQ(back->path, "\u2026" + entry.path.substr(entry.path.size() - back->path.size() + 3));
    EXPECT_TRUE(back->path.ends_with("/folder1099/x.log"));
    EXPECT_EQ(back->name, "x.log");

    const std::string recordFile = std::string(SWBackupRecord::kDefaultFolder) + "/" + SWBackupRecord::kFileName;
    auto readRecord = [&] { return exists(recordFile) ? SWTest::readFile(recordFile) : std::string(); };
    const std::string longName(SWBackupRecord::kMaximumNameBytes - 10, 'n');
    file(root + "/L/" + longName, "long");
    const int kLevels = 140;
    std::string chain = root + "/D";
    std::set<std::string> folders = {"D", "L"};
    for (int i = 0; i < kLevels; ++i) {
        chain += "/level-" + std::string(20, 'a' + i % 26);
        file(chain + "/x.log", std::to_string(i));
        folders.insert(chain.substr(root.size() + 1));
    }
    const auto before = withoutTimesOf(snapshot(root), folders);
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run([&] { core.delFilesInFolderRecursive(root + "/L"); }, &testMode);
    EXPECT_EQ(core.fileCount(), 0u);
    EXPECT_NE(logText().find("Skipping " + root + "/L/" + longName + ": its name is too long to take the backup suffix"),
              std::string::npos)
        << logText();
    const std::string recordBefore = readRecord();
    core.run([&] { core.delFilesInFolderRecursive(root + "/L"); }, &testMode);
    EXPECT_EQ(readRecord(), recordBefore) << "recorded again";

    core.run([&] { core.delFilesInFolderRecursive(root + "/D"); }, &testMode);
    EXPECT_EQ(core.fileCount(), static_cast<uint64_t>(kLevels));
    std::string record = readRecord();
    for (const auto& written : lines(record))
        EXPECT_LE(written.size(), 3 * (SWBackupRecord::kMaximumPathBytes + 255) + 128);
    // Each move's line within its bound: the whole paths would take some
    // 270 KB.
    EXPECT_LT(record.size() - recordBefore.size(), kLevels * 1200u);
    core.restoreBackupFiles();
    EXPECT_EQ(core.fileCount(), static_cast<uint64_t>(kLevels));
    EXPECT_EQ(withoutTimesOf(snapshot(root), folders), before);
}

// A restore stopped part-way drops only what it restored: a backup nested in
// a folder that a later test run moved is not where its entry says until
// that folder is back, and the next restore gives everything back.
class StoppedCore : public SWCore {
public:
    StoppedCore() : SWCore(nullptr) {}
    bool stopAtFirstWrite = false;

protected:
    // The log is handed on after every 1999th item: the pass is then part-way.
    void writeLog(std::string_view text) override {
        if (std::exchange(stopAtFirstWrite, false)) requestStop("stopped");
        SWCore::writeLog(text);
    }
};

TEST_F(CoreBackups, AStoppedRestoreKeepsWhatItDidNotReachForTheNext) {
    file(root + "/D/x/deep", "deep");
    // Deeper than the nested backup, so restored before it.
    for (int i = 0; i < 2100; ++i) file(root + "/E/1/2/3/4/5/6/f" + std::to_string(i), "e");
    const auto before = names(root);
    StoppedCore stopping;
    TestModeSettings testMode(true);
    stopping.run([&] { stopping.del({root + "/D/x/deep"}); }, &testMode);
    stopping.run([&] { stopping.delr({root + "/D"}); }, &testMode);
    stopping.run([&] { stopping.delFilesInFolderRecursive(root + "/E"); }, &testMode);
    ASSERT_TRUE(exists(root + "/D.SweeporaBackup/x/deep.SweeporaBackup"));

    stopping.stopAtFirstWrite = true;
    stopping.restoreBackupFiles();
    ASSERT_TRUE(stopping.wasStopped());
    ASSERT_LT(stopping.fileCount(), 2102u);
    stopping.restoreBackupFiles();
    EXPECT_FALSE(stopping.wasStopped());
    EXPECT_EQ(names(root), before);
    EXPECT_EQ(SWTest::readFile(root + "/D/x/deep"), "deep");
}

// A record that is there but cannot be read whole (not root's alone, or no
// regular file) stops restore and removal before they act: the record and
// every backup stay exactly as they were, and the run says why.
TEST_F(CoreBackups, ARecordThatCannotBeReadIsLeftAsItIs) {
    file(root + "/F/a", "a");
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run([&] { core.delFolderContents(root + "/F", true); }, &testMode);
    const std::string folderPath = SWBackupRecord::kDefaultFolder;
    const std::string recordFile = folderPath + "/" + SWBackupRecord::kFileName;
    const std::string aside = folderPath + "/aside";
    ASSERT_EQ(std::rename(recordFile.c_str(), aside.c_str()), 0);
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    for (const Case& c : {Case{"others may write it",
                               [&] {
                                   SWTest::writeFile(recordFile, SWTest::readFile(aside));
                                   ASSERT_EQ(chmod(recordFile.c_str(), 0622), 0);
                               }},
                          Case{"a folder", [&] { folder(recordFile); }},
                          Case{"a FIFO", [&] { ASSERT_EQ(mkfifo(recordFile.c_str(), 0600), 0); }}}) {
        SCOPED_TRACE(c.what);
        c.make();
        // The record's kind, inode, mode and bytes, without opening a FIFO.
        auto state = [&] {
            struct stat st {};
            EXPECT_EQ(lstat(recordFile.c_str(), &st), 0);
            std::string bytes = S_ISREG(st.st_mode) ? SWTest::readFile(recordFile) : std::string();
            return std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " " + bytes +
                   SWTest::readFile(aside);
        };
        const std::string was = state();
        for (bool removal : {false, true}) {
            if (removal) {
                core.removeBackupFiles();
            } else {
                core.restoreBackupFiles();
            }
            EXPECT_EQ(state(), was);
            EXPECT_TRUE(exists(root + "/F/a.SweeporaBackup"));
            EXPECT_EQ(core.fileCount(), 0u);
            EXPECT_NE(logText().find("The record of test-run backups could not be read"), std::string::npos)
                << logText();
            ASSERT_EQ(core.summaryNotes().size(), 1u);
        }
        ASSERT_TRUE(NSFileManager::removeItemAtPath(recordFile));
    }
    ASSERT_EQ(std::rename(aside.c_str(), recordFile.c_str()), 0);
    core.restoreBackupFiles();
    EXPECT_EQ(SWTest::readFile(root + "/F/a"), "a");
    EXPECT_TRUE(core.summaryNotes().empty());
}

// Every line naming a path is written as the counted entries are: a path too
// long to log whole goes below its folder's line. Over a chain of folders
// each holding x.log and the user's own x.log.SweeporaBackup, the test run's
// "already exists" lines and the restore's and removal's "not a backup"
// lines grow the log with the chain's names, not with the square of its
// depth.
TEST_F(CoreBackups, LinesOfSkippedItemsGrowTheLogWithTheChainNotItsSquare) {
    std::string chain = root + "/G";
    size_t names = 0;
    for (int i = 0; i < 120; ++i) {
        chain += "/" + std::string(28, 'a' + i % 26) + std::to_string(i % 10);
        names += 30;
        file(chain + "/x.log", "x");
        file(chain + "/x.log.SweeporaBackup", "the user's");
    }
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* line;
    };
    for (const Case& c : {Case{"test run",
                               [&] { core.run([&] { core.delFilesInFolderRecursive(root + "/G"); }, &testMode); },
                               ".SweeporaBackup already exists"},
                          Case{"restore", [&] { core.restoreBackupFiles(); }, "not a backup made by a test run"},
                          Case{"removal", [&] { core.removeBackupFiles(); }, "not a backup made by a test run"}}) {
        SCOPED_TRACE(c.what);
        c.call();
        std::string log = logText();
        size_t count = 0;
        for (size_t at = log.find(c.line); at != std::string::npos; at = log.find(c.line, at + 1)) ++count;
        EXPECT_EQ(count, 120u) << log.substr(0, 4000);
        // Whole paths up to 1 KiB, then one folder line and one short line
        // a level: well below the 120 whole paths' 220 KB.
        EXPECT_LT(log.size(), 2 * (35 * 1024 + names + 120 * 160)) << log.substr(0, 4000);
    }
}

TEST_F(CoreBackups, RemovingBackupsClearsTheBackupFlagAndCountsOrDeletes) {
    file(root + "/a", "12345");
    file(root + "/d/inner", "1");
    file(root + "/plain", "1");
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run([&] { core.delr({root + "/a", root + "/d"}); }, &testMode);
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

// Only what a test run moved aside is restored or removed: the mobile user
// may rename an item of root's it cannot write to "X.SweeporaBackup" beside
// X (in a folder it owns, or the shared temporary folder), or give it a
// second name there. Each such name is left as it is and named in the log.
TEST_F(CoreBackups, NamesThatNoTestRunMadeAreLeftAlone) {
    // A folder of root's in a folder of root's.
    file(root + "/tmp/cache/state", "root's cache");
    file(root + "/tmp/cache.SweeporaBackup", "a metadata file of root's, renamed");
    // A folder of root's in the mobile user's folder, and that folder's own
    // renamed item.
    file(root + "/Containers/Bundle/App/Info.plist", "root's bundle");
    file(root + "/Containers/Bundle.SweeporaBackup/metadata.plist", "root's");
    ASSERT_EQ(lchown((root + "/Containers").c_str(), 501, 501), 0);
    // A file that the temporary-files step keeps.
    file(root + "/tmp/sshstate", "root's state");
    file(root + "/tmp/sshstate.SweeporaBackup", "planted");
    // A recorded backup that the user swapped for another item of the same
    // name.
    file(root + "/Containers/cache", "mobile's cache");
    ASSERT_EQ(lchown((root + "/Containers/cache").c_str(), 501, 501), 0);
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    core.run([&] { core.del({root + "/Containers/cache"}); }, &testMode);
    ASSERT_EQ(rename((root + "/Containers/cache.SweeporaBackup").c_str(), (root + "/Containers/moved").c_str()), 0);
    file(root + "/Containers/cache.SweeporaBackup", "another item");
    ASSERT_EQ(lchown((root + "/Containers/cache.SweeporaBackup").c_str(), 501, 501), 0);
    const auto before = snapshot(root);

    struct Case {
        const char* name;
        std::function<void()> operation;
        const char* title;
    };
    for (const Case& c : {Case{"restore", [&] { core.restoreBackupFiles(); }, "# Restored Files #"},
                          Case{"analysed removal",
                               [&] {
                                   core.setAnalyze(true);
                                   core.removeBackupFiles();
                                   core.setAnalyze(false);
                               },
                               "# Deleted Files #"},
                          Case{"removal", [&] { core.removeBackupFiles(); }, "# Deleted Files #"}}) {
        SCOPED_TRACE(c.name);
        c.operation();
        EXPECT_EQ(snapshot(root), before);
        EXPECT_EQ(core.fileCount(), 0u);
        auto log = lines(logText());
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1], c.title);
        std::set<std::string> skipped;
        for (const auto& line : log) {
            if (line.rfind("Skipping ", 0) == 0) skipped.insert(line);
        }
        std::set<std::string> expected;
        for (const char* backup : {"/tmp/cache.SweeporaBackup", "/Containers/Bundle.SweeporaBackup",
                                   "/tmp/sshstate.SweeporaBackup", "/Containers/cache.SweeporaBackup"})
            expected.insert("Skipping " + root + backup + ": not a backup made by a test run");
        EXPECT_EQ(skipped, expected);
    }
}

// A test run counts (and sizes) a backup that an earlier one made, as a
// deletion would remove it, but moves neither it nor anything in it; within
// one run nothing is counted twice, however many calls reach it. Only what
// the run itself reaches is looked at: a folder above the cleaned one may
// end with the suffix.
TEST_F(CoreBackups, ASecondTestRunCountsTheFirstRunsBackupsOnceAndMovesNothing) {
    file(root + "/Caches/a", "aa");
    file(root + "/Caches/b", "bbb");
    file(root + "/Caches/dir/inner", "i");
    file(root + "/Tree/sub/c", "cccc");
    file(root + "/Old.SweeporaBackup/Caches/x", "x");
    TestModeSettings testMode(true);
    core.setAnalyze(false);
    auto testRun = [&] {
        core.run(
            [&] {
                // Two steps reaching the same folders.
                for (int step = 0; step < 2; ++step) {
                    core.delFolderContents(root + "/Caches", false);
                    core.delr({root + "/Tree/sub"});
                    core.delFilesInFolderRecursive(root + "/Tree");
                    core.delFilesInFolderRecursive(root + "/Old.SweeporaBackup/Caches");
                }
            },
            &testMode);
    };
    testRun();
    // a, b, dir and dir/inner; sub and sub/c; x.
    EXPECT_EQ(core.fileCount(), 4u + 2u + 1u);
    EXPECT_TRUE(exists(root + "/Old.SweeporaBackup/Caches/x.SweeporaBackup"));
    const auto afterFirst = snapshot(root);

    testRun();
    EXPECT_EQ(snapshot(root), afterFirst) << "the second test run moved something";
    // The same four in Caches; in Tree the walk reaches only the file in the
    // folder's backup (no call names the folder itself now); x's backup.
    EXPECT_EQ(core.fileCount(), 4u + 1u + 1u);
    EXPECT_EQ(core.freedSpace(), 2u + 3u + 1u + 4u + 1u) << "the files' sizes";
    std::multiset<std::string> entries;
    for (const auto& line : lines(logText())) {
        if (line.rfind(root + "/", 0) == 0) entries.insert(line);
    }
    EXPECT_EQ(entries.size(), 6u);
    for (const auto& entry : entries) EXPECT_EQ(entries.count(entry), 1u) << entry;
    EXPECT_EQ(entries.count(root + "/Caches/a.SweeporaBackup"), 1u);
    EXPECT_EQ(entries.count(root + "/Tree/sub.SweeporaBackup/c"), 1u);

    core.restoreBackupFiles();
    EXPECT_EQ(names(root), (std::set<std::string>{"Caches", "Caches/a", "Caches/b", "Caches/dir", "Caches/dir/inner",
                                                  "Tree", "Tree/sub", "Tree/sub/c", "Old.SweeporaBackup",
                                                  "Old.SweeporaBackup/Caches", "Old.SweeporaBackup/Caches/x"}));
}

// The record is root's own file, yet read with care: entries round-trip
// whatever bytes their names hold, a line cut short by a killed run or
// longer than any entry is skipped, and a file or folder that is not root's
// alone is not read at all.
TEST_F(CoreBackups, TheRecordReadsBackItsEntriesOnlyFromRootsOwnFile) {
    const std::string folderPath = root + "/record";
    const std::string filePath = folderPath + "/" + SWBackupRecord::kFileName;
    std::vector<SWBackupRecord::Entry> entries;
    uint64_t inode = 100;
    for (const char* name : {"plain", "a b", "line\nbreak", "100%", "tab\there", "\xc3\xbcml\xc3\xa4ut", "\x7f\x01"}) {
        SWBackupRecord::Entry entry;
        entry.item = {7, inode++};
        entry.folder = {7, 1};
        entry.owner = 501;
        entry.name = name;
        entry.path = "/var/mobile/" + std::string(name);
        entries.push_back(entry);
    }
    {
        SWBackupRecord record(folderPath);
        for (const auto& entry : entries) ASSERT_TRUE(record.add(entry));
    }
    struct stat st;
    ASSERT_EQ(stat(folderPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(filePath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        // An overlong line, then one cut short by a kill.
        int fd = open(filePath.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        std::string overlong(SWBackupRecord::kMaximumLineBytes + 10, '1');
        overlong += "\n";
        std::string cut = SWBackupRecord::format(entries[0]).substr(0, 12);
        cut[0] = '9';
        std::string bytes = overlong + cut;
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    // The next run's first entry is not lost to the line cut short.
    SWBackupRecord::Entry next = entries.back();
    next.item.inode = 99;
    ASSERT_TRUE(SWBackupRecord(folderPath).add(next));
    entries.push_back(next);
    SWBackupRecord reader(folderPath);
    ASSERT_EQ(reader.load(), SWBackupRecord::Load::Read);
    EXPECT_EQ(reader.size(), entries.size());
    for (const auto& entry : entries) {
        const SWBackupRecord::Entry* found = reader.find(entry.item);
        ASSERT_NE(found, nullptr) << entry.name;
        EXPECT_EQ(found->name, entry.name);
        EXPECT_EQ(found->path, entry.path);
        EXPECT_EQ(found->owner, entry.owner);
        EXPECT_TRUE(found->folder == entry.folder);
    }
    for (const char* line : {"", "1 2 3 4 5", "1 2 3 4 5 a/b /p", "1 2 3 4 5 .. /p", "1 2 3 4 x a /p",
                             "1 2 3 4 5 a%0 /p", "1 2 3 4 5 a%00 /p", "1 2 3 4 5 a /p extra"})
        EXPECT_FALSE(SWBackupRecord::parse(line)) << line;

    // Written back, then not root's alone.
    reader.drop(entries[0].item);
    ASSERT_TRUE(reader.save());
    ASSERT_EQ(reader.load(), SWBackupRecord::Load::Read);
    EXPECT_EQ(reader.size(), entries.size() - 1);
    struct Case {
        const char* what;
        std::string path;
        std::function<int(const std::string&)> change;
    };
    for (const auto& [what, path, change] :
         {Case{"file of another owner", filePath, [](const std::string& p) { return lchown(p.c_str(), 501, 501); }},
          Case{"file others may write", filePath, [](const std::string& p) { return chmod(p.c_str(), 0622); }},
          Case{"folder others may write", folderPath, [](const std::string& p) { return chmod(p.c_str(), 0777); }}}) {
        SCOPED_TRACE(what);
        ASSERT_EQ(change(path), 0);
        EXPECT_EQ(reader.load(), SWBackupRecord::Load::Unreadable);
        EXPECT_EQ(reader.size(), 0u);
        EXPECT_FALSE(SWBackupRecord(folderPath).add(entries[0])) << "written into";
        ASSERT_EQ(lchown(path.c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(path.c_str(), path == folderPath ? 0700 : 0600), 0);
        ASSERT_EQ(reader.load(), SWBackupRecord::Load::Read);
    }
}

}  // namespace
