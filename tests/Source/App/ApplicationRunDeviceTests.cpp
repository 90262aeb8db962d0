// The touch application end to end: the executable started without
// arguments inside a populated device, headless. Without a script it draws
// the launch screen, prints the picture's path and ends as the user leaving
// it does (the mobile user's preferences file then links to root's); with
// one it runs the steps and answers 0, 3 or 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "App/SWAppDelegate.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "DeviceThemes.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "TestSupport.h"
#include "UIKit/UIImage.h"

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";
const DeviceImage kDevice("/");

SWTest::ProcessResult runApplication(std::vector<std::string> environment) {
    std::vector<std::string> argv{"/usr/bin/env"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(kExecutable);
    return SWTest::runProcess(argv, "", 120);
}

std::string writeScript(const SWTest::TemporaryDirectory& dir, const std::string& text) {
    std::string path = dir / "script.txt";
    SWTest::writeFile(path, text);
    return path;
}

TEST(ApplicationRun, WithoutAScriptDrawsTheLaunchScreenAndEnds) {
    std::string link = std::string(kSWMobilePreferencesFolder) + "/" + kSWBundleIdentifier + ".plist";
    SWTest::writeFile(link, "<plist version=\"1.0\"><dict/></plist>");
    clearDeviceToolCalls(kDevice);
    auto result = runApplication({});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "/private/var/tmp/Sweepora-screens/launch.png\n");
    auto picture = UIImage::imageWithContentsOfFile("/private/var/tmp/Sweepora-screens/launch.png");
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->size().width, 0);
    char target[4096];
    ssize_t n = readlink(link.c_str(), target, sizeof target);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(target, static_cast<size_t>(n)),
              std::string(kSWRootPreferencesFolder) + "/" + kSWBundleIdentifier + ".plist");
    // From iOS 8 the preferences daemon is restarted before the end.
    size_t kickstarts = 0;
    for (const auto& call : readDeviceToolCalls(kDevice))
        kickstarts += call == DeviceToolCall{"launchctl", "kickstart", "-k", "system/com.apple.cfprefsd.xpc.daemon"};
    EXPECT_EQ(kickstarts, 1u);
}

TEST(ApplicationRun, AScriptTapsEachTabAndSeesItsTitle) {
    SWTest::TemporaryDirectory dir;
    std::string script = writeScript(dir,
                                      "# each tab's title\n"
                                      "screenshot launch\n"
                                      "expect @CLEANBTN\n"
                                      "tap-tab 0\n"
                                      "expect @ADVANCEDLBL\n"
                                      "screenshot tools\n"
                                      "tap-tab 2\n"
                                      "expect @SETLBL\n"
                                      "tap-tab 1\n"
                                      "expect @CLEANBTN\n"
                                      "screenshot clean\n");
    auto result = runApplication({"SWEEPORA_UI_SCRIPT=" + script, "SWEEPORA_SCREENSHOTS=" + (dir / "screens")});
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    std::string paths;
    for (std::string name : {"launch", "tools", "clean"}) {
        EXPECT_TRUE(UIImage::imageWithContentsOfFile(dir / ("screens/" + name + ".png"))) << name;
        paths += std::string(dir / ("screens/" + name + ".png")) + "\n";
    }
    // Each picture's path, as the step wrote it.
    EXPECT_EQ(result.out, paths);
    // The Clean tab shows the disk's live figures, so its two pictures may
    // differ; the tools tab is another screen.
    EXPECT_NE(SWTest::readFile(dir / "screens/tools.png"), SWTest::readFile(dir / "screens/launch.png"));
    EXPECT_NE(SWTest::readFile(dir / "screens/tools.png"), SWTest::readFile(dir / "screens/clean.png"));
}

