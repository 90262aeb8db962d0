// "-cli", "-printsettings" and the usage text, run as the executable inside a
// populated device. The menus are driven through a pseudo-terminal, as a
// user at the device's terminal would drive them.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <string>
#include <vector>

#include "App/SWArgvParser.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "StepTestSupport.h"
#include "TestSupport.h"

using namespace StepTest;

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";

struct TerminalRun {
    int status = -1;
    std::string output;
    bool timedOut = false;
};

// Runs the program with a pseudo-terminal as its standard input, output and
// error, types the input ahead (the terminal keeps it until the program
// reads each line) and collects everything the program shows until it ends.
TerminalRun runInTerminal(const std::vector<std::string>& argv, const std::string& input, int timeLimit = 300) {
    TerminalRun run;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    size_t written = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimit);
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fd{master, static_cast<short>(POLLIN | (written < input.size() ? POLLOUT : 0)), 0};
        if (poll(&fd, 1, 100) < 0) continue;
        if (fd.revents & POLLIN) {
            char buffer[65536];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;  // EIO: the program and its children closed the terminal
            run.output.append(buffer, static_cast<size_t>(n));
        } else if (fd.revents & POLLOUT) {
            // A line at a time, so that the terminal's input queue never fills.
            size_t end = input.find('\n', written);
            end = end == std::string::npos ? input.size() : end + 1;
            ssize_t n = write(master, input.data() + written, end - written);
            if (n > 0) written += static_cast<size_t>(n);
        } else if (fd.revents & (POLLHUP | POLLERR)) {
            break;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The differences between two snapshots of the device, leaving out the
// stored settings, which the menus change on purpose; at most a few.
std::vector<std::string> differences(const Snapshot& expected, const Snapshot& actual, bool missingAllowed) {
    const std::string settings = NSUserDefaults::standardUserDefaultsPath();
    std::vector<std::string> out;
    for (const auto& [path, state] : expected) {
        if (path == canonical(settings)) continue;
        auto it = actual.find(path);
        if (it == actual.end()) {
            if (!missingAllowed) out.push_back("missing " + path);
        } else if (!state.sameAs(it->second)) {
            out.push_back("changed " + path);
        }
    }
    for (const auto& [path, state] : actual) {
        if (path != canonical(settings) && !expected.count(path)) out.push_back("extra " + path);
    }
    if (out.size() > 5) out.resize(5);
    return out;
}

bool storedTestMode() {
    auto stored = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    const PlistValue* value = stored ? stored->objectForKey("testMode") : nullptr;
    return value && *value == PlistValue(true);
}

class CLICommand : public ::testing::Test {
protected:
    void SetUp() override {
        auto differences = PopulatedDevice::shared().reset();
        ASSERT_TRUE(differences.empty()) << differences.front();
    }
};

TEST_F(CLICommand, ATestRunFromTheMenusIsUndoneByRestoringItsBackups) {
    // Names the mobile user planted stay as they are, through the restore
    // and the removal.
    const std::vector<std::string> planted = plantForeignBackups();
    Snapshot before = snapshot();
    ASSERT_FALSE(storedTestMode());

    // Settings: test mode on, back; clean up, Enter; More: restore backup
    // files, Enter, back; exit.
    TerminalRun first = runInTerminal({kExecutable, "-cli"}, "9\n1\n0\n2\n\n3\n1\n\n0\n0\n");
    ASSERT_FALSE(first.timedOut) << first.output.substr(first.output.size() - std::min<size_t>(first.output.size(), 2000));
    EXPECT_EQ(first.status, 0);
    EXPECT_TRUE(storedTestMode());
    EXPECT_NE(first.output.find("Restoring backup files, please wait"), std::string::npos);
    EXPECT_NE(first.output.find("Operation completed!"), std::string::npos);
    EXPECT_EQ(differences(before, snapshot(), false), std::vector<std::string>{});
    std::string restoreLog = logText();
    for (const auto& path : planted)
        EXPECT_NE(restoreLog.find(notMadeByATestRunLine(path)), std::string::npos) << path;

    // Clean up again (still a test run), then remove the backups.
    TerminalRun second = runInTerminal({kExecutable, "-cli"}, "2\n\n3\n2\n\n0\n0\n");
    ASSERT_FALSE(second.timedOut);
    EXPECT_EQ(second.status, 0);
    Snapshot after = snapshot();
    for (const auto& [path, state] : after) {
        if (std::find(planted.begin(), planted.end(), path) != planted.end()) continue;
        EXPECT_FALSE(isBackupName(path)) << path;
    }
    for (const auto& path : planted) EXPECT_TRUE(after.count(path) && after.at(path) == before.at(path)) << path;
    std::string removalLog = logText();
    for (const auto& path : planted)
        EXPECT_NE(removalLog.find(notMadeByATestRunLine(path)), std::string::npos) << path;
    EXPECT_EQ(differences(before, after, true), std::vector<std::string>{});
    size_t gone = 0;
    for (const auto& [path, state] : before) gone += after.count(path) == 0;
    EXPECT_GT(gone, 0u) << "the test run backed nothing up";
}

TEST_F(CLICommand, TheEndOfInputEndsTheMenusWithStatusZero) {
    // The terminal's end-of-file character at the settings prompt.
    TerminalRun run = runInTerminal({kExecutable, "-cli"}, "9\n\x04");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 0);
}

