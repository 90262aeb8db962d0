// Which URLs the application can open is a fact of the device: the schemes
// its installed applications declare. What it opens is written to a record
// in the device, one line each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "AppFixtures.h"
#include "DeviceApps.h"
#include "DeviceImage.h"
#include "Foundation/NSFoundationVersion.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"

namespace {

const DeviceImage kDevice("/");

std::string readRecord() {
    std::ifstream in(kUIApplicationOpenedURLsLogPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class OpenURL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(SWTest::insideDevice());
        std::string version = SWSystemProductVersion().value_or("");
        auto apps = DeviceApps::defaultApps(version);
        // An App Store application declaring a scheme of its own, in mixed
        // case, beside one that is no scheme at all.
        DeviceAppSpec reader = SWTest::userApp("com.example.reader", "Reader");
        reader.urlSchemes = {"ReaderApp", "not a scheme"};
        apps.push_back(reader);
        std::string error;
        ASSERT_TRUE(DeviceApps(kDevice, version).install(apps, error)) << error;
    }
    void SetUp() override { ::unlink(kUIApplicationOpenedURLsLogPath); }
};

TEST_F(OpenURL, SchemesComeFromTheInstalledApplications) {
    UIApplication& application = UIApplication::sharedApplication();
    const bool registry = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0;
    const bool filza = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0;
    const bool iFile = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_11_0;
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"cydia://package/com.example.tweak", true},
        {"CYDIA://package/x", true},  // schemes compare without case
        {"filza:///var/mobile", filza},
        {"ifile:///var/mobile", iFile},
        {"https://example.com/", true},
        {"mailto:someone@example.com", true},
        {"tel:123", false},  // nothing installed declares it
        // Without the registry only the system folder's applications are
        // read, so an App Store application's scheme is not seen.
        {"readerapp://open", registry},
        {"not a scheme://x", false},
        {"://x", false},
        {"no-colon", false},
    };
    for (const auto& c : cases) EXPECT_EQ(application.canOpenURL(c.url), c.opens) << c.url;
}

TEST_F(OpenURL, EveryOpenedURLIsOneLineOfTheRecord) {
    UIApplication& application = UIApplication::sharedApplication();
    size_t before = application.openedURLs().size();
    EXPECT_TRUE(application.openURL("cydia://package/com.example.tweak"));
    EXPECT_FALSE(application.openURL("tel:123"));
    // A line break cannot start a second line of its own.
    EXPECT_TRUE(application.openURL("https://example.com/a\nhttps://evil.example/"));
    EXPECT_EQ(readRecord(), "cydia://package/com.example.tweak\nhttps://example.com/a%0Ahttps://evil.example/\n");
    EXPECT_EQ(application.openedURLs().size(), before + 2);

    // A link planted in place of the record is not followed.
    ::unlink(kUIApplicationOpenedURLsLogPath);
    const std::string target = "/private/var/mobile/elsewhere.txt";
    ::unlink(target.c_str());
    ASSERT_EQ(::symlink(target.c_str(), kUIApplicationOpenedURLsLogPath), 0);
    EXPECT_TRUE(application.openURL("https://example.com/b"));
    struct stat st {};
    EXPECT_NE(::stat(target.c_str(), &st), 0);
    ::unlink(kUIApplicationOpenedURLsLogPath);
}

}  // namespace
