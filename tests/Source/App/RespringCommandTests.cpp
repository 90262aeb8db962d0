// "-respring", and the respring after "-clean" with "-autorespring" or
// "-respring", inside a populated device: the clean runs first, then the
// icon-cache rebuild and the respring, read back from the tools' log and
// seen in the home screen's processes ending. The waits are recorded, not
// slept.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "App/SWArgvParser.h"
#include "App/SWBuilder.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/SWSleep.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore.h"
#include "NamedProcess.h"
#include "StepTestSupport.h"
#include "TestSupport.h"

namespace {

using Calls = std::vector<DeviceToolCall>;
using SWTest::NamedProcess;

const DeviceImage kDevice("/");
const Calls kRespringCalls = {{"uicache", "-h"}, {"uicache", "--all"}, {"launchctl", "stop", "com.apple.backboardd"}};

// A wait as the device actions asked for it, with what the run had done then.
struct Wait {
    int seconds;
    size_t toolCalls;
    bool coreRunning;
    uint64_t filesCleaned;
    bool operator==(const Wait&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Wait& wait) {
    return out << "{" << wait.seconds << " s, " << wait.toolCalls << " calls, running " << wait.coreRunning << ", "
               << wait.filesCleaned << " files}";
}

// The calls after the last "-h" probe of uicache: the respring's, if any.
Calls respringCalls() {
    Calls calls = readDeviceToolCalls(kDevice);
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i] == kRespringCalls[0]) return Calls(calls.begin() + static_cast<long>(i), calls.end());
    return {};
}

// Parses in a forked child, which then ends with the status the parser
// exits with. The leak checker's report at exit is skipped there: the
// parent's other threads do not exist in the child, and what they hold
// would read as leaks.
void parseInChild(std::vector<std::string> arguments) {
    on_exit(
        [](int status, void*) {
            std::fflush(nullptr);
            _exit(status);
        },
        nullptr);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    SWArgvParser::parseArgumentVector(argv.data(), static_cast<int>(arguments.size()));
}

class RespringCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice()) << "cleans, runs device tools and kills processes: only inside a device";
        auto differences = StepTest::PopulatedDevice::shared().reset();
        ASSERT_TRUE(differences.empty()) << differences.front();
        savedSteps_ = settings().cleanupSteps();
        clearDeviceToolCalls(kDevice);
        springBoard_.emplace("SpringBoard");
        backboard_.emplace("backboardd");
        sbreload_.emplace("sbreload");
    }

    void TearDown() override { settings().setCleanupSteps(savedSteps_); }

    static SWCleanupSettings& settings() { return SWBuilder::shared().cleanupSettings(); }

    void expectCleanedThenResprung() {
        SWCore& core = SWBuilder::shared().core();
        EXPECT_GT(core.fileCount(), 0u);
        EXPECT_EQ(respringCalls(), kRespringCalls);
        // Both waits come after the clean has ended: 3 s between the rebuild
        // and the respring, 10 s after stopping the home screen's daemon.
        size_t before = readDeviceToolCalls(kDevice).size() - kRespringCalls.size();
        EXPECT_EQ(waits_, (std::vector<Wait>{{3, before + 2, false, core.fileCount()},
                                             {10, before + 3, false, core.fileCount()}}));
        expectHomeScreenKilled();
    }

    void expectHomeScreenKilled() {
        EXPECT_EQ(springBoard_->endingSignal(), SIGKILL);
        EXPECT_EQ(backboard_->endingSignal(), SIGKILL);
        EXPECT_EQ(sbreload_->endingSignal(), SIGKILL);
    }

    std::vector<Wait> waits_;
    SWScopedSleepFunction sleep_{[this](NSTimeInterval seconds) {
        SWCore& core = SWBuilder::shared().core();
        waits_.push_back({static_cast<int>(seconds), readDeviceToolCalls(kDevice).size(), core.isRunning(),
                          core.fileCount()});
    }};
    PlistValue::Dictionary savedSteps_;
    std::optional<NamedProcess> springBoard_, backboard_, sbreload_;
};

TEST_F(RespringCommand, AutoRespringAfterACleanOfCacheFiles) {
    ASSERT_TRUE(settings().isCleanupStepEnabled("CACHEFILES"));
    EXPECT_TRUE(SWArgvParser::cleanWithAction(2));
    expectCleanedThenResprung();
}

TEST_F(RespringCommand, AutoRespringWhenOnlyTemporaryFilesAreCleaned) {
    settings().setCleanupStep("CACHEFILES", false);
    settings().setCleanupStep("TEMPFILES", true);
    EXPECT_TRUE(SWArgvParser::cleanWithAction(2));
    expectCleanedThenResprung();
}

TEST_F(RespringCommand, ForcedRespringWhateverWasCleaned) {
    settings().setCleanupStep("CACHEFILES", false);
    settings().setCleanupStep("TEMPFILES", false);
    EXPECT_TRUE(SWArgvParser::cleanWithAction(2));
    EXPECT_EQ(respringCalls(), Calls{});
    EXPECT_TRUE(waits_.empty());
    EXPECT_TRUE(springBoard_->running());

    EXPECT_TRUE(SWArgvParser::cleanWithAction(3));
    expectCleanedThenResprung();
}

// Through the option parser, which ends the process: each case runs in a
// child (with the waits still recorded) that must exit with status 0.
TEST_F(RespringCommand, TheOptionsEndWithSuccessAfterTheRespring) {
    // Forked, not started afresh: a fresh start would populate the device
    // again under the parent's feet. The temporary-files step stays off, as
    // it would take the parent's capture of the child's output from "/tmp";
    // the cache-files step alone asks for the respring.
    GTEST_FLAG_SET(death_test_style, "fast");
    settings().setCleanupStep("TEMPFILES", false);
    ASSERT_TRUE(settings().isCleanupStepEnabled("CACHEFILES"));
    EXPECT_EXIT(parseInChild({"iOS8_Sweepora", "-clean", "-autorespring", "-ignored"}), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(respringCalls(), kRespringCalls);
    EXPECT_NE(StepTest::logText().find("Deleted files"), std::string::npos);
    expectHomeScreenKilled();

    clearDeviceToolCalls(kDevice);
    EXPECT_EXIT(parseInChild({"iOS8_Sweepora", "-respring"}), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readDeviceToolCalls(kDevice), kRespringCalls);
}

}  // namespace
