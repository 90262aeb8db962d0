// The custom cleanup screens of the touch application end to end: the
// executable started headless inside a populated iOS 13 device with a
// script. From the Clean tab the list is opened, stored entries are
// reordered and deleted (and stay so), a folder is picked in the file tree
// browser among the application containers, which show by their
// application and icon, and applied as a new entry that lands on top;
// then a Clean run with the custom step alone removes what the entries name
// and nothing else.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSUserDefaults.h"
#include "MobileContainerManager/MCMContainer.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCustomFile.h"
#include "TestSupport.h"

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";
const std::string kContainers = "/var/mobile/Containers/Data/Application";
const std::string kPlanted = "/var/mobile/Library/Planted";

SWTest::ProcessResult runScript(const SWTest::TemporaryDirectory& dir, const std::string& name, const std::string& script) {
    std::string path = dir / (name + ".txt");
    SWTest::writeFile(path, script);
    auto result = SWTest::runProcess(
        {"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + path, "SWEEPORA_SCREENSHOTS=" + (dir / "screens"), kExecutable}, "", 300);
    EXPECT_FALSE(result.timedOut);
    return result;
}

// The entries the application stored, read from its preferences file as it
// left it.
std::vector<std::string> storedPaths() {
    std::vector<std::string> paths;
    auto file = PlistValue::readFile(NSUserDefaults::standardUserDefaultsPath());
    const PlistValue* list = file ? file->objectForKey("customFiles") : nullptr;
    if (!list || !list->isArray()) return paths;
    for (const auto& item : list->arrayValue())
        if (auto entry = SWCustomFile::fromDictionary(item)) paths.push_back(entry->path());
    return paths;
}

// The data container of the application, found by its metadata.
std::string containerOf(const std::string& identifier) {
    for (const auto& entry : std::filesystem::directory_iterator(kContainers))
        if (MCMContainer::identifierInMetadataOfContainerAtPath(entry.path()) == identifier) return entry.path();
    return {};
}

// Every item below the folder, links not followed.
std::set<std::string> tree(const std::string& folder) {
    std::set<std::string> items;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error))
        items.insert(it->path());
    return items;
}

TEST(CustomCleanupRun, EntriesAreKeptInOrderPickedInTheBrowserAndCleaned) {
    ASSERT_TRUE(SWTest::insideDevice());
    const std::string diary = containerOf("com.example.diary");
    ASSERT_FALSE(diary.empty());
    // The mobile user's folder, as one it made would be.
    std::filesystem::create_directories(kPlanted);
    ASSERT_EQ(lchown(kPlanted.c_str(), 501, 501), 0);
    for (const char* name : {"b.txt", "c.txt", "keep.txt"}) {
        SWTest::writeFile(kPlanted + "/" + name, "planted\n");
        ASSERT_EQ(lchown((kPlanted + "/" + name).c_str(), 501, 501), 0);
    }

    // Two stored entries, and the custom step alone switched on.
    {
        SWPreferences::Settings settings(NSUserDefaults::standardUserDefaults());
        for (const auto& key : settings.allCleanupSteps()) settings.setCleanupStep(key, key == "CUSTOMFILES");
        settings.setCustomFiles(std::vector<SWCustomFile>{*SWCustomFile::make(kPlanted + "/b.txt", NSFileTypeRegular),
                                                          *SWCustomFile::make(kPlanted + "/c.txt", NSFileTypeRegular)});
        ASSERT_TRUE(NSUserDefaults::standardUserDefaults().synchronize());
    }
    SWTest::TemporaryDirectory dir;
    // The Clean tab shows the step and the list's row under one text: the
    // list's is the lower one.
    const std::string open = "scroll 2000\ntap-last-row @CUSTOMFILES\nexpect @ADDITEM\n";

    // Reordered in edit mode, then one deleted by a swipe: both stay so.
    auto result = runScript(dir, "reorder",
                            open + "screenshot list\ntap @EDIT\nscreenshot editing\n"
                                   "move-row \"" + kPlanted + "/c.txt\" \"" + kPlanted + "/b.txt\"\n"
                                   "tap @DONE\nswipe-delete \"" + kPlanted + "/b.txt\"\ntap @DELETE\n"
                                   "expect-not \"" + kPlanted + "/b.txt\"\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{kPlanted + "/c.txt"}));

    // A folder picked with its add button in the browser, inside the
    // container that shows under its application's identifier.
    result = runScript(dir, "browse",
                       open + "expect \"" + kPlanted + "/c.txt\"\n"
                              "tap-row @ADDITEM\ntap @BROWSE\nwait 1\nscroll 2000\ntap-row var\nwait 1\n"
                              "tap-row mobile\nwait 1\ntap-row Containers\nwait 1\ntap-row Data\nwait 1\n"
                              "tap-row Application\nwait 1\nexpect ~com.example.diary\nscreenshot containers\n"
                              "tap-row ~com.example.diary\nwait 1\nexpect Documents\nscreenshot container\n"
                              "tap-accessory Documents\nwait 1\nexpect @FOLDER\nexpect @WHOLEFOLDER\n"
                              "tap-row @FILESANDFOLDERS\nexpect @STARTINGWITH\nscreenshot picked\ntap @APPLY\nwait 1\n"
                              "expect ~/Documents/\nscreenshot applied\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    // The browser went through "/var", a link: the picked path is resolved.
    std::string documents = std::filesystem::canonical(diary + "/Documents").string() + "/";
    EXPECT_EQ(storedPaths(), (std::vector<std::string>{documents, kPlanted + "/c.txt"}));

    // Clean with the custom step alone: the folder's contents and the file
    // entry go; the folder itself, the deleted entry's file and everything
    // else of the container stay.
    std::set<std::string> before = tree(diary), plantedBefore = tree(kPlanted);
    result = runScript(dir, "clean", "tap @CLEANBTN\nwait-for @OPERATIONCOMPLETED 120\nwait-for ~@FREEDSPACE 30\nalert Ok\n");
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    std::set<std::string> gone;
    for (const auto& path : before)
        if (!tree(diary).count(path)) gone.insert(path);
    EXPECT_EQ(gone, (std::set<std::string>{diary + "/Documents/entries.log", diary + "/Documents/data.sqlite"}));
    EXPECT_TRUE(std::filesystem::is_directory(diary + "/Documents"));
    EXPECT_FALSE(std::filesystem::exists(kPlanted + "/c.txt"));
    EXPECT_TRUE(std::filesystem::exists(kPlanted + "/b.txt")) << "its entry was deleted";
    EXPECT_TRUE(std::filesystem::exists(kPlanted + "/keep.txt"));
}

}  // namespace