TEST_F(CLICommand, WithoutATerminalTheMenusRefuse) {
    auto result = SWTest::runProcess({kExecutable, "-cli"}, "0\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, kSWCLINeedsTerminalMessage);
    EXPECT_EQ(result.out, "");
}

TEST_F(CLICommand, PrintSettingsNamesTheLanguage) {
    auto result = SWTest::runProcess({kExecutable, "-printsettings", "-cli", "whatever"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "language=English\n");
}

TEST_F(CLICommand, PrintSettingsListsThePlugInsToLoad) {
    const std::string folder = "/Library/MobileSubstrate/DynamicLibraries";
    ASSERT_EQ(system(("mkdir -p " + folder).c_str()), 0);
    for (const char* name : {"Activator.dylib", "Flipswitch.dylib"}) SWTest::writeFile(folder + "/" + name, "library");
    auto stored = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    ASSERT_TRUE(stored && stored->isDictionary());
    stored->dictionaryValue()["plugins"] = PlistValue::Dictionary{
        {"com.tarnwick.sweepora.activator", true}, {"com.tarnwick.sweepora.flipswitch", true}};
    ASSERT_TRUE(stored->writeFile(NSUserDefaults::standardUserDefaultsPath(), PlistValue::Format::Binary));

    auto result = SWTest::runProcess({kExecutable, "-printsettings"});
    for (const char* name : {"Activator.dylib", "Flipswitch.dylib"}) unlink((folder + "/" + name).c_str());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out == "language=English\nplugins=com.tarnwick.sweepora.activator,com.tarnwick.sweepora.flipswitch\n" ||
                result.out == "language=English\nplugins=com.tarnwick.sweepora.flipswitch,com.tarnwick.sweepora.activator\n")
        << result.out;
}

// What the dynamic loader maps for each front end (LD_DEBUG=files names
// every library it opens): the command line and the headless application
// never open the window's library, nothing that loads no page opens the
// transfer library, and what draws nothing opens no drawing library; the
// command line opens neither ICU's formatting half, SQLite, libplist nor
// fmt's library (whose code is built in).
TEST_F(CLICommand, EachFrontEndOpensOnlyTheLibrariesItUses) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "script.txt", "expect @CLEANBTN\n");
    struct Case {
        std::vector<std::string> environment, arguments;
        int status;
        std::vector<std::string> unopened;
    };
    const std::vector<std::string> commandLineUnopened{"libSDL2",    "libcurl",    "libcairo",  "libpango", "libfontconfig",
                                                       "libglib",    "libicui18n", "libsqlite3", "libplist", "libfmt"};
    const std::vector<Case> cases{
        {{}, {"-printsettings"}, 0, commandLineUnopened},
        {{}, {"-no-such-option"}, 1, commandLineUnopened},
        {{"SWEEPORA_UI_SCRIPT=" + (dir / "script.txt"), "SWEEPORA_SCREENSHOTS=" + (dir / "screens")}, {}, 0, {"libSDL2"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{"/usr/bin/env", "LD_DEBUG=files"};
        argv.insert(argv.end(), c.environment.begin(), c.environment.end());
        argv.push_back(kExecutable);
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        auto result = SWTest::runProcess(argv, "", 120);
        const std::string run = c.arguments.empty() ? "the headless application" : c.arguments.front();
        ASSERT_FALSE(result.timedOut) << run;
        EXPECT_EQ(result.status, c.status) << run;
        ASSERT_NE(result.err.find("file=libc.so.6"), std::string::npos) << run << ": the loader named nothing";
        for (const std::string& library : c.unopened)
            EXPECT_EQ(result.err.find("file=" + library), std::string::npos) << run << " opened " << library;
    }
}

TEST_F(CLICommand, OptionsOnlyKnownAsSecondWordsAreIllegalFirst) {
    for (const char* option : {"-printresults", "-autorespring", "cli", "-CLI"}) {
        auto result = SWTest::runProcess({kExecutable, option});
        EXPECT_EQ(result.status, 1) << option;
        EXPECT_EQ(result.err, kExecutable + ": illegal option " + option + "\nusage: " + kExecutable +
                                  " [-clean [-respring | -autorespring] | -cli | -respring | -restore-togglable-items]\n");
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
