#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "App/SWApplication.h"
#include "App/SWEntryPoint.h"
#include "Foundation/NSFoundationVersion.h"
#include "TestSupport.h"

namespace {

// Outside a device there is no iOS system version, so every executable
// refuses before it does anything else.
TEST(EntryPoint, EveryExecutableRefusesToRunOnTheHost) {
    for (const auto& name : SWApplication::allExecutableNames()) {
        SCOPED_TRACE(name);
        auto result = SWTest::runProcess({std::string(SW_BUNDLE_DIR) + "/" + name, "-clean"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, kSWWrongExecutableMessage);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(std::string(kSWWrongExecutableMessage).size(), 79u);
    EXPECT_EQ(std::string(kSWRootFailureMessage).size(), 44u);
}

TEST(EntryPoint, JailbreakHandOffCallsTheFixWithOurPid) {
    EXPECT_TRUE(SWJailbreakSetuidFix(SW_FAKE_JAILBREAK));
    void* handle = dlopen(SW_FAKE_JAILBREAK, RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto* calledPid = static_cast<int*>(dlsym(handle, "fake_jailbreak_called_pid"));
    ASSERT_NE(calledPid, nullptr);
    EXPECT_EQ(*calledPid, getpid());
    dlclose(handle);
}

TEST(EntryPoint, JailbreakHandOffWithoutLibraryOrSymbolIsNoError) {
    EXPECT_FALSE(SWJailbreakSetuidFix("/nonexistent/libjailbreak.dylib"));
    EXPECT_FALSE(SWJailbreakSetuidFix(SW_FAKE_JAILBREAK_NO_SYMBOL));
}

TEST(SWApplication, BuildCheckOfTheIOS8Profile) {
    // Tests link the iOS 8 executable's profile.
    struct Case {
        double version;
        bool accepted;
    } cases[] = {{0, false}, {751.32, false}, {991.9, false}, {1047.25, false}, {1140.1, false},
                 {1140.11, true}, {1665.15, true}, {2100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(SWApplication::acceptsFoundationVersion(c.version), c.accepted);
    }
}

TEST(SWApplication, FixedValues) {
    EXPECT_EQ(SWApplication::bundlePath(), "/Applications/Sweepora.app");
    EXPECT_EQ(SWApplication::launcherPath(), "/Applications/Sweepora.app/Sweepora");
    EXPECT_EQ(SWApplication::cliLauncherPath(), "/usr/bin/sweepora");
    EXPECT_EQ(SWApplication::libPath(), "/Library/MobileSubstrate/DynamicLibraries/SweeporaLib.dylib");
    EXPECT_EQ(SWApplication::dataDirPath(), "/var/mobile/Library/Sweepora");
    EXPECT_EQ(SWApplication::allExecutableNames(),
              (std::vector<std::string>{"iOS4_Sweepora", "iOS6_Sweepora", "iOS8_Sweepora"}));
    struct Case {
        double version;
        const char* name;
    } cases[] = {{751.32, "iOS4_Sweepora"}, {991.99, "iOS4_Sweepora"}, {992, "iOS6_Sweepora"},
                 {1047.25, "iOS6_Sweepora"}, {1140.11, "iOS8_Sweepora"}, {1665.15, "iOS8_Sweepora"}};
    for (const auto& c : cases) {
        SWSetFoundationVersionNumberForTesting(c.version);
        EXPECT_EQ(SWApplication::executableName(), c.name);
        EXPECT_EQ(SWApplication::executablePath(), std::string("/Applications/Sweepora.app/") + c.name);
    }
    SWSetFoundationVersionNumberForTesting(-1);
}

}  // namespace
