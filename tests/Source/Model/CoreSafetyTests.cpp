// Links planted in, and folders swapped for links while the core walks,
// folders it cleans: nothing outside the trees it was given may change.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Model/SWCore.h"
#include "Services/SWLogger.h"
#include "TestSupport.h"

using namespace CoreTest;

namespace {

// Runs a trap the first time the core hands its gathered entries to the log,
// which it does after every 1999th counted file: the walk is then half done.
class TrappedCore : public SWCore {
public:
    TrappedCore() : SWCore(nullptr) {}
    std::function<void()> trap;

protected:
    void writeLog(std::string_view text) override {
        if (trap) {
            auto once = std::move(trap);
            trap = nullptr;
            once();
        }
        SWCore::writeLog(text);
    }
};

class CoreSafety : public ::testing::TestWithParam<bool /* test run */> {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        SWLogger::file().clear();
        root = tmp / "clean";
        outside = tmp / "outside";
        holding = tmp / "holding";
        folder(holding);
        core.setAnalyze(false);
        core.setBackup(GetParam());
    }

    // A folder outside the cleaned tree that holds the same names as the
    // folders inside, so a walk led there would find work to do.
    void makeOutside(int folders, int files) {
        for (int f = 0; f < files; ++f) file(outside + "/n" + std::to_string(f), "outside");
        for (int d = 0; d < folders; ++d) {
            for (int f = 0; f < files; ++f) file(outside + "/d" + std::to_string(d) + "/n" + std::to_string(f), "o");
        }
        before = snapshot(outside);
        etcBefore = snapshot("/etc");
    }

    // Moves a real folder away and puts a link to the outside in its place.
    void swapForLink(const std::string& path, const std::string& target) {
        if (!exists(path)) return;
        static int counter = 0;
        std::string away = holding + "/" + std::to_string(counter++);
        ASSERT_EQ(std::rename(path.c_str(), away.c_str()), 0);
        link(path, target, 501);
    }

    void expectOutsideUntouched() {
        EXPECT_EQ(snapshot(outside), before) << "the folder a link pointed to changed";
        EXPECT_EQ(snapshot("/etc"), etcBefore);
        EXPECT_TRUE(exists("/etc/passwd"));
    }

    SWTest::TemporaryDirectory tmp;
    std::string root, outside, holding;
    std::map<std::string, ItemState> before, etcBefore;
    TrappedCore core;
};

TEST_P(CoreSafety, PlantedLinksToEtcAndElsewhereAreNotFollowed) {
    makeOutside(1, 3);
    file(root + "/Caches/a", "1");
    link(root + "/Caches/etc", "/etc", 501);
    link(root + "/Caches/out", outside, 501);
    link(root + "/Caches/d0", outside + "/d0", 501);
    link(root + "/Logs", outside, 501);
    link(root + "/n0", outside + "/n0", 501);

    core.delFolderContents(root + "/Caches", false);
    core.delFolderContents(root + "/Logs", false);
    core.delFilesInFolderRecursive(root);
    core.delFilesExcludingPatternsRecursive(root, {.exactNames = {"x"}});
    core.delWithPattern(root + "/Logs", {}, false);
    core.delEmptyDirs(root);
    core.delr({root + "/Caches/etc/passwd", root + "/Logs/n0", root + "/Caches/out/d0"});
    core.del({root + "/Caches/etc/passwd", root + "/Logs/n1"});
    core.quickDelLang({root + "/Caches/out", root + "/Logs"});
    core.quickDel({root + "/Logs/n2", root + "/Caches/d0/n0"});
    expectOutsideUntouched();
}

// A link of root's in a folder that another user owns may be that user's
// hard link to one of root's: no primitive and no change of folder goes
// through it. Root's links in root's folders ("/tmp") still lead on.
TEST_P(CoreSafety, RootsLinksInAnotherUsersFolderAreNotFollowed) {
    makeOutside(1, 4);
    folder(root + "/Caches");
    ASSERT_EQ(chown((root + "/Caches").c_str(), 501, 501), 0);
    link(root + "/Caches/out", outside, 0);

    core.del({root + "/Caches/out/n0"});
    core.delr({root + "/Caches/out/d0", root + "/Caches/out/n1"});
    core.quickDel({root + "/Caches/out/n2"});
    core.quickDelLang({root + "/Caches/out/d0"});
    core.delFolderContents(root + "/Caches/out/d0", false);
    core.delFilesInFolderRecursive(root + "/Caches/out/d0");
    core.delWithPattern(root + "/Caches/out/d0", {.prefix = "n"}, false);
    core.delEmptyDirs(root + "/Caches/out/d0");
    EXPECT_FALSE(core.changeDir(root + "/Caches/out"));
    EXPECT_FALSE(core.changeDir(root + "/Caches/out/d0"));
    expectOutsideUntouched();
    EXPECT_EQ(core.fileCount(), 0u);

    EXPECT_TRUE(core.changeDir("/tmp"));
    EXPECT_TRUE(core.changeDir("/var/mobile"));
    EXPECT_EQ(chdir("/"), 0);
}

