// The Settings tab of the touch application end to end: the executable
// started headless inside a populated device with a script. Test mode warns
// once per screen life; a test-mode clean followed by a restore gives back
// every file; the language picker relocalizes all three tabs; the theme
// picker darkens the screens; the ads switch sends the banner away and
// brings it back; the shortcut switch changes the home screen's record; the
// manual update check offline says it cannot connect.
//
// The bundle is copied into the image file by file (with a second language
// table of the tests'), an iPad's screen holds every row, and AdMob is the
// one ad service that fills, banners only.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "Foundation/NSUserDefaults.h"
#include "ImageTestSupport.h"
#include "MakerServer.h"
#include "StepTestSupport.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"

using namespace StepTest;

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";
const std::string kRootDefaults = "/var/root/Library/Preferences/com.fernhollow.sweepora.plist";
// What the simulated AdMob client's banner shows.
const std::string kBannerText = "AdMob (simulated)";

struct ScriptRun {
    SWTest::ProcessResult result;
    std::string screens;  // where the screenshots went
};

class SettingsRun : public ::testing::Test {
protected:
    void SetUp() override {
        auto differences = PopulatedDevice::shared().reset();
        std::string listed;
        for (size_t i = 0; i < differences.size() && i < 10; ++i) listed += differences[i] + "\n";
        ASSERT_TRUE(differences.empty()) << listed;
        // Each test starts from the default settings.
        std::filesystem::remove(kRootDefaults);
        // Made after the device is brought back, which would take it away.
        dir.emplace();
    }

    // Runs the script; the output names the failing step when there is one.
    ScriptRun run(const std::string& script, int seconds = 300) {
        std::string path = *dir / "script.txt";
        SWTest::writeFile(path, script);
        ScriptRun out{SWTest::runProcess({"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + path,
                                    "SWEEPORA_SCREENSHOTS=" + (*dir / "screens"), kExecutable},
                                   "", seconds),
                *dir / "screens"};
        EXPECT_FALSE(out.result.timedOut);
        return out;
    }

    bool storedBool(const std::string& key) { return NSUserDefaults(kRootDefaults).boolForKey(key); }

    std::optional<SWTest::TemporaryDirectory> dir;
};

TEST_F(SettingsRun, TestModeWarnsOncePerScreenLife) {
    // The switch answers to its row's text. Off and on again: no second
    // warning; turning it off never warns.
    auto run1 = run("tap-tab 2\nexpect @TESTMODELBL\nexpect-not @TESTMODEMSG\n"
                    "tap-switch @TESTMODELBL\nexpect @TESTMODEMSG\nalert Ok\n"
                    "tap-switch @TESTMODELBL\nexpect-not @TESTMODEMSG\n"
                    "tap-switch @TESTMODELBL\nexpect-not @TESTMODEMSG\n");
    EXPECT_EQ(run1.result.status, 0) << run1.result.out << run1.result.err;
    EXPECT_TRUE(storedBool("testMode"));

    // With warning pop-ups off, a new screen life warns no more.
    auto run2 = run("tap-tab 2\ntap-switch @TESTMODELBL\ntap-switch @WARNINGPOPUPSLBL\ntap-switch @TESTMODELBL\nexpect-not @TESTMODEMSG\n");
    EXPECT_EQ(run2.result.status, 0) << run2.result.out << run2.result.err;
    EXPECT_TRUE(storedBool("testMode"));
    EXPECT_FALSE(storedBool("warningPopups"));
}

