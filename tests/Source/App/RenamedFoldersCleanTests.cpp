// "-clean" after the mobile user renamed, in place, folders that it may
// rename but not empty: a folder of root's in its home (the application
// containers) renamed to the name of the software-update folder that a step
// empties, and, on iOS 7, an application's bundle of root's renamed to its
// container's "tmp". Every item of root's in them stays as it was, the run
// counts none of them, and the log names the folder it left. From iOS 8,
// root's metadata files of the excluded application's containers exchanged
// with another application's: nothing of the excluded application goes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Foundation/NSFoundationVersion.h"
#include "ItemState.h"
#include "MobileContainerManager/MCMContainer.h"
#include "Services/SWConfig.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kHome = "/private/var/mobile";

std::string executable() {
    return std::string("/Applications/Sweepora.app/") +
           (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0 ? "iOS8_Sweepora" : "iOS6_Sweepora");
}

// Every item of root's below the folder, with its contents and owner.
std::map<std::string, SWTest::ItemState> rootsItemsBelow(const std::string& folder) {
    std::map<std::string, SWTest::ItemState> items;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        auto state = SWTest::itemStateAt(it->path().string(), SWTest::ItemDetail::HashAndOwners);
        if (state && state->uid == 0) items.emplace(it->path().string(), *state);
    }
    return items;
}

void rename(const std::string& from, const std::string& to) {
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from << " -> " << to;
}

// Every item of before is in after as it was; the first few that are not
// are named (with the prefix their paths are relative to).
void expectUnchanged(const std::map<std::string, SWTest::ItemState>& before,
                     const std::map<std::string, SWTest::ItemState>& after, const char* what, const std::string& prefix) {
    size_t lost = 0;
    for (const auto& [path, state] : before) {
        auto it = after.find(path);
        if (it == after.end() || !(it->second == state)) {
            if (++lost <= 5) ADD_FAILURE() << what << " changed or gone: " << prefix << path;
        }
    }
    EXPECT_EQ(lost, 0u) << "of " << before.size();
}

// Runs "-clean -printresults" and checks that every item of root's below
// the folder is as before and that the log names what was left as the step
// named it.
void expectCleanLeavesRootsItems(const std::string& folder, const std::string& named) {
    const auto before = rootsItemsBelow(folder);
    ASSERT_GT(before.size(), 3u);
    auto result = SWTest::runProcess({executable(), "-clean", "-printresults"}, "", 300);
    ASSERT_EQ(result.status, 0) << result.err;
    expectUnchanged(before, rootsItemsBelow(folder), "root's item", "");
    const std::string log = SWTest::readFile(SWConfig::logFilePath());
    EXPECT_NE(log.find("Skipping " + named), std::string::npos) << named << "\n" << log.substr(0, 3000);
}

// Every item below the container, with its contents and owner, by its path
// inside; the metadata, which the test exchanges, left out.
std::map<std::string, SWTest::ItemState> itemsBelow(const std::string& folder) {
    std::map<std::string, SWTest::ItemState> items;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->path().filename() == kMCMMetadataFileName) continue;
        auto state = SWTest::itemStateAt(it->path().string(), SWTest::ItemDetail::HashAndOwners);
        if (state) items.emplace(it->path().string().substr(folder.size()), *state);
    }
    return items;
}

void exchangeNames(const std::string& a, const std::string& b) {
    rename(a, a + ".aside");
    rename(b, a);
    rename(a + ".aside", b);
}

