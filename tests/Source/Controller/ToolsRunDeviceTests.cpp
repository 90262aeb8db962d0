// The Tools tab of the touch application end to end: the executable started
// headless inside a populated device with a script. Each row of the menu
// opens its screen and comes back; the languages chosen on the selection
// screen are removed through the cleanup runner while the others stay; the
// package sources' lists are emptied on YES and kept on NO; the fonts row
// exists before iOS 7 only, and there it moves the fonts to the data
// partition.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Foundation/NSFoundationVersion.h"
#include "TestSupport.h"

namespace {

std::string executable() {
    return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0 ? "/Applications/Sweepora.app/iOS8_Sweepora"
                                                                       : "/Applications/Sweepora.app/iOS6_Sweepora";
}

// Runs the script; the output names the failing step when there is one.
SWTest::ProcessResult runScript(const std::string& script) {
    SWTest::TemporaryDirectory dir;
    std::string path = dir / "script.txt";
    SWTest::writeFile(path, script);
    auto result = SWTest::runProcess({"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + path, executable()}, "", 120);
    EXPECT_FALSE(result.timedOut);
    return result;
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The regular files directly in the folder.
size_t regularFiles(const std::string& folder) {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        count += entry.is_regular_file() && !entry.is_symlink();
    return count;
}

const char* kAptLists = "/var/lib/apt/lists";
const char* kCydiaLists = "/var/mobile/Library/Caches/com.saurik.Cydia/lists";

TEST(ToolsRun, EachRowOpensItsScreenAndComesBack) {
    // The script taps what is in sight; the small screen of the older
    // device holds the upper rows only.
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) GTEST_SKIP() << "covered on the iOS 13 device";
    std::string script = "tap-tab 0\nexpect @ADVANCEDLBL\nscreenshot tools\n";
    // The pushed screen has a back button; the row's own text stays behind.
    for (const char* key : {"LDAEMONSLBL", "MSADDONSLBL", "PREFBUNDLESLBL", "PREFLBL", "DICTIONARIESLBL", "LANGUAGES",
                            "WALLPAPERSLBL", "IMAGES"}) {
        script += std::string("tap-row @") + key + "\nexpect @BACK\nscreenshot " + key + "\ntap @BACK\nexpect @APTSOURCES\n";
    }
    // The language tools are the screen of their row.
    script += "tap-row @LANGUAGES\nexpect @VOICECONTROLLANGUAGES\n";
    auto result = runScript(script);
    EXPECT_EQ(result.status, 0) << result.out << result.err;
}

TEST(ToolsRun, ChosenLanguagesAreRemovedThroughTheRunner) {
    const std::string app = "/Applications/Planted.app";
    for (const char* language : {"fr", "de", "en"}) {
        std::filesystem::create_directories(app + "/" + language + ".lproj");
        SWTest::writeFile(app + "/" + language + ".lproj/Localizable.strings", "\"A\" = \"B\";\n");
    }
    // While nothing is chosen the removal rows do nothing: no sheet.
    auto result = runScript(
        "tap-tab 0\ntap-row @LANGUAGES\n"
        "tap-row @LANGUAGES\nexpect-not @ANALYZEBTN\ntap-row @KEYBOARDS\nexpect-not @ANALYZEBTN\n"
        "tap-row @LANGTOREMLBL\ntap-row French\ntap @BACK\n"
        "tap-row @LANGUAGES\nexpect @ANALYZEBTN\nalert @CLEANBTN\nwait-for ~@DELETEDFILES\nalert Ok\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_FALSE(exists(app + "/fr.lproj"));
    EXPECT_TRUE(exists(app + "/de.lproj/Localizable.strings"));
    EXPECT_TRUE(exists(app + "/en.lproj/Localizable.strings"));

    // The choice is kept: the next start offers the removal at once.
    std::filesystem::create_directories(app + "/fr.lproj");
    result = runScript("tap-tab 0\ntap-row @LANGUAGES\ntap-row @LANGUAGES\nalert @ANALYZEBTN\nwait-for ~@PROCESSEDFILES\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(exists(app + "/fr.lproj")) << "analysing deletes nothing";
}

TEST(ToolsRun, PackageSourcesAreClearedOnYesOnly) {
    ASSERT_GT(regularFiles(kAptLists), 0u);
    size_t before = regularFiles(kAptLists) + regularFiles(kCydiaLists);
    auto result = runScript("tap-tab 0\ntap-row @APTSOURCES\nexpect ~@APTSOURCESMSG\nalert @NO\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(regularFiles(kAptLists) + regularFiles(kCydiaLists), before);

    result = runScript("tap-tab 0\ntap-row @APTSOURCES\nalert @YES\nwait 3\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(regularFiles(kAptLists), 0u);
    EXPECT_EQ(regularFiles(kCydiaLists), 0u);
    // Unfinished downloads keep their folder.
    EXPECT_TRUE(std::filesystem::is_directory(std::string(kAptLists) + "/partial"));
}

TEST(ToolsRun, TheFontsRowExistsBeforeIOS7Only) {
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0) {
        auto result = runScript("tap-tab 0\nexpect @APTSOURCES\nexpect-not @FONTSBTN\n");
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return;
    }
    // The font cache belongs in the folder that moves.
    std::filesystem::create_directories("/System/Library/Fonts/Cache");
    auto result = runScript("tap-tab 0\nexpect @FONTSBTN\nscreenshot fonts\ntap-row @FONTSBTN\nexpect @FSYSMSG\n"
                            "alert @YES\nwait 3\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    char target[4096];
    ssize_t n = readlink("/System/Library/Fonts", target, sizeof target);
    ASSERT_GT(n, 0) << "the system path is a link now";
    EXPECT_EQ(std::string(target, static_cast<size_t>(n)), "/var/Fonts");
    EXPECT_TRUE(std::filesystem::is_directory("/var/Fonts/Cache"));
}

}  // namespace
