// Links planted in, and folders swapped for links while the core walks,
// folders it cleans: nothing outside the trees it was given may change.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CoreTestSupport.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"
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

// A chain of folders made level by level through descriptors (its paths
// grow longer than the system takes whole), with a file and an empty
// folder beside the chain at every level; the folders' paths, outermost
// first.
std::vector<std::string> makeSidedChain(const std::string& top, int levels) {
    std::vector<std::string> folders;
    folder(top);
    int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string path = top;
    for (int level = 1; level <= levels && fd >= 0; ++level) {
        EXPECT_EQ(mkdirat(fd, "c", 0755), 0);
        EXPECT_EQ(mkdirat(fd, "side", 0755), 0);
        close(openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        folders.push_back(path + "/c");
        folders.push_back(path + "/side");
        int next = openat(fd, "c", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(fd);
        fd = next;
        path += "/c";
    }
    if (fd >= 0) close(fd);
    return folders;
}

// Far deeper than the walk keeps folders open: the walk climbs back by
// reopening its folders by name from a kept one, never through "..", and
// keeps few descriptors however deep it goes. Every folder is walked whole
// and left once, and the folders beside the chain, met on the way back up,
// are reached through the right folders.
TEST(CoreWalk, AChainFarDeeperThanTheOpenFoldersIsWalkedWholeWithFewDescriptors) {
    ASSERT_TRUE(SWTest::insideDevice());
    SWTest::TemporaryDirectory tmp;
    const std::string root = tmp / "walk";
    const int levels = 3000;
    std::vector<std::string> folders = makeSidedChain(root, levels);
    auto openDescriptors = [] {
        size_t count = 0;
        for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator();
             ++it)
            ++count;
        return count;
    };
    const size_t before = openDescriptors();
    RecordingVisitor visitor;
    size_t mostOpen = 0;
    visitor.trapName = "f";
    std::function<void()> measure = [&] {
        mostOpen = std::max(mostOpen, openDescriptors());
        visitor.trap = measure;
    };
    visitor.trap = measure;
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    SWWalkDirectory(fd, root, visitor);
    close(fd);

    EXPECT_EQ(visitor.entered, std::multiset<std::string>(folders.begin(), folders.end()));
    for (const auto& path : folders) {
        ASSERT_EQ(visitor.left[path], std::vector<bool>{true}) << path.size() << " bytes deep";
    }
    EXPECT_LE(mostOpen - before, size_t{128}) << "descriptors kept open at once";
}

// Runs atDepth once, at the first entry that deep.
class DeepTrapVisitor : public RecordingVisitor {
public:
    size_t depth = 0;
    std::function<void()> atDepth;
    bool enter(SWDirectoryEntry& entry) override {
        if (atDepth && entry.depth() == depth) std::exchange(atDepth, nullptr)();
        return RecordingVisitor::enter(entry);
    }
};

// A folder moved away while the walk is deeper is not reached again by
// name: it, and what was closed below it, is left as not walked whole;
// everything above it is walked whole, and every folder is left once.
TEST(CoreWalk, AFolderMovedWhileTheWalkIsFarBelowIsLeftAsNotWalkedWhole) {
    ASSERT_TRUE(SWTest::insideDevice());
    for (int movedLevel : {3, 40, 700, 1500}) {
        SCOPED_TRACE(movedLevel);
        SWTest::TemporaryDirectory tmp;
        const std::string root = tmp / "walk", holding = tmp / "holding";
        folder(holding);
        const int levels = 2000;
        std::vector<std::string> folders = makeSidedChain(root, levels);
        std::string moved = root;
        for (int level = 0; level < movedLevel; ++level) moved += "/c";
        // At the deepest file the chain's folder at movedLevel goes
        // elsewhere, through descriptors (its path is too long to name).
        DeepTrapVisitor visitor;
        visitor.depth = levels;
        visitor.atDepth = [&] {
            int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int level = 1; level < movedLevel; ++level) {
                int next = openat(fd, "c", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                close(fd);
                fd = next;
            }
            int into = open(holding.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            EXPECT_EQ(renameat(fd, "c", into, "c"), 0);
            close(into);
            close(fd);
        };
        int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        SWWalkDirectory(fd, root, visitor);
        close(fd);
        ASSERT_FALSE(visitor.atDepth) << "the walk never reached the deepest files";

        std::multiset<std::string> left;
        for (const auto& [path, flags] : visitor.left) {
            for (size_t i = 0; i < flags.size(); ++i) left.insert(path);
        }
        EXPECT_EQ(left, visitor.entered) << "every folder entered is left exactly once";
        EXPECT_EQ(visitor.left[moved], std::vector<bool>{false});
        for (const auto& path : folders) {
            if (path.size() < moved.size()) {
                EXPECT_EQ(visitor.left[path], std::vector<bool>{true}) << path.size();
            }
        }
    }
}

// ---- a folder exchanged between the decision and the open -------------------------------

// The mobile user owns the folder that holds both its own folder "Z" and
// root's "Bundle", and may exchange the two names at any moment (one
// renameat2 with RENAME_EXCHANGE: no right on root's folder is needed).
// The core decides on "Z" as the user's; if it then opened the name again
// it would walk root's folder as if it were root's own, where everything
// passes.
class ExchangedFolder : public ::testing::Test {
protected:
    enum class Mode { Analysis, TestRun, Deletion };

    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        SWLogger::file().clear();
    }
    void TearDown() override {
        SWSafePath::setBeforeOpeningDecidedFolderForTesting(nullptr);
        SWCore::setWalkThreadLimit(0);
    }

    // The user's Logs at logs, its Containers at depth levels below it
    // (the chain of folders the user's too), holding root's Bundle (files
    // and a link of root's) and the user's Z (a file and a folder).
    std::string makeContainers(const std::string& logs, int depth) {
        std::string user = logs;
        for (int i = 1; i < depth; ++i) user += "/d";
        user += "/Containers";
        file(user + "/Bundle/App.app/Info.plist", "root's plist");
        file(user + "/Bundle/App.app/App", "root's program");
        file(user + "/Bundle/Data/cache.log", "root's log");
        link(user + "/Bundle/App.app/Latest.plist", "Info.plist", 0);
        file(user + "/Z/own.log", "the user's");
        folder(user + "/Z/sub");
        std::vector<std::string> owns = {logs};
        for (std::string p = user; p != logs; p = p.substr(0, p.rfind('/'))) owns.push_back(p);
        for (const char* own : {"/Z", "/Z/own.log", "/Z/sub"}) owns.push_back(user + own);
        for (const auto& path : owns) EXPECT_EQ(lchown(path.c_str(), 501, 501), 0) << path;
        return user;
    }

    // Exchanges Z and Bundle the first time a folder named Z is opened after
    // a decision.
    void exchangeAtTheOpenOfZ() {
        exchanged = false;
        SWSafePath::setBeforeOpeningDecidedFolderForTesting([this](int dirFd, const char* name) {
            if (std::strcmp(name, "Z") != 0 || exchanged.exchange(true)) return;
            EXPECT_EQ(renameat2(dirFd, "Z", dirFd, "Bundle", RENAME_EXCHANGE), 0);
        });
    }

    // The path of the item with that inode below top, links not followed.
    static std::string find(const std::string& top, ino_t inode) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(top, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            struct stat st;
            if (lstat(it->path().c_str(), &st) == 0 && st.st_ino == inode) return it->path();
        }
        return {};
    }

    // One run of call in the mode over fresh Containers, Z and Bundle
    // exchanged at Z's open: root's folder must stay as it was, wherever
    // the exchange left it, with nothing of it counted and Z named.
    using Call = std::function<void(SWCore&, const std::string& logs, const std::string& containers)>;
    void runCase(const Call& call, Mode mode, int depth) {
        SWTest::TemporaryDirectory tmp;
        const std::string logs = tmp / "Logs";
        const std::string containers = makeContainers(logs, depth);
        const auto bundle = snapshot(containers + "/Bundle");
        struct stat st;
        ASSERT_EQ(lstat((containers + "/Bundle").c_str(), &st), 0);
        SWLogger::file().clear();
        SWCore core(nullptr);
        core.setAnalyze(mode == Mode::Analysis);
        TestModeSettings settings(mode == Mode::TestRun);
        exchangeAtTheOpenOfZ();
        core.run([&] { call(core, logs, containers); }, &settings);
        SWSafePath::setBeforeOpeningDecidedFolderForTesting(nullptr);

        ASSERT_TRUE(exchanged) << "nothing opened Z after deciding on it";
        std::string now = find(logs, st.st_ino);
        ASSERT_FALSE(now.empty()) << "root's folder is gone";
        EXPECT_EQ(snapshot(now), bundle) << "root's folder changed (now at " << now << ")";
        std::string log = logText();
        for (const char* name : {"Info.plist", "/App.app/App", "cache.log", "Latest.plist"})
            EXPECT_EQ(log.find(name), std::string::npos) << name << " was counted:\n" << log;
        EXPECT_NE(log.find("/Z: another folder took its place before it was opened"), std::string::npos) << log;
    }

    std::atomic<bool> exchanged{false};
};