// First of the file: it puts the device back as it was, the others do not.
// The mobile user exchanges root's metadata of the excluded application's
// data or group container with another application's (three renames), and
// may exchange the folders' names too, so that each folder's name agrees
// with the UUID in the metadata it now holds. The excluded application
// loses nothing; the other's container is left too, and the log says so.
TEST(RenamedFoldersClean, MetadataExchangedWithAnExcludedApplicationsContainerLeavesItWhole) {
    ASSERT_TRUE(SWTest::insideDevice());
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_8_0) GTEST_SKIP() << "no container metadata";
    const struct {
        const char* name;
        MCMContainerClass containerClass;
        const char* excluded;
        const char* other;
        bool renameFolders;
    } cases[] = {
        {"data", MCMContainerClass::AppData, "com.example.diary", "com.google.chrome.ios", false},
        {"data, folders exchanged", MCMContainerClass::AppData, "com.example.diary", "com.google.chrome.ios", true},
        {"group", MCMContainerClass::SharedData, "group.com.example.diary", "group.com.google.chrome", false},
        {"group, folders exchanged", MCMContainerClass::SharedData, "group.com.example.diary", "group.com.google.chrome",
         true},
    };
    const std::string metadata = std::string("/") + kMCMMetadataFileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto excluded = MCMContainer::containerWithIdentifier(c.containerClass, c.excluded);
        auto other = MCMContainer::containerWithIdentifier(c.containerClass, c.other);
        ASSERT_TRUE(excluded && other);
        std::string kept = excluded->url(), cleaned = other->url();
        const auto before = itemsBelow(kept);
        ASSERT_GE(before.size(), 3u);
        exchangeNames(kept + metadata, cleaned + metadata);
        if (c.renameFolders) {
            exchangeNames(kept, cleaned);
            std::swap(kept, cleaned);
        }
        auto result = SWTest::runProcess({executable(), "-clean", "-printresults"}, "", 300);
        EXPECT_EQ(result.status, 0) << result.err;
        expectUnchanged(before, itemsBelow(kept), "the excluded application's item", kept);
        const std::string log = SWTest::readFile(SWConfig::logFilePath());
        EXPECT_NE(log.find("Skipping the container \"" + cleaned + "\" of " + c.other), std::string::npos)
            << log.substr(0, 3000);
        // Put back as it was.
        if (c.renameFolders) {
            exchangeNames(kept, cleaned);
            std::swap(kept, cleaned);
        }
        exchangeNames(kept + metadata, cleaned + metadata);
    }
}

// iOS 7: in an application's folder, the mobile user's own, its bundle of
// root's becomes "tmp", which the applications step empties, and a copy of
// the user's own stands in its place so that the application stays listed.
TEST(RenamedFoldersClean, ABundleRenamedToItsContainersTmpStaysWhole) {
    ASSERT_TRUE(SWTest::insideDevice());
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0) GTEST_SKIP() << "bundles have folders of their own";
    std::string folder, bundle;
    for (const auto& app : fs::directory_iterator(kHome + "/Applications")) {
        for (const auto& entry : fs::directory_iterator(app.path()))
            if (entry.path().extension() == ".app") bundle = entry.path().string();
        struct stat st;
        if (!bundle.empty() && lstat(bundle.c_str(), &st) == 0 && st.st_uid == 0) {
            folder = app.path().string();
            break;
        }
        bundle.clear();
    }
    ASSERT_FALSE(folder.empty()) << "no application with a bundle of root's";
    rename(folder + "/tmp", folder + "/tmp.aside");
    rename(bundle, folder + "/tmp");
    fs::copy(folder + "/tmp", bundle, fs::copy_options::recursive);
    ASSERT_EQ(lchown(bundle.c_str(), 501, 501), 0);
    for (const auto& entry : fs::recursive_directory_iterator(bundle))
        ASSERT_EQ(lchown(entry.path().c_str(), 501, 501), 0);
    expectCleanLeavesRootsItems(folder + "/tmp", "./tmp");
}

// The folder of the application containers (root's "Applications" below
// iOS 8, the user's "Containers" holding root's bundles from iOS 8) renamed
// to the software-update folder, which a step empties.
TEST(RenamedFoldersClean, TheContainersRenamedToTheUpdateFolderStayWhole) {
    ASSERT_TRUE(SWTest::insideDevice());
    const std::string update = kHome + "/MobileSoftwareUpdate";
    if (fs::exists(update)) rename(update, update + ".aside");
    const bool containers = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0;
    rename(kHome + (containers ? "/Containers" : "/Applications"), update);
    expectCleanLeavesRootsItems(update, "/var/mobile/MobileSoftwareUpdate");
}

}  // namespace
