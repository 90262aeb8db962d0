// "-clean" after the mobile user renamed, in place, folders that it may
// rename but not empty: a folder of root's in its home (the application
// containers) renamed to the name of the software-update folder that a step
// empties, and, on iOS 7, an application's bundle of root's renamed to its
// container's "tmp". Every item of root's in them stays as it was, the run
// counts none of them, and the log names the folder it left.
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

// Runs "-clean -printresults" and checks that every item of root's below
// the folder is as before and that the log names what was left as the step
// named it.
void expectCleanLeavesRootsItems(const std::string& folder, const std::string& named) {
    const auto before = rootsItemsBelow(folder);
    ASSERT_GT(before.size(), 3u);
    auto result = SWTest::runProcess({executable(), "-clean", "-printresults"}, "", 300);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto after = rootsItemsBelow(folder);
    size_t lost = 0;
    for (const auto& [path, state] : before) {
        auto it = after.find(path);
        if (it == after.end() || !(it->second == state)) {
            if (++lost <= 5) ADD_FAILURE() << "root's item changed or gone: " << path;
        }
    }
    EXPECT_EQ(lost, 0u) << "of " << before.size();
    const std::string log = SWTest::readFile(SWConfig::logFilePath());
    EXPECT_NE(log.find("Skipping " + named), std::string::npos) << named << "\n" << log.substr(0, 3000);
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
