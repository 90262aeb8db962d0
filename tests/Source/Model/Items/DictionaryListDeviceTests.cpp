// Installed dictionaries inside a populated device (iOS 13): through the
// dictionary manager and from the disk, what is listed, what a deletion
// removes, and the mobile user's links and names that must lead nowhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "DeviceDeletables.h"
#include "DeviceImage.h"
#include "DictionaryServices/UIDictionaryManager.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Deletable/SWDMDictionaryList.h"
#include "Model/Items/Deletable/SWDictionaryList.h"

namespace {

const DeviceImage kDevice("/");
const std::string kType = std::string(DeviceDeletables::kDictionaryAssetType);
const std::string kVarType =
    "/var/mobile/Library/Assets/com_apple_MobileAsset_DictionaryServices_dictionary2";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> titles(SWDeletableItemList& list) {
    std::vector<std::string> result;
    for (const auto& item : list.allItems()) result.push_back(item->title().value_or("?"));
    return result;
}

NSUInteger indexOfTitle(SWDeletableItemList& list, const std::string& title) {
    auto all = list.allItems();
    for (NSUInteger i = 0; i < all.size(); ++i)
        if (all[i]->title() == title) return i;
    return NSNotFound;
}

// Chooses the implementation as a system with or without the manager's
// calls would.
class DictionaryList : public ::testing::Test {
protected:
    void useManager(bool usable) {
        SWSetDictionaryManagerNameAvailableForTesting("_UIDefinitionDictionary.rawAsset", usable);
        SWDMDictionaryList::resetSupportedForTesting();
    }
    void TearDown() override { useManager(true); }
};

TEST_F(DictionaryList, TheManagerListsDownloadedDictionariesWithValidBundles) {
    useManager(true);
    SWDictionaryList list;
    ASSERT_NE(dynamic_cast<SWDMDictionaryList*>(&list.implementor()), nullptr);
    EXPECT_EQ(titles(list),
              (std::vector<std::string>{"New Oxford American Dictionary", "Oxford Dictionary of English"}));
    auto item = list.itemAtIndex(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->paths().front(), kVarType + "/2b7c4e0d9a31f5e6.asset/AssetData/New Oxford American Dictionary.dictionary");
    EXPECT_EQ(list.itemAtIndex(2), nullptr);
}

TEST_F(DictionaryList, TheDiskListsEveryFolderSortedAndSkipsInvalidBundles) {
    useManager(false);
    SWDictionaryList list;
    ASSERT_EQ(dynamic_cast<SWDMDictionaryList*>(&list.implementor()), nullptr);
    // Not "Unfinished" or "Draft" (no Info.plist), nor "Folded" (a folder in
    // its place).
    EXPECT_EQ(titles(list), (std::vector<std::string>{"New Oxford American Dictionary",
                                                      "Oxford Dictionary of English", "Slang", "Wordbook"}));
}

TEST_F(DictionaryList, BelowIOS8TheDiskIsRead) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_1);
    SWDMDictionaryList::resetSupportedForTesting();
    EXPECT_FALSE(SWDMDictionaryList::isSupported());
    SWSetFoundationVersionNumberForTesting(-1);
    SWDMDictionaryList::resetSupportedForTesting();
    EXPECT_TRUE(SWDMDictionaryList::isSupported());
}