TEST_F(ExchangedFolder, EveryWalkAndPrimitiveLeavesRootsFolderThatTookTheDecidedOnesPlace) {
    struct Case {
        const char* name;
        Call call;
        std::vector<Mode> modes;
        int depth = 1;  // of Containers below logs
    };
    const std::vector<Mode> all = {Mode::Analysis, Mode::TestRun, Mode::Deletion};
    const Case cases[] = {
        {"delFolderContents", [](SWCore& c, auto& logs, auto&) { c.delFolderContents(logs, false); }, all},
        {"delFilesInFolderRecursive", [](SWCore& c, auto& logs, auto&) { c.delFilesInFolderRecursive(logs); }, all},
        // Z is the first folder the parallel walk's committing thread opens
        // on its own, below 24 levels.
        {"delFilesInFolderRecursive, deep", [](SWCore& c, auto& logs, auto&) { c.delFilesInFolderRecursive(logs); },
         all, 23},
        {"delFilesInFolderRecursive, deeper", [](SWCore& c, auto& logs, auto&) { c.delFilesInFolderRecursive(logs); },
         all, 30},
        {"delr of Z", [](SWCore& c, auto&, auto& u) { c.delr({u + "/Z"}); }, all},
        {"delr of Containers", [](SWCore& c, auto&, auto& u) { c.delr({u}); }, all},
        {"quickDel of Containers", [](SWCore& c, auto&, auto& u) { c.quickDel({u}); }, {Mode::Deletion}},
        {"quickDel of Z", [](SWCore& c, auto&, auto& u) { c.quickDel({u + "/Z"}); }, {Mode::Deletion}},
        {"quickDelLang of Z", [](SWCore& c, auto&, auto& u) { c.quickDelLang({u + "/Z"}); }, all},
        {"quickDelLang of Containers", [](SWCore& c, auto&, auto& u) { c.quickDelLang({u}); },
         {Mode::Analysis, Mode::TestRun}},
        {"delEmptyDirs", [](SWCore& c, auto& logs, auto&) { c.delEmptyDirs(logs); }, all},
        {"delLinksInFolderRecursive", [](SWCore& c, auto& logs, auto&) { c.delLinksInFolderRecursive(logs); },
         {Mode::Deletion}},
    };
    for (unsigned threads : {1u, 0u}) {
        SWCore::setWalkThreadLimit(threads);
        for (const Case& c : cases) {
            for (Mode mode : c.modes) {
                SCOPED_TRACE(std::string(c.name) + (mode == Mode::Analysis  ? ", analysis"
                                                    : mode == Mode::TestRun ? ", test run"
                                                                            : ", deletion") +
                             (threads == 1 ? ", one thread" : ", the walk's threads"));
                runCase(c.call, mode, c.depth);
            }
        }
    }
}

