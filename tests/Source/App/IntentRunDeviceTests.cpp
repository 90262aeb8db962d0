// Requests from outside in the running application, headless and scripted,
// in a populated device: a "clean" from an enabled home-screen plug-in runs
// at once and the completion alert's countdown ends the application; the
// same from another application asks first and, left alone, goes ahead;
// a plug-in's clean or the clean shortcut at launch runs though the
// application goes to the background at once;
// the shortcut items are on the home screen after a launch, in the user's
// language, and the add-ons shortcut shows the add-ons screen once however
// often it comes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "App/SWIntentHandler.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/Plugins/SWPluginLoader.h"
#include "StepTestSupport.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"

using namespace StepTest;

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";
const std::string kActivatorLibrary = "/Library/MobileSubstrate/DynamicLibraries/Activator.dylib";

struct Run {
    SWTest::ProcessResult result;
};

Run runApplication(const std::vector<std::string>& environment) {
    std::vector<std::string> argv{"/usr/bin/env"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.push_back(kExecutable);
    return Run{SWTest::runProcess(argv, "", 900)};
}

// A script's end that tells whether the application ended by itself: a
// long wait, then a step that runs only if the application is still there.
const std::string kWaitForTheEnd = "wait 300\nscreenshot after-the-wait\n";

// The application ended during the wait: the step after it did not run
// (which makes the script fail with status 3), and nothing else failed.
void expectEndedDuringTheWait(const Run& run, const SWTest::TemporaryDirectory& dir) {
    EXPECT_EQ(run.result.status, 3) << run.result.err;
    EXPECT_NE(run.result.err.find("screenshot after-the-wait"), std::string::npos) << run.result.err;
    EXPECT_NE(run.result.err.find("the application has ended"), std::string::npos) << run.result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "screens/after-the-wait.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "screens/completed.png"));
}

// The populated device with the Activator plug-in installed and enabled,
// and without the two steps that offer a respring, so that the completion
// alert is the one that counts down to the application's end.
void prepareDevice() {
    for (const auto& difference : PopulatedDevice::shared().reset()) ADD_FAILURE() << "not as populated: " << difference;
    std::filesystem::create_directories("/Library/MobileSubstrate/DynamicLibraries");
    SWTest::writeFile(kActivatorLibrary, "library");
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    SWPreferences::setCleanupStep(defaults, "CACHEFILES", false);
    SWPreferences::setCleanupStep(defaults, "TEMPFILES", false);
    // Into the file as the reset left it (with the populated device's
    // exclusions): this process's defaults would not write what they hold
    // unchanged.
    const std::string path = NSUserDefaults::standardUserDefaultsPath();
    auto file = PlistValue::readFile(path);
    PlistValue::Dictionary stored = file && file->isDictionary() ? file->dictionaryValue() : PlistValue::Dictionary{};
    stored[kSWPluginsDefaultsKey] = PlistValue::Dictionary{{SWPluginIdentifierActivator, true}};
    stored["cleanupSettings"] = defaults.dictionaryForKey("cleanupSettings").value_or(PlistValue::Dictionary{});
    ASSERT_TRUE(PlistValue(stored).writeFile(path, PlistValue::Format::Binary));
}

size_t goneSince(const Snapshot& before) {
    Snapshot after = snapshot();
    size_t gone = 0;
    for (const auto& [path, state] : before) gone += after.count(path) ? 0 : 1;
    for (const auto& path : PopulatedDevice::shared().tagged(DevicePlantTag::Keep)) EXPECT_TRUE(after.count(path)) << path;
    return gone;
}

TEST(IntentRun, ACleanFromAnEnabledPluginRunsAtOnceAndTheCountdownEndsTheApplication) {
    prepareDevice();
    Snapshot before = snapshot();
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "script.txt",
                      "wait-for @OPERATIONCOMPLETED 600\n"
                      "wait-for ~@FREEDSPACE 30\n"
                      "screenshot completed\n" + kWaitForTheEnd);
    auto run = runApplication({std::string("SWEEPORA_LAUNCH_URL=sweepora://clean?plugin=") + SWPluginIdentifierActivator,
                               "SWEEPORA_UI_SCRIPT=" + (dir / "script.txt"), "SWEEPORA_SCREENSHOTS=" + (dir / "screens")});
    ASSERT_FALSE(run.result.timedOut);
    // The application ended by itself, once the alert's ten seconds had
    // run, before the script's last wait was over.
    expectEndedDuringTheWait(run, dir);
    EXPECT_GT(goneSince(before), 100u);
}