// The mobile user may rename, in place, anything in a folder it owns, a
// folder of root's too, to a name that a step cleans, or rename its own
// folder holding root's. No removal enters such a folder of root's (nor
// starts below one): it stays whole, counts nothing, and the log names it.
// What the user owns goes as before, and so does anything in root's own
// folders.
TEST_P(CoreSafety, AUsersFolderKeepsTheFoldersOfOthersWhole) {
    struct Case {
        const char* name;
        std::function<void(SWCore&, const std::string& user)> call;
        uint64_t count;  // what goes of the user's
        bool movesTheUsersFolder = false;  // a test run renames it whole, root's folder inside: no loss
    };
    const Case cases[] = {
        {"delFolderContents", [](SWCore& c, const std::string& u) { c.delFolderContents(u, false); }, 3},
        {"delFilesInFolderRecursive", [](SWCore& c, const std::string& u) { c.delFilesInFolderRecursive(u); }, 2},
        {"delr of the user's folder", [](SWCore& c, const std::string& u) { c.delr({u}); }, 3, true},
        {"delr of root's folder", [](SWCore& c, const std::string& u) { c.delr({u + "/Bundle"}); }, 0},
        {"quickDel of the user's folder", [](SWCore& c, const std::string& u) { c.quickDel({u}); }, 0, true},
        {"quickDelLang of root's folder", [](SWCore& c, const std::string& u) { c.quickDelLang({u + "/Bundle"}); }, 0},
        {"delWithPattern", [](SWCore& c, const std::string& u) { c.delWithPattern(u, {}, false); }, 3},
        {"a helper started inside root's folder",
         [](SWCore& c, const std::string& u) {
             c.delFolderContents(u + "/Bundle/App.app", false);
             c.delFilesInFolderRecursive(u + "/Bundle");
             c.delEmptyDirs(u + "/Bundle");
             c.del({u + "/Bundle/App.app/Info.plist"});
         },
         0},
    };
    for (const Case& c : cases) {
        if (GetParam() && c.movesTheUsersFolder) continue;
        SCOPED_TRACE(c.name);
        const std::string user = root + "/MobileSoftwareUpdate";
        file(user + "/Bundle/App.app/Info.plist", "root's");
        file(user + "/Bundle/App.app/App", "root's");
        folder(user + "/Bundle/Empty");
        file(user + "/mine/cache", "mobile's");
        file(user + "/top", "mobile's");
        for (const char* own : {"", "/mine", "/mine/cache", "/top"})
            ASSERT_EQ(lchown((user + own).c_str(), 501, 501), 0);
        // Root's own folders are cleaned as before.
        file(root + "/rootsCaches/sub/f", "root's");
        const auto bundle = snapshot(user + "/Bundle");
        // One run each: what a test run moved is remembered for its run.
        TestModeSettings mode(GetParam());
        core.run([&] { c.call(core, user); }, &mode);

        EXPECT_EQ(snapshot(user + "/Bundle"), bundle);
        std::string log = logText();
        EXPECT_NE(log.find("Skipping " + user + "/Bundle"), std::string::npos) << log;
        if (c.count != 0) {
            EXPECT_FALSE(exists(user + "/top"));
            EXPECT_EQ(log.find("Skipping " + user + "/Bundle: a folder of uid 0 in a folder of uid 501's"),
                      log.find("Skipping " + user + "/Bundle"))
                << log;
        }
        EXPECT_EQ(core.fileCount(), c.count);
        core.run([&] { core.delFilesInFolderRecursive(root + "/rootsCaches"); }, &mode);
        EXPECT_FALSE(exists(root + "/rootsCaches/sub/f")) << "root's own folder is cleaned";
        ASSERT_TRUE(NSFileManager::removeItemAtPath(root));
    }
}

TEST_P(CoreSafety, FoldersSwappedForLinksDuringAWalkLeadNowhere) {
    // The walk's threads may be ahead of the log by what they have in hand
    // (some thousand entries): enough folders that the trap still comes
    // before most of them are reached.
    const unsigned kFolders = 30;
    makeOutside(kFolders, 300);
    for (unsigned d = 0; d < kFolders; ++d) {
        for (int f = 0; f < 300; ++f) file(root + "/d" + std::to_string(d) + "/n" + std::to_string(f), "in");
    }
    // A test run has moved the whole tree to its backup in one rename and
    // walks it there; the swap then happens in the backup.
    core.trap = [&] {
        for (const std::string& tree : {root, root + ".SweeporaBackup"}) {
            for (unsigned d = 0; d < kFolders; ++d) {
                swapForLink(tree + "/d" + std::to_string(d), outside + "/d" + std::to_string(d));
            }
        }
    };
    core.delr({root});
    ASSERT_FALSE(core.trap) << "the walk never reached the trap";
    expectOutsideUntouched();
    // Whatever was counted is gone from where it was, or backed up.
    EXPECT_LT(core.fileCount(), kFolders * 301u + 1u);
    EXPECT_GE(core.fileCount(), 1999u);
}

