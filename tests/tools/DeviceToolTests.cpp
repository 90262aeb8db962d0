// The device image's stand-in tools record exactly what they were asked and
// answer as scripted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DeviceImage.h"
#include "DeviceTools.h"
#include "TestSupport.h"

namespace {

const DeviceImage kDevice("/");

TEST(DeviceTools, RecordArgumentsExactly) {
    clearDeviceToolCalls(kDevice);
    std::vector<std::string> odd = {"/bin/launchctl", "stop", "com.apple.backboardd", "two words", "tab\there",
                                    "line\nbreak", "", "12:34", "ünï"};
    auto result = SWTest::runProcess(odd);
    EXPECT_EQ(result.status, 0);
    SWTest::runProcess({"/bin/reboot"});
    auto calls = readDeviceToolCalls(kDevice);
    ASSERT_EQ(calls.size(), 2u);
    std::vector<std::string> expected(odd.begin() + 1, odd.end());
    expected.insert(expected.begin(), "launchctl");
    EXPECT_EQ(calls[0], expected);
    EXPECT_EQ(calls[1], std::vector<std::string>{"reboot"});
}

TEST(DeviceTools, ScriptedAnswers) {
    kDevice.writeFile(std::string(kDeviceToolStateDir) + "/uicache.out", "Cannot open cache file\n");
    kDevice.writeFile(std::string(kDeviceToolStateDir) + "/uicache.status", "3");
    auto result = SWTest::runProcess({"/bin/uicache", "-h"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.out, "Cannot open cache file\n");
    unlink((std::string(kDeviceToolStateDir) + "/uicache.out").c_str());
    unlink((std::string(kDeviceToolStateDir) + "/uicache.status").c_str());
    result = SWTest::runProcess({"/bin/uicache", "-h"});
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("--all"), std::string::npos);
}

TEST(DeviceTools, DpkgListsAndPurgesTheDevicesDatabase) {
    kDevice.writeFile("/var/lib/dpkg/status",
                      "Package: com.example.gone\nStatus: deinstall ok config-files\nVersion: 1.0\n"
                      "Architecture: iphoneos-arm\nDescription: left its configuration\n\n"
                      "Package: com.example.kept\nStatus: install ok installed\nVersion: 2.0\n"
                      "Architecture: iphoneos-arm\nDescription: still here\n\n");
    kDevice.writeFile("/var/lib/dpkg/info/com.example.gone.list", "/etc/gone.conf\n");
    kDevice.writeFile("/var/lib/dpkg/available", "");
    auto listing = SWTest::runProcess({"/bin/dpkg", "-l"});
    EXPECT_NE(listing.out.find("rc  com.example.gone"), std::string::npos) << listing.out << listing.err;
    EXPECT_NE(listing.out.find("ii  com.example.kept"), std::string::npos);

    EXPECT_EQ(SWTest::runProcess({"/bin/dpkg", "-P", "com.example.gone"}).status, 0);
    std::string status = SWTest::readFile("/var/lib/dpkg/status");
    EXPECT_EQ(status.find("com.example.gone"), std::string::npos);
    EXPECT_NE(status.find("Package: com.example.kept"), std::string::npos);
    struct stat st;
    EXPECT_NE(stat("/var/lib/dpkg/info/com.example.gone.list", &st), 0);
}

}  // namespace