TEST_F(DictionaryList, DeletingRemovesTheAssetFolderOrTheBundle) {
    for (bool manager : {true, false}) {
        SCOPED_TRACE(manager ? "manager" : "disk");
        std::string asset = DeviceDeletables::addDictionaryAsset(kDevice, kType, "feed01", "Thesaurus.dictionary");
        std::string bundle = DeviceDeletables::addDictionaryBundle(kDevice, "/Library/Dictionaries", "Atlas.dictionary");
        useManager(manager);
        SWDictionaryList list;
        size_t before = list.numberOfItems();
        NSUInteger index = indexOfTitle(list, "Thesaurus");
        ASSERT_NE(index, NSNotFound);
        list.deleteItemAtIndex(index);
        EXPECT_FALSE(exists(asset));
        EXPECT_TRUE(exists(kType));
        EXPECT_EQ(list.numberOfItems(), before - 1);
        EXPECT_EQ(indexOfTitle(list, "Thesaurus"), NSNotFound);
        if (!manager) {
            list.deleteItemAtIndex(indexOfTitle(list, "Atlas"));
            EXPECT_FALSE(exists(bundle));
            EXPECT_TRUE(exists("/Library/Dictionaries/Wordbook.dictionary/Contents/Info.plist"));
        }
        NSFileManager::removeItemAtPath(bundle);
        list.reloadItems();
        EXPECT_EQ(indexOfTitle(list, "Thesaurus"), NSNotFound);
        EXPECT_EQ(indexOfTitle(list, "New Oxford American Dictionary"), 0u);
    }
}

TEST_F(DictionaryList, TheMobileUsersLinksAndNamesLeadNowhere) {
    const std::string user = "/private/var/mobile/Library/Dictionaries";
    // A link of the user's to a system bundle, and a type folder that is a
    // link of the user's to the system's dictionaries.
    ASSERT_TRUE(kDevice.makeLink(user + "/Borrowed.dictionary", "/Library/Dictionaries/Wordbook.dictionary"));
    ASSERT_EQ(lchown((user + "/Borrowed.dictionary").c_str(), 501, 501), 0);
    const std::string linkedType =
        "/private/var/mobile/Library/Assets/com_apple_MobileAsset_DictionaryServices_dictionary9";
    ASSERT_TRUE(kDevice.makeLink(linkedType, "/Library/Dictionaries"));
    ASSERT_EQ(lchown(linkedType.c_str(), 501, 501), 0);
    // An asset whose package name climbs out of its folder.
    std::string climbing =
        DeviceDeletables::addDictionaryAsset(kDevice, kType, "feed02", "../../../../../../../Library/Dictionaries/Wordbook.dictionary");
    for (bool manager : {true, false}) {
        SCOPED_TRACE(manager ? "manager" : "disk");
        useManager(manager);
        SWDictionaryList list;
        std::vector<std::string> listed = titles(list);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "Borrowed"), 0);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "Wordbook"), manager ? 0 : 1);
    }

    // Listed, then the user swaps its dictionaries folder for a link to the
    // system's: the deletion removes nothing of the system's.
    useManager(false);
    SWDictionaryList list;
    NSUInteger slang = indexOfTitle(list, "Slang");
    ASSERT_NE(slang, NSNotFound);
    ASSERT_EQ(rename(user.c_str(), (user + ".moved").c_str()), 0);
    ASSERT_TRUE(kDevice.makeLink(user, "/Library/Dictionaries"));
    ASSERT_EQ(lchown(user.c_str(), 501, 501), 0);
    ASSERT_TRUE(DeviceDeletables::addDictionaryBundle(kDevice, "/Library/Dictionaries", "Slang.dictionary") != "");
    // Nothing was removed, so the item stays listed and the deletion says so.
    EXPECT_FALSE(list.deleteItemAtIndex(slang));
    EXPECT_TRUE(exists("/Library/Dictionaries/Slang.dictionary/Contents/Info.plist"));
    EXPECT_EQ(indexOfTitle(list, "Slang"), slang);

    unlink(user.c_str());
    ASSERT_EQ(rename((user + ".moved").c_str(), user.c_str()), 0);
    NSFileManager::removeItemAtPath("/Library/Dictionaries/Slang.dictionary");
    unlink(linkedType.c_str());
    NSFileManager::removeItemAtPath(climbing);
    EXPECT_TRUE(exists("/Library/Dictionaries/Wordbook.dictionary/Contents/Info.plist"));
}

}  // namespace