TEST_P(CoreSafety, AFolderSwappedAfterItWasListedKeepsItsDescriptor) {
    makeOutside(0, 3000);
    for (int f = 0; f < 3000; ++f) file(root + "/F/n" + std::to_string(f), "in");
    core.trap = [&] { swapForLink(root + "/F", outside); };
    core.delFolderContents(root + "/F", true);
    ASSERT_FALSE(core.trap);
    expectOutsideUntouched();
    EXPECT_EQ(core.fileCount(), 3000u) << "the removals went on in the folder that was listed";

    core.setFileCount(0);
    for (int f = 0; f < 3000; ++f) file(root + "/G/sub/n" + std::to_string(f), "in");
    core.trap = [&] { swapForLink(root + "/G", outside); };
    core.delFilesInFolderRecursive(root + "/G");
    ASSERT_FALSE(core.trap);
    expectOutsideUntouched();
}

// A folder is found empty before it is removed; the messages app may file an
// attachment in it meanwhile. That file is never removed (nor counted): its
// folders stay in a deletion, and a test run has it in the backup.
TEST_P(CoreSafety, AFileArrivingInAFolderFoundEmptyIsNeverRemoved) {
    const int kFolders = 2100;
    for (int s = 0; s < kFolders; ++s) folder(root + "/X/s" + std::to_string(s));
    std::vector<std::string> arrived;
    core.trap = [&] {
        for (const std::string& x : {root + "/X", root + "/X.SweeporaBackup"}) {
            for (int s = 0; s < kFolders; ++s) {
                std::string sub = x + "/s" + std::to_string(s);
                if (!exists(sub)) continue;
                file(sub + "/new", "attachment");
                arrived.push_back(sub + "/new");
            }
        }
    };
    core.delEmptyDirs(root);
    ASSERT_FALSE(core.trap) << "the removal never reached the trap";
    ASSERT_FALSE(arrived.empty());
    for (const auto& path : arrived) EXPECT_TRUE(exists(path)) << path;
    auto entries = logEntries();
    EXPECT_EQ(entries.size(), core.fileCount());
    for (const auto& entry : entries) EXPECT_FALSE(exists(entry)) << entry << " was counted but is still there";
}

// Records what the walk reports; runs a trap when it meets the name.
class RecordingVisitor : public SWDirectoryVisitor {
public:
    std::string trapName;
    std::function<void()> trap;
    std::multiset<std::string> entered;
    std::map<std::string, std::vector<bool>> left;  // path -> the listed flag of each leave

    bool enter(SWDirectoryEntry& entry) override {
        if (trap && trapName == entry.name()) std::exchange(trap, nullptr)();
        if (entry.isDirectory()) entered.emplace(entry.path());
        return true;
    }
    void leave(SWDirectoryEntry& entry, bool listed) override { left[std::string(entry.path())].push_back(listed); }
};

// Deeper than the walk keeps folders open, the shallow ones are closed and
// reopened on the way back. One that was moved and replaced meanwhile cannot
// be: it and what lay below it are reported as not walked whole, each folder
// once, so no visitor takes the replacement (holding a file) for the folder
// it walked.
TEST(CoreWalk, AFolderReplacedWhileClosedIsLeftOnceAndNotAsWalked) {
    ASSERT_TRUE(SWTest::insideDevice());
    SWTest::TemporaryDirectory tmp;
    std::string root = tmp / "walk", holding = tmp / "holding";
    folder(holding);
    std::string deep = root + "/X";
    for (int i = 0; i < 80; ++i) deep += "/c";
    file(deep + "/f", "1");
    RecordingVisitor visitor;
    visitor.trapName = "f";
    visitor.trap = [&] {
        // X goes elsewhere, its subtree elsewhere again, and a new X holding
        // a file takes its place.
        ASSERT_EQ(std::rename((root + "/X").c_str(), (holding + "/X").c_str()), 0);
        ASSERT_EQ(std::rename((holding + "/X/c").c_str(), (holding + "/c").c_str()), 0);
        file(root + "/X/keep", "1");
    };
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    SWWalkDirectory(fd, root, visitor);
    close(fd);
    ASSERT_FALSE(visitor.trap) << "the walk never reached the trap";

    std::multiset<std::string> left;
    for (const auto& [path, flags] : visitor.left) {
        for (size_t i = 0; i < flags.size(); ++i) left.insert(path);
    }
    EXPECT_EQ(left, visitor.entered) << "every folder entered is left exactly once";
    EXPECT_EQ(visitor.left[root + "/X"], std::vector<bool>{false});
    EXPECT_EQ(visitor.left[root + "/X/c"], std::vector<bool>{false});
    EXPECT_EQ(visitor.left[deep], std::vector<bool>{true}) << "what was reachable was walked whole";
}

INSTANTIATE_TEST_SUITE_P(Modes, CoreSafety, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TestRun" : "Deletion";
                         });

}  // namespace