TEST_F(SettingsRun, RestoreAfterATestModeCleanGivesBackEveryFile) {
    // Names the mobile user planted stay as they are.
    const std::vector<std::string> planted = plantForeignBackups();
    Snapshot before = snapshot();
    auto cleaned = run("tap-tab 2\ntap-switch @TESTMODELBL\nalert Ok\n"
                       "tap-tab 1\ntap @CLEANBTN\nwait-for @OPERATIONCOMPLETED 600\nwait-for ~@FREEDSPACE 30\nalert @NO\n"
                       "tap-tab 2\ntap-row @RESBAKBTN\nexpect @RESBAKMSG\nalert @YES\n"
                       // The completion alert, not the run's own counter.
                       "wait-for ~\"Completed\\nProcessed files: \" 600\nscreenshot restored\nalert Ok\n",
                       900);
    ASSERT_EQ(cleaned.result.status, 0) << cleaned.result.out << cleaned.result.err;
    Snapshot after = snapshot();
    size_t missing = 0, changed = 0;
    for (const auto& [path, state] : before) {
        auto found = after.find(path);
        if (found == after.end()) {
            if (++missing <= 5) ADD_FAILURE() << "not restored: " << path;
        } else if (!found->second.sameAs(state)) {
            if (++changed <= 5) ADD_FAILURE() << "restored otherwise: " << path;
        }
    }
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(changed, 0u);
    for (const auto& [path, state] : after) {
        if (std::find(planted.begin(), planted.end(), path) != planted.end()) continue;
        EXPECT_EQ(path.find(".SweeporaBackup"), std::string::npos) << "a backup stayed: " << path;
    }
    std::string log = logText();
    for (const auto& path : planted) EXPECT_NE(log.find(notMadeByATestRunLine(path)), std::string::npos) << path;
}

TEST_F(SettingsRun, RemovingBackupsAsksFirst) {
    auto result = run("tap-tab 2\ntap-switch @TESTMODELBL\nalert Ok\n"
                      "tap-tab 1\ntap @CLEANBTN\nwait-for @OPERATIONCOMPLETED 600\nwait-for ~@FREEDSPACE 30\nalert @NO\n"
                      "tap-tab 2\ntap-row @REMBAKBTN\nexpect @REMBAKMSG\nalert @NO\n",
                      900);
    ASSERT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    size_t backups = 0;
    for (const auto& [path, state] : snapshot()) backups += path.find(".SweeporaBackup") != std::string::npos;
    EXPECT_GT(backups, 100u) << "NO keeps the backups";

    // The removal's completion alert comes before the application leaves:
    // a task still under way would keep it running in the background.
    result = run("tap-tab 2\ntap-row @REMBAKBTN\nalert @YES\nwait-for ~@DELETEDFILES 600\nwait 5\n", 600);
    ASSERT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    backups = 0;
    for (const auto& [path, state] : snapshot()) backups += path.find(".SweeporaBackup") != std::string::npos;
    EXPECT_EQ(backups, 0u);
}

