// The file logger inside a device: it deletes and replaces what it finds at
// the log's place, so it only ever runs in the sandbox. Each test works in
// temporary folders of its own.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Categories/NSString+SWUtils.h"
#include "Foundation/NSFileManager.h"
#include "Services/SWCompoundLogger.h"
#include "Services/SWFileLogger.h"
#include "TestSupport.h"

namespace {

// Whether this process holds the file open.
bool heldOpen(const std::string& path) {
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) return false;
    DIR* dir = opendir("/proc/self/fd");
    bool found = false;
    while (struct dirent* entry = readdir(dir)) {
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX];
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<size_t>(n)) == real) found = true;
    }
    closedir(dir);
    return found;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isRealFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

class FileLoggerFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SWTest::insideDevice()); }

    std::string folder() const { return dir_ / "Sweepora"; }
    std::string logPath() const { return dir_ / "Sweepora/junk.txt"; }
    void makeFolder() { ASSERT_EQ(mkdir(folder().c_str(), 0755), 0); }

    SWTest::TemporaryDirectory dir_;
    SWTest::TemporaryDirectory outside_;
    SWFileLogger logger_{dir_ / "Sweepora/junk.txt"};
};

TEST_F(FileLoggerFixture, OpenAndCloseAnswerWhetherTheyChangedAnything) {
    EXPECT_FALSE(logger_.close());
    EXPECT_TRUE(logger_.open());
    EXPECT_TRUE(heldOpen(logPath()));
    EXPECT_FALSE(logger_.open());
    EXPECT_TRUE(logger_.close());
    EXPECT_FALSE(logger_.close());
    EXPECT_FALSE(heldOpen(logPath()));
}

