// The shared loggers, inside a device: the file logger writes the real log
// path in the mobile user's folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Services/SWCompoundLogger.h"
#include "Services/SWConfig.h"
#include "Services/SWConsoleLogger.h"
#include "Services/SWFileLogger.h"
#include "TestSupport.h"

namespace {

// SetUp removes this folder before every test, so each write must create it again.
const std::string kLog = "/var/mobile/Library/Sweepora/junk.txt";
const std::string kFolder = "/var/mobile/Library/Sweepora";

// What fn writes to a standard stream (stdout or stderr).
std::string capturing(FILE* stream, const std::function<void()>& fn) {
    // Pending buffered data is flushed before the descriptor is redirected, so earlier output
    // stays out. fn's own output is flushed before the descriptor is restored, so it lands in the
    // file.
    SWTest::TemporaryDirectory dir;
    const int streamFd = fileno(stream);
    std::fflush(stream);
    int saved = dup(streamFd);
    int fd = ::open((dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(fd, streamFd);
    ::close(fd);
    fn();
    std::fflush(stream);
    dup2(saved, streamFd);
    ::close(saved);
    return SWTest::readFile(dir / "out");
}

class SharedLoggers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        NSFileManager::removeItemAtPath(kFolder);
    }
};

TEST_F(SharedLoggers, PathsAndInstances) {
    EXPECT_EQ(SWConfig::appDataDirPath(), "/var/mobile/Library/Sweepora/");
    EXPECT_EQ(SWConfig::themesDirPath(), "/var/mobile/Library/Sweepora/Themes/");
    EXPECT_EQ(SWConfig::logFilePath(), kLog);

    // Each getter returns the same object on every call. The compound holds the console logger
    // first and the file logger second.
    EXPECT_EQ(&SWLogger::console(), &SWLogger::console());
    EXPECT_NE(&SWLogger::console(), &SWLogger::error());
    ASSERT_NE(dynamic_cast<SWConsoleLogger*>(&SWLogger::console()), nullptr);
    ASSERT_NE(dynamic_cast<SWConsoleLogger*>(&SWLogger::error()), nullptr);
    auto* file = dynamic_cast<SWFileLogger*>(&SWLogger::file());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path(), kLog);
    auto* compound = dynamic_cast<SWCompoundLogger*>(&SWLogger::compound());
    ASSERT_NE(compound, nullptr);
    ASSERT_EQ(compound->loggers().size(), 2u);
    EXPECT_EQ(&compound->loggers()[0].get(), &SWLogger::console());
    EXPECT_EQ(&compound->loggers()[1].get(), &SWLogger::file());
}

TEST_F(SharedLoggers, TheCompoundWritesConsoleAndFileAndClearsBoth) {
    std::string out = capturing(stdout, [] {
        SWLogger::compound().logln("both");
        SWLogger::compound().flush();
    });
    // One logln reaches both the console and the file, each with a trailing newline.
    EXPECT_EQ(out, "both\n");
    EXPECT_EQ(SWTest::readFile(kLog), "both\n");

    out = capturing(stdout, [] {
        SWLogger::compound().clear();
        SWLogger::compound().flush();
    });
    // ESC[H and ESC[J move the cursor home and erase the screen. Clearing the file logger deletes
    // the log but keeps its folder.
    EXPECT_EQ(out, "\x1b[H\x1b[J");
    struct stat st;
    EXPECT_NE(lstat(kLog.c_str(), &st), 0);
    EXPECT_EQ(lstat(kFolder.c_str(), &st), 0);
}

TEST_F(SharedLoggers, TheErrorLoggerWritesToStandardError) {
    std::string err = capturing(stderr, [] {
        SWLogger::error().logfc(1, "{}\n", "failed");
        SWLogger::error().flush();
    });
    // The text is wrapped in ANSI color codes for red, then a reset.
    EXPECT_EQ(err, "\x1b[0;31mfailed\n\x1b[0;0m");
}

TEST_F(SharedLoggers, TheMobileUserCannotRedirectTheLog) {
    // The mobile user owns its Library and plants a link where the log's
    // folder belongs, pointing into a folder only root may write.
    DeviceImage device("/");
    ASSERT_TRUE(device.makeDirectory("/private/var/protected", 0700));
    ASSERT_TRUE(device.writeFile("/private/var/protected/guard", "root's\n"));
    ASSERT_TRUE(device.makeLink(kFolder, "/private/var/protected"));
    SWLogger::file().logln("entry");
    struct stat st;
    ASSERT_EQ(lstat(kFolder.c_str(), &st), 0);
    // The logger has put a real directory back in place of the planted link. The entry lands
    // there, and nothing is written into the protected folder.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(SWTest::readFile(kLog), "entry\n");
    EXPECT_NE(lstat("/private/var/protected/junk.txt", &st), 0);

    // A link at the log itself is replaced as well, also by the insertion.
    ASSERT_EQ(unlink(kLog.c_str()), 0);
    ASSERT_TRUE(device.makeLink(kLog, "/private/var/protected/guard"));
    SWLogger::file().log("Date: now", 4);
    // The guard file keeps its content, while the log path now holds a regular file with the new
    // entry.
    EXPECT_EQ(SWTest::readFile("/private/var/protected/guard"), "root's\n");
    EXPECT_EQ(SWTest::readFile(kLog), "Date: now\n");
}

}  // namespace