// Headless without a script the application goes to the background right
// after its launch screen, while the run's screen is still sliding in: a
// clean asked for at launch runs all the same, and the completion alert's
// countdown ends the application.
TEST(IntentRun, ACleanAskedForAtLaunchRunsThoughTheApplicationLeavesAtOnce) {
    const struct {
        const char* name;
        std::string request;
    } cases[] = {
        {"a plug-in's URL", std::string("SWEEPORA_LAUNCH_URL=sweepora://clean?plugin=") + SWPluginIdentifierActivator},
        {"the clean shortcut", std::string("SWEEPORA_LAUNCH_SHORTCUT=") + kSWShortcutItemClean},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prepareDevice();
        // The home screen offers the shortcut once a launch has installed it.
        SWTest::TemporaryDirectory dir;
        ASSERT_EQ(runApplication({"SWEEPORA_SCREENSHOTS=" + (dir / "plain")}).result.status, 0);
        Snapshot before = snapshot();
        auto run = runApplication({c.request, "SWEEPORA_SCREENSHOTS=" + (dir / "screens")});
        ASSERT_FALSE(run.result.timedOut);
        EXPECT_EQ(run.result.status, 0) << run.result.err;
        EXPECT_GT(goneSince(before), 100u);
    }
}

TEST(IntentRun, ACleanFromAnotherApplicationAsksFirstAndLeftAloneGoesAhead) {
    prepareDevice();
    Snapshot before = snapshot();
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "script.txt",
                      "wait-for ~@CONTINUE 30\n"
                      "screenshot question\n"
                      "expect-not @OPERATIONCOMPLETED\n"
                      "wait-for @OPERATIONCOMPLETED 600\n"
                      "wait-for ~@FREEDSPACE 30\n"
                      "screenshot completed\n" + kWaitForTheEnd);
    auto run = runApplication({std::string("SWEEPORA_LAUNCH_URL=sweepora://clean?plugin=") + SWPluginIdentifierActivator,
                               "SWEEPORA_LAUNCH_SOURCE_APPLICATION=com.apple.mobilesafari",
                               "SWEEPORA_UI_SCRIPT=" + (dir / "script.txt"), "SWEEPORA_SCREENSHOTS=" + (dir / "screens")});
    ASSERT_FALSE(run.result.timedOut);
    expectEndedDuringTheWait(run, dir);
    EXPECT_GT(goneSince(before), 100u);
}

TEST(IntentRun, TheAddonsShortcutShowsTheAddonsScreenOnce) {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(kSWShortcutItemsEnabledKey);
    ASSERT_TRUE(defaults.synchronize());
    ::unlink(kUIApplicationShortcutItemsRecordPath);
    // A launch with a shortcut the icon does not show is a plain launch.
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "plain.txt", "expect @CLEANBTN\nexpect-not @SELECTALL\n");
    auto plain = runApplication({"SWEEPORA_LAUNCH_SHORTCUT=shortcutCSAddons", "SWEEPORA_UI_SCRIPT=" + (dir / "plain.txt")});
    EXPECT_EQ(plain.result.status, 0) << plain.result.err;
    // That launch installed the two items.
    auto items = UIApplication::sharedApplication().shortcutItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].localizedTitle, "Clean");
    EXPECT_EQ(items[1].localizedTitle, "Add-ons");

    // Launched with the item and given it again: pushed once, so Back
    // leads to the tools menu.
    SWTest::writeFile(dir / "script.txt",
                      "expect @SELECTALL\n"
                      "shortcut shortcutCSAddons\n"
                      "expect @SELECTALL\n"
                      "screenshot addons\n"
                      "tap @BACK\n"
                      "expect @APTSOURCES\n");
    auto run = runApplication({"SWEEPORA_LAUNCH_SHORTCUT=shortcutCSAddons", "SWEEPORA_UI_SCRIPT=" + (dir / "script.txt"),
                               "SWEEPORA_SCREENSHOTS=" + (dir / "screens")});
    EXPECT_EQ(run.result.status, 0) << run.result.err;

    // With the preference off, the next launch takes them away.
    defaults.setBool(false, kSWShortcutItemsEnabledKey);
    ASSERT_TRUE(defaults.synchronize());
    auto off = runApplication({"SWEEPORA_UI_SCRIPT=" + (dir / "plain.txt")});
    EXPECT_EQ(off.result.status, 0) << off.result.err;
    EXPECT_TRUE(UIApplication::sharedApplication().shortcutItems().empty());
    defaults.removeObjectForKey(kSWShortcutItemsEnabledKey);
    ASSERT_TRUE(defaults.synchronize());
}

}  // namespace