TEST_F(FileLoggerFixture, LogOutsideOpenCreatesTheFolderAndLeavesTheFileClosed) {
    SWFileLogger deep(dir_ / "a/b/c/junk.txt");
    deep.log("first");
    EXPECT_EQ(SWTest::readFile(dir_ / "a/b/c/junk.txt"), "first");
    EXPECT_FALSE(heldOpen(dir_ / "a/b/c/junk.txt"));
    deep.log(" second");
    EXPECT_EQ(SWTest::readFile(dir_ / "a/b/c/junk.txt"), "first second");
    struct stat st;
    ASSERT_EQ(stat((dir_ / "a/b/c/junk.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FileLoggerFixture, ARelativePathLiesInTheCurrentFolder) {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    SWFileLogger relative("junk.txt");
    relative.log("here", 0);
    relative.log("too");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(SWTest::readFile(dir_ / "junk.txt"), "here\ntoo");
}

TEST_F(FileLoggerFixture, LogInsideOpenAppendsAndKeepsTheFileOpen) {
    makeFolder();
    SWTest::writeFile(logPath(), "old\n");
    ASSERT_TRUE(logger_.open());
    logger_.logln("new");
    EXPECT_TRUE(heldOpen(logPath()));
    EXPECT_TRUE(logger_.close());
    EXPECT_EQ(SWTest::readFile(logPath()), "old\nnew\n");
}

TEST_F(FileLoggerFixture, TextThatIsNotUtf8IsSkipped) {
    logger_.log("a");
    logger_.log("\xff\xfe");
    logger_.log("b");
    EXPECT_EQ(SWTest::readFile(logPath()), "ab");
}

TEST_F(FileLoggerFixture, OpenWithoutAHandleAnswersNo) {
    // A folder where the log belongs cannot be opened as a file.
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(logPath() + "/inside", true));
    EXPECT_FALSE(logger_.open());
    EXPECT_FALSE(logger_.close());
    logger_.log("lost");
    EXPECT_TRUE(isRealFolder(logPath()));
    EXPECT_TRUE(exists(logPath() + "/inside"));
}

TEST_F(FileLoggerFixture, ALinkPlantedAtTheLogIsReplacedNotWrittenThrough) {
    makeFolder();
    SWTest::writeFile(outside_ / "secret", "secret\n");
    ASSERT_EQ(symlink((outside_ / "secret").c_str(), logPath().c_str()), 0);
    logger_.log("entry\n");
    EXPECT_EQ(SWTest::readFile(outside_ / "secret"), "secret\n");
    EXPECT_TRUE(isRegularFile(logPath()));
    EXPECT_EQ(SWTest::readFile(logPath()), "entry\n");
}

TEST_F(FileLoggerFixture, AHardLinkOrAFifoAtTheLogIsReplaced) {
    makeFolder();
    SWTest::writeFile(outside_ / "other", "other\n");
    ASSERT_EQ(link((outside_ / "other").c_str(), logPath().c_str()), 0);
    logger_.log("entry\n");
    EXPECT_EQ(SWTest::readFile(outside_ / "other"), "other\n");
    EXPECT_EQ(SWTest::readFile(logPath()), "entry\n");

    ASSERT_EQ(unlink(logPath().c_str()), 0);
    ASSERT_EQ(mkfifo(logPath().c_str(), 0644), 0);
    logger_.log("after fifo\n");  // must not wait for a reader
    EXPECT_TRUE(isRegularFile(logPath()));
    EXPECT_EQ(SWTest::readFile(logPath()), "after fifo\n");
}

TEST_F(FileLoggerFixture, ALinkOrAFilePlantedAtTheFolderIsReplacedByAFolder) {
    ASSERT_EQ(symlink(outside_.path().c_str(), folder().c_str()), 0);
    ASSERT_TRUE(logger_.open());
    logger_.log("entry\n");
    ASSERT_TRUE(logger_.close());
    EXPECT_TRUE(isRealFolder(folder()));
    EXPECT_EQ(SWTest::readFile(logPath()), "entry\n");
    EXPECT_FALSE(exists(outside_ / "junk.txt"));

    ASSERT_TRUE(NSFileManager::removeItemAtPath(folder()));
    SWTest::writeFile(folder(), "a file");
    logger_.log("again", 0);
    EXPECT_TRUE(isRealFolder(folder()));
    EXPECT_EQ(SWTest::readFile(logPath()), "again\n");
}

TEST_F(FileLoggerFixture, ClearDeletesTheFileAndKeepsTheFolder) {
    logger_.clear();  // nothing there yet
    ASSERT_TRUE(logger_.open());
    logger_.log("x");
    logger_.clear();
    EXPECT_FALSE(heldOpen(logPath()));
    EXPECT_FALSE(exists(logPath()));
    EXPECT_TRUE(isRealFolder(folder()));
    EXPECT_FALSE(logger_.close());
}

TEST_F(FileLoggerFixture, ClearNeverDeletesThroughALinkedFolder) {
    SWTest::writeFile(outside_ / "junk.txt", "keep");
    ASSERT_EQ(symlink(outside_.path().c_str(), folder().c_str()), 0);
    logger_.clear();
    EXPECT_EQ(SWTest::readFile(outside_ / "junk.txt"), "keep");
}

// The mobile user owns its home and may put a link in place of a folder
// above the log ("Library" -> somewhere of root's): nothing of the log may
// then be made, written, rewritten or deleted at the link's target. Root's
// own links in root's folders (as "/tmp" and "/var" on the device) are
// followed.
TEST_F(FileLoggerFixture, AFolderAboveTheLogThatIsTheMobileUsersLinkLeadsNowhere) {
    const std::string home = dir_ / "mobile";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), 501, 501), 0);
    const std::string library = home + "/Library";
    ASSERT_EQ(symlink(outside_.path().c_str(), library.c_str()), 0);
    ASSERT_EQ(lchown(library.c_str(), 501, 501), 0);
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath(outside_ / "Sweepora", true));
    SWTest::writeFile(outside_ / "Sweepora/junk.txt", "root's\n");
    SWTest::writeFile(outside_ / "Other", "a file\n");

    for (const char* name : {"Sweepora", "Other", "Missing"}) {
        SCOPED_TRACE(name);
        SWFileLogger logger(library + "/" + name + "/junk.txt");
        EXPECT_FALSE(logger.open());
        logger.log("entry\n");
        logger.log("summary", 0);
        logger.clear();
    }
    EXPECT_EQ(SWTest::readFile(outside_ / "Sweepora/junk.txt"), "root's\n");
    EXPECT_EQ(SWTest::readFile(outside_ / "Other"), "a file\n");
    EXPECT_FALSE(exists(outside_ / "Missing"));
    EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath(outside_ / "Sweepora")->size(), 1u);

    // The same link owned by root, but in the mobile user's folder, may be
    // the user's hard link to one of root's: it leads nowhere either.
    ASSERT_EQ(lchown(library.c_str(), 0, 0), 0);
    {
        SWFileLogger logger(library + "/Missing/junk.txt");
        EXPECT_FALSE(logger.open());
        logger.log("entry\n");
        EXPECT_FALSE(exists(outside_ / "Missing"));
    }
    // Root's link in root's folder is the system's own and is followed.
    ASSERT_EQ(chown(home.c_str(), 0, 0), 0);
    SWFileLogger logger(library + "/Missing/junk.txt");
    logger.log("entry\n");
    EXPECT_EQ(SWTest::readFile(outside_ / "Missing/junk.txt"), "entry\n");
}