TEST(ApplicationRun, AFailedStepAnswers3AndAnUnreadableLine2) {
    SWTest::TemporaryDirectory dir;
    auto failed = runApplication({"SWEEPORA_UI_SCRIPT=" + writeScript(dir, "expect @CLEANBTN\nexpect No such text\n")});
    EXPECT_EQ(failed.status, 3) << failed.err;
    EXPECT_NE(failed.err.find("Script line 2: expect No such text"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("Visible on screen:"), std::string::npos);

    auto unreadable = runApplication({"SWEEPORA_UI_SCRIPT=" + writeScript(dir, "expect Clean\nscreenshot ../../etc/x\n")});
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_NE(unreadable.err.find("Script line 2 cannot be read"), std::string::npos) << unreadable.err;
    EXPECT_NE(unreadable.err.find("screenshot ../../etc/x"), std::string::npos);

    // A FIFO in place of the script does not hold the start.
    std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    auto blocked = runApplication({"SWEEPORA_UI_SCRIPT=" + fifo});
    EXPECT_FALSE(blocked.timedOut);
    EXPECT_EQ(blocked.status, 2);
}

TEST(ApplicationRun, ALaunchURLReachesTheIntentHandlerOnce) {
    // The launch URL asks before it cleans; the second URL of the process
    // (which would show the add-ons screen) is refused; No closes the
    // application.
    SWTest::TemporaryDirectory dir;
    auto result = runApplication({"SWEEPORA_LAUNCH_URL=sweepora://clean",
                                  "SWEEPORA_LAUNCH_SOURCE_APPLICATION=com.apple.mobilesafari",
                                  "SWEEPORA_UI_SCRIPT=" + writeScript(dir, "wait-for ~@CONTINUE 30\n"
                                                                           "open-url sweepora://csaddons\n"
                                                                           "expect-not @SELECTALL\n"
                                                                           "alert @NO\n")});
    EXPECT_EQ(result.status, 0) << result.err;
}

// Stored settings that do not read are kept aside, and the launch says so,
// naming the kept file: until a setting of the clean is changed, runs keep
// backups. Once the alert is answered the main window is key again, so the
// tabs answer taps.
TEST(ApplicationRun, SettingsThatDoNotReadAreReportedAtLaunch) {
    SWTest::TemporaryDirectory dir;
    const std::string path = NSUserDefaults::standardUserDefaultsPath();
    const std::string held = path + ".held";
    ASSERT_EQ(rename(path.c_str(), held.c_str()), 0) << path;
    SWTest::writeFile(path, "bplist00 damaged");
    auto result = runApplication({"SWEEPORA_UI_SCRIPT=" + writeScript(dir, "wait-for ~" + path +
                                                                               ".unreadable 30\n"
                                                                               "alert Ok\n"
                                                                               "tap-tab 2\n"
                                                                               "expect @SETLBL\n")});
    EXPECT_EQ(result.status, 0) << result.err;
    unlink((path + ".unreadable").c_str());
    unlink(path.c_str());
    EXPECT_EQ(rename(held.c_str(), path.c_str()), 0) << path;
}

TEST(ApplicationRun, TheStoredThemeIsAppliedAtLaunch) {
    SWTest::TemporaryDirectory dir;
    std::string script = writeScript(dir, "screenshot launch\n");
    auto plain = runApplication({"SWEEPORA_UI_SCRIPT=" + script, "SWEEPORA_SCREENSHOTS=" + (dir / "plain")});
    ASSERT_EQ(plain.status, 0) << plain.err;

    std::string path = NSUserDefaults::standardUserDefaultsPath();
    auto stored = PlistValue::readFile(path);
    PlistValue::Dictionary settings;
    if (stored && stored->isDictionary()) settings = stored->dictionaryValue();
    settings["theme"] = std::string(DeviceThemes::kSepia);
    ASSERT_TRUE(PlistValue(settings).writeFile(path, PlistValue::Format::Binary));
    auto themed = runApplication({"SWEEPORA_UI_SCRIPT=" + script, "SWEEPORA_SCREENSHOTS=" + (dir / "themed")});
    ASSERT_EQ(themed.status, 0) << themed.err;
    EXPECT_NE(SWTest::readFile(dir / "themed/launch.png"), SWTest::readFile(dir / "plain/launch.png"));
    settings.erase("theme");
    ASSERT_TRUE(PlistValue(settings).writeFile(path, PlistValue::Format::Binary));
}

}  // namespace
