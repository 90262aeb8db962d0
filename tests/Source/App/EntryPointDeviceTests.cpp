// Runs the three built executables inside a device of one iOS version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "App/SWApplication.h"
#include "Foundation/NSFoundationVersion.h"
#include "TestSupport.h"

namespace {

std::string expectedExecutable() {
    double version = NSFoundationVersionNumber();
    if (version >= kSWFoundationVersion_iOS_8_0) return "iOS8_Sweepora";
    if (version >= kSWFoundationVersion_iOS_6_0) return "iOS6_Sweepora";
    return "iOS4_Sweepora";
}

std::string executable(const std::string& name) { return "/Applications/Sweepora.app/" + name; }

const char* kMark = "/private/var/tmp/jailbreak-called";

TEST(EntryPointOnDevice, ExactlyOneExecutablePassesTheBuildCheck) {
    ASSERT_TRUE(SWTest::insideDevice());
    ASSERT_GT(NSFoundationVersionNumber(), 0);
    int passed = 0;
    for (const auto& name : SWApplication::allExecutableNames()) {
        SCOPED_TRACE(name);
        auto result = SWTest::runProcess({executable(name), "-no-such-option"});
        EXPECT_EQ(result.status, 1);
        if (name == expectedExecutable()) {
            ++passed;
            // Past the build check and root, the option parser answers.
            EXPECT_EQ(result.err, executable(name) + ": illegal option -no-such-option\nusage: " + executable(name) +
                                      " [-clean [-respring | -autorespring] | -cli | -respring | "
                                      "-restore-togglable-items]\n");
        } else {
            EXPECT_EQ(result.err, kSWWrongExecutableMessage);
        }
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(passed, 1);
}

TEST(EntryPointOnDevice, RefusesWhenRootCannotBeGained) {
    unlink(kMark);
    // setpriv drops every capability along with the user, as a process of
    // the mobile user would run.
    auto result = SWTest::runProcess({"/usr/bin/setpriv", "--reuid", "501", "--regid", "501", "--clear-groups",
                                      executable(expectedExecutable()), "-clean"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, kSWRootFailureMessage);
    EXPECT_EQ(result.out, "");
}

TEST(EntryPointOnDevice, JailbreakLibraryIsCalledFromIOS11On) {
    unlink(kMark);
    auto result = SWTest::runProcess({executable(expectedExecutable()), "-no-such-option"});
    EXPECT_EQ(result.status, 1);
    bool called = access(kMark, F_OK) == 0;
    EXPECT_EQ(called, NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_11_0);
    if (called) {
        EXPECT_FALSE(SWTest::readFile(kMark).empty());
    }
    unlink(kMark);
}

}  // namespace