TEST_F(FileLoggerFixture, LogAtLineInsertsByLineIndex) {
    struct Case {
        std::string before;
        NSUInteger index;
        std::string after;
    } cases[] = {
        {"a\nb\nc\n", 4, "a\nb\nc\nS\n"},
        {"a\nb\nc\n", 0, "S\na\nb\nc\n"},
        {"a\nb\nc\n", 1, "a\nS\nb\nc\n"},
        {"a\r\nb\r\n", 2, "a\r\nS\nb\r\n"},
        {"", 4, "S\n"},
    };
    makeFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        SWTest::writeFile(logPath(), c.before);
        logger_.log("S", c.index);
        EXPECT_EQ(SWTest::readFile(logPath()), c.after);
    }
    ASSERT_EQ(unlink(logPath().c_str()), 0);
    logger_.log("only", 4);
    EXPECT_EQ(SWTest::readFile(logPath()), "only\n");
    // Nothing but the log is left in the folder: the rewrite's temporary
    // file has become the log.
    EXPECT_EQ(NSFileManager::contentsOfDirectoryAtPath(folder())->size(), 1u);
}

TEST_F(FileLoggerFixture, LogAtLineReplacesTheFileAtomicallyAndReopensWhenItWasOpen) {
    ASSERT_TRUE(logger_.open());
    logger_.logln("line 0");
    struct stat before;
    ASSERT_EQ(stat(logPath().c_str(), &before), 0);
    logger_.log("inserted", 0);
    struct stat after;
    ASSERT_EQ(stat(logPath().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_TRUE(heldOpen(logPath()));
    logger_.logln("line 1");
    EXPECT_TRUE(logger_.close());
    EXPECT_EQ(SWTest::readFile(logPath()), "inserted\nline 0\nline 1\n");
    EXPECT_FALSE(logger_.close());

    logger_.log("closed stays closed", 9);
    EXPECT_FALSE(heldOpen(logPath()));
}

TEST_F(FileLoggerFixture, LogAtLineNeverReadsOrWritesThroughALink) {
    makeFolder();
    SWTest::writeFile(outside_ / "secret", "secret\n");
    ASSERT_EQ(symlink((outside_ / "secret").c_str(), logPath().c_str()), 0);
    logger_.log("S", 1);
    EXPECT_EQ(SWTest::readFile(outside_ / "secret"), "secret\n");
    EXPECT_TRUE(isRegularFile(logPath()));
    EXPECT_EQ(SWTest::readFile(logPath()), "S\n");
}

TEST_F(FileLoggerFixture, LogAtLineNeverCopiesAHardLinkedFile) {
    makeFolder();
    SWTest::writeFile(outside_ / "secret", "secret\n");
    ASSERT_EQ(chmod((outside_ / "secret").c_str(), 0600), 0);
    ASSERT_EQ(link((outside_ / "secret").c_str(), logPath().c_str()), 0);
    logger_.log("S", 1);
    EXPECT_EQ(SWTest::readFile(outside_ / "secret"), "secret\n");
    EXPECT_EQ(SWTest::readFile(logPath()), "S\n");
    struct stat st;
    ASSERT_EQ(stat(logPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(FileLoggerFixture, LogAtLineKeepsBytesThatAreNotUtf8) {
    makeFolder();
    SWTest::writeFile(logPath(), "a\xff\nb\xc3\n");
    logger_.log("S", 1);
    EXPECT_EQ(SWTest::readFile(logPath()), "a\xff\nS\nb\xc3\n");
}

// The log is rewritten through a buffer of fixed size: a line break (of one
// to three bytes, or bytes that are no character) lying across the buffer's
// end, at the end of the file, or far beyond the buffer, is counted as the
// whole text's counting counts it.
TEST_F(FileLoggerFixture, LogAtLineStreamsLongLogsAsTheWholeTextWouldBeChanged) {
    makeFolder();
    const size_t k = SWFileLogger::kStreamBufferSize;
    const std::vector<std::string> breaks = {"\n", "\r", "\r\n", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80", "\xF0\x9F\x98\x80"};
    for (const std::string& lineBreak : breaks) {
        for (size_t at : {k - 4, k - 3, k - 2, k - 1, k, k + 1, 2 * k - 2, 3 * k + 5}) {
            for (NSUInteger index : {1, 2, 3, 7}) {
                SCOPED_TRACE(testing::Message() << "break " << lineBreak.size() << " bytes at " << at << ", index " << index);
                std::string before = "a\n" + std::string(at - 2, 'x') + lineBreak + "y\n" + std::string(k, 'z') + "\xE2\x80\xA9";
                SWTest::writeFile(logPath(), before);
                logger_.log("S", index);
                std::string expected = before;
                NSMutableStringSWUtils::insertLine(expected, "S", index);
                EXPECT_EQ(SWTest::readFile(logPath()) == expected, true);
            }
        }
    }
}

// A file of the mobile user's at the log's name is no log of root's: a line
// inserted or appended goes into a fresh log instead, as the log is read
// back only when it is root's own.
TEST_F(FileLoggerFixture, LogAtLineAndAppendingTakeNothingFromAnotherUsersFile) {
    const struct {
        const char* what;
        std::function<void()> write;
    } cases[] = {
        {"inserted at a line", [&] { logger_.log("S", 1); }},
        {"appended", [&] { logger_.log("S\n"); }},
    };
    makeFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SWTest::writeFile(logPath(), "planted\nby the mobile user\n");
        ASSERT_EQ(chown(logPath().c_str(), 501, 501), 0);
        c.write();
        EXPECT_EQ(SWTest::readFile(logPath()), "S\n");
        struct stat st;
        ASSERT_EQ(stat(logPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, geteuid());
    }
}

// Runs fn in a child process as the unprivileged user "nobody" when this
// process is root (so that file permissions bind), else directly.
void runUnprivileged(const std::function<void()>& fn) {
    if (geteuid() != 0) {
        fn();
        return;
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        fn();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileLoggerFixture, AnUnreadableLogIsKeptAndTheLineAppended) {
    makeFolder();
    SWTest::writeFile(logPath(), "frame\nentries\n");
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    ASSERT_EQ(chown(logPath().c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(logPath().c_str(), 0200), 0);
    runUnprivileged([&] { logger_.log("summary", 1); });
    EXPECT_EQ(SWTest::readFile(logPath()), "frame\nentries\nsummary\n");
}

TEST_F(FileLoggerFixture, ACleaningRunPutsItsSummaryUnderTheTitleFrame) {
    SWFileLogger& file = logger_;
    SWCompoundLogger compound({file});
    file.clear();
    ASSERT_TRUE(file.open());
    file.logSectionTitle("Deleted files");
    compound.logSSectionTitle("Caches");
    file.logln("/var/mobile/a", 2);
    ASSERT_TRUE(file.close());
    file.log("Date: 03-07-2024 18:05", 4);
    EXPECT_EQ(SWTest::readFile(logPath()),
              "#################\n# Deleted files #\n#################\n\nDate: 03-07-2024 18:05\n"
              "\nCaches\n######\n\n/var/mobile/a\n\n");
}

TEST_F(FileLoggerFixture, TwoThreadsLoseNoLine) {
    constexpr int kLines = 300;
    auto writer = [&](const std::string& name, bool holdOpen) {
        for (int i = 0; i < kLines; ++i) {
            if (holdOpen && i % 50 == 0) logger_.open();
            // One call per line: logln is a text and a line break, two writes
            // that another thread may come between.
            logger_.log(name + std::to_string(i) + "\n");
            if (holdOpen && i % 50 == 49) logger_.close();
            if (i % 100 == 0) logger_.log("inserted", 0);
        }
    };
    std::thread a(writer, "a", true);
    std::thread b(writer, "b", false);
    a.join();
    b.join();
    logger_.close();
    std::vector<std::string> lines;
    std::string contents = SWTest::readFile(logPath());
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(contents.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(lines.size(), 2u * kLines + 6u);
    for (const char* name : {"a", "b"}) {
        int next = 0;
        for (const auto& line : lines) {
            if (line.rfind(name, 0) == 0) {
                EXPECT_EQ(line, name + std::to_string(next));
                ++next;
            }
        }
        EXPECT_EQ(next, kLines);
    }
}

}  // namespace