TEST_F(SettingsRun, TheLanguagePickerRelocalizesEveryTab) {
    // The Tools and Clean tabs are loaded before the choice, so all three
    // change while they live.
    auto result = run("tap-tab 0\nexpect @APTSOURCES\ntap-tab 1\nexpect @ANALYZEBTN\n"
                      "tap-tab 2\ntap-row @LANGLBL\npick Testish\ntap @DONE\nwait 1\n"
                      "expect Ttest mode\nexpect Tlanguage\nexpect Testish\nexpect-not @TESTMODELBL\nscreenshot testish\n"
                      "tap-tab 0\nexpect Tpackage sources\nexpect-not @APTSOURCES\n"
                      "tap-tab 1\nexpect Tanalyze\nexpect Tclean\nexpect-not @ANALYZEBTN\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    EXPECT_EQ(NSUserDefaults(kRootDefaults).stringForKey("language"), "Testish");

    // Cancelling leaves the language as it was.
    result = run("tap-tab 2\nexpect Ttest mode\ntap-row Tlanguage\npick English\ntap @CANCEL\nwait 1\nexpect Ttest mode\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
}

TEST_F(SettingsRun, TheThemePickerAppliesADarkTheme) {
    auto result = run("tap-tab 2\nscreenshot light\ntap-row @THEME\npick \"Default (dark)\"\ntap @DONE\nwait 1\n"
                      "expect \"Default (dark)\"\nscreenshot dark\ntap-tab 1\nscreenshot clean-dark\n");
    ASSERT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    EXPECT_EQ(NSUserDefaults(kRootDefaults).stringForKey("theme"), "Default (dark)");
    auto light = UIImage::imageWithContentsOfFile(result.screens + "/light.png");
    auto dark = UIImage::imageWithContentsOfFile(result.screens + "/dark.png");
    auto clean = UIImage::imageWithContentsOfFile(result.screens + "/clean-dark.png");
    ASSERT_TRUE(light && dark && clean);
    // A row of the table, and the navigation bar beside its title.
    for (auto [x, y] : {std::pair{20, 800}, std::pair{100, 100}}) {
        SWTest::RGBA before = SWTest::pixelAt(*light, x, y);
        SWTest::RGBA after = SWTest::pixelAt(*dark, x, y);
        EXPECT_GT(before.r + before.g + before.b, 600) << x << "," << y << " " << before;
        EXPECT_LT(after.r + after.g + after.b, 200) << x << "," << y << " " << after;
    }
    SWTest::RGBA other = SWTest::pixelAt(*clean, 100, 100);
    EXPECT_LT(other.r + other.g + other.b, 200) << "the other tabs take the theme too: " << other;
    // Kept for the next start.
    result = run("tap-tab 2\nexpect \"Default (dark)\"\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
}

TEST_F(SettingsRun, TheAdsSwitchHidesTheBannerAndBringsItBack) {
    auto result = run("tap-tab 2\nwait-for \"" + kBannerText + "\" 30\n"
                      "tap-switch @ADS\nwait 1\nexpect-not \"" + kBannerText + "\"\n"
                      "tap-tab 1\nwait 1\nexpect-not \"" + kBannerText + "\"\ntap-tab 2\n"
                      "tap-switch @ADS\nwait-for \"" + kBannerText + "\" 30\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    EXPECT_TRUE(storedBool("adsEnabled"));

    result = run("tap-tab 2\nwait-for \"" + kBannerText + "\" 30\ntap-switch @ADS\nwait 1\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    EXPECT_FALSE(storedBool("adsEnabled"));
    // Off for the next start too: no banner comes.
    result = run("tap-tab 2\nwait 5\nexpect-not \"" + kBannerText + "\"\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
}

TEST_F(SettingsRun, TheMoreInformationScreenOpensItsPages) {
    // Presented, dismissed and presented again; the legal notes from the
    // bundle in the web viewer, their character references decoded and
    // their title drawn once, as the first heading of the text; the mail
    // link to support.
    auto result = run("tap-tab 2\ntap @MOREINFOLBL\nexpect @UPDATELBL\nscreenshot more\n"
                      "tap-row \"Legal notes\"\nwait-for ~\"copyright \u00A9 Fernhollow\" 10\n"
                      "expect ~\"provided \u201Cas is\u201D, without\"\nexpect-not ~\"&\"\n"
                      "expect ~\"Legal notes\\n\"\nexpect-not \"Legal notes\"\nscreenshot legal\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    result = run("tap-tab 2\ntap @MOREINFOLBL\nexpect @UPDATELBL\ntap-row Email\nwait 1\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    std::string opened = SWTest::readFile("/private/var/log/opened-urls.log");
    EXPECT_NE(opened.find("mailto:?to=support@sweepora.app&subject=Sweepora%20Support&body="), std::string::npos)
        << opened;
    EXPECT_NE(opened.find("App%20version:%20Sweepora%20"), std::string::npos) << opened;
}

TEST_F(SettingsRun, TheShortcutSwitchChangesTheHomeScreensRecord) {
    auto result = run("tap-tab 2\nexpect \"3D Touch\"\n");
    ASSERT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    EXPECT_EQ(UIApplication::sharedApplication().shortcutItems().size(), 2u) << "on until switched off";

    result = run("tap-tab 2\ntap-switch \"3D Touch\"\n");
    ASSERT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    EXPECT_TRUE(UIApplication::sharedApplication().shortcutItems().empty());
    EXPECT_FALSE(storedBool("shortcutItemsEnabled"));

    result = run("tap-tab 2\ntap-switch \"3D Touch\"\n");
    ASSERT_EQ(result.result.status, 0) << result.result.out << result.result.err;
    EXPECT_EQ(UIApplication::sharedApplication().shortcutItems().size(), 2u);
}

TEST_F(SettingsRun, TheManualUpdateCheckOfflineSaysItCannotConnect) {
    // The maker's host is this device's loopback, where nothing answers.
    SWTest::MakerHostOnLoopback hosts;
    auto result = run("tap-tab 2\ntap @MOREINFOLBL\nexpect-not @UNABLETOCONNECT\n"
                      "tap-row @UPDATELBL\nwait-for @UNABLETOCONNECT 60\nalert Ok\nexpect @UPDATELBL\n");
    EXPECT_EQ(result.result.status, 0) << result.result.out << result.result.err;
}

}  // namespace