// The same with a process of the mobile user's exchanging the two names in a
// loop while the cleans run, as an attacker would: whatever the timing, no
// file of root's is taken, moved into or counted, in any mode. The loop is
// bounded in rounds and time, and ended when the cleans are done.
TEST_F(ExchangedFolder, RootsFolderStaysWholeWhileTheUserExchangesTheNamesInALoop) {
    SWTest::TemporaryDirectory tmp;
    const std::string logs = tmp / "Logs";
    const std::string containers = makeContainers(logs, 1);
    const std::string staging = tmp / "staging";
    folder(staging);
    ASSERT_EQ(lchown(staging.c_str(), 501, 501), 0);
    const auto bundle = snapshot(containers + "/Bundle");
    struct stat st;
    ASSERT_EQ(lstat((containers + "/Bundle").c_str(), &st), 0);
    int dirFd = open(containers.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);

    pid_t exchanger = fork();
    ASSERT_GE(exchanger, 0);
    if (exchanger == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(501) != 0 || setuid(501) != 0) _exit(2);
        timespec start, now;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (long round = 0; round < 20'000'000; ++round) {
            renameat2(dirFd, "Z", dirFd, "Bundle", RENAME_EXCHANGE);
            if (round % 4096 != 0) continue;
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec - start.tv_sec > 120) break;
        }
        _exit(0);
    }
    close(dirFd);

    // Puts a fresh folder of the user's at whichever of the two names a
    // run took away (staged elsewhere and renamed in, so that nothing is
    // made or changed at a name the exchange may turn to root's folder).
    int made = 0;
    auto remakeTheUsersFolder = [&] {
        for (const char* name : {"Z", "Bundle"}) {
            if (exists(containers + "/" + name)) continue;
            std::string fresh = staging + "/" + std::to_string(made++);
            file(fresh + "/own.log", "the user's");
            folder(fresh + "/sub");
            for (const char* own : {"", "/own.log", "/sub"}) ASSERT_EQ(lchown((fresh + own).c_str(), 501, 501), 0);
            ASSERT_EQ(renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, (containers + "/" + name).c_str(),
                                RENAME_NOREPLACE),
                      0);
        }
    };
    const std::vector<std::function<void(SWCore&)>> calls = {
        [&](SWCore& c) { c.delFilesInFolderRecursive(logs); },
        [&](SWCore& c) { c.delFolderContents(containers, false); },
        [&](SWCore& c) { c.delEmptyDirs(logs); },
        [&](SWCore& c) { c.delr({containers + "/Z", containers + "/Bundle"}); },
        [&](SWCore& c) { c.quickDelLang({containers + "/Z", containers + "/Bundle"}); },
        [&](SWCore& c) { c.quickDel({containers + "/Z", containers + "/Bundle"}); },
        [&](SWCore& c) { c.delLinksInFolderRecursive(logs); },
    };
    for (int round = 0; round < 20 && !HasFailure(); ++round) {
        for (Mode mode : {Mode::Analysis, Mode::TestRun, Mode::Deletion}) {
            for (const auto& call : calls) {
                remakeTheUsersFolder();
                SWLogger::file().clear();
                SWCore core(nullptr);
                core.setAnalyze(mode == Mode::Analysis);
                TestModeSettings settings(mode == Mode::TestRun);
                core.run([&] { call(core); }, &settings);
                std::string log = logText();
                for (const char* name : {"Info.plist", "/App.app/App", "cache.log", "Latest.plist"})
                    EXPECT_EQ(log.find(name), std::string::npos) << name << " was counted:\n" << log;
            }
        }
    }
    kill(exchanger, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(exchanger, &status, 0), exchanger);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    std::string now = find(logs, st.st_ino);
    ASSERT_FALSE(now.empty()) << "root's folder is gone";
    EXPECT_EQ(snapshot(now), bundle) << "root's folder changed (now at " << now << ")";
}

INSTANTIATE_TEST_SUITE_P(Modes, CoreSafety, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TestRun" : "Deletion";
                         });

}  // namespace
