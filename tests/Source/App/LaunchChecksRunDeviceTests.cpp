// The launch checks in the running application, headless and scripted,
// against the maker's server served over HTTPS from the device's loopback
// (MakerServer.h): the update and the news each shown once, and nothing at
// all when the server cannot be reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "MakerServer.h"
#include "TestSupport.h"

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";

class LaunchChecksRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        ASSERT_TRUE(SWTest::makeMakerCertificate(folder.path()));
        SWTest::trustMakerCertificate(folder.path());
        std::filesystem::create_directories(folder / "www/sweepora/currentversion");
        // The application is 1.0.0.
        SWTest::writeFile(folder / "www/sweepora/currentversion/ProVersion.txt", "2.10\n");
        SWTest::writeFile(folder / "www/sweepora/currentversion/NewsPro.txt", "NEWS: Sweepora 2.10 is out.");
        hosts.emplace();
    }
    SWTest::ProcessResult run(const std::string& script) {
        SWTest::writeFile(folder / "script.txt", script);
        return SWTest::runProcess({"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + (folder / "script.txt"),
                                   "SWEEPORA_SCREENSHOTS=" + (folder / "screens"), kExecutable},
                                  "", 300);
    }

    SWTest::TemporaryDirectory folder;
    std::optional<SWTest::MakerHostOnLoopback> hosts;
};

TEST_F(LaunchChecksRun, TheUpdateAndTheNewsAreShownOnce) {
    SWTest::MakerServer server(folder.path());
    ASSERT_TRUE(server.ready());
    auto result = run(
        "wait-for ~Version 2.10 is available 30\n"
        "wait-for NEWS: Sweepora 2.10 is out. 30\n"
        "screenshot checks\n"
        "alert Ok\n"
        "alert Ok\n"
        "wait 3\n"
        "expect-not ~NEWS:\n"
        "expect-not ~2.10\n"
        "expect @CLEANBTN\n");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
}

TEST_F(LaunchChecksRun, OfflineNothingIsSaid) {
    auto result = run("wait 8\nexpect-not ~NEWS:\nexpect-not ~2.10\nexpect-not ~@UNABLETOCONNECT\nexpect @CLEANBTN\n");
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
}

}  // namespace
