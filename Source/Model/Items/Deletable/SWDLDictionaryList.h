#pragma once
// The dictionaries found on the disk: bundles anywhere below the downloaded
// dictionary assets ("/var/mobile/Library/Assets", folders beginning with
// "com_apple_MobileAsset_DictionaryServices_dictionary") and directly in
// "/Library/Dictionaries" and "/var/mobile/Library/Dictionaries", kept
// sorted by title (case-insensitive).
//
// The mobile user owns most of these folders: they are walked without
// following a link, and every removal goes through the cleaning core's safe
// primitives. A downloaded dictionary is removed with its whole asset folder
// (the folder two levels above the bundle, "NAME.asset"), and only when that
// folder lies inside an asset type's folder below the assets folder.

#include <memory>
#include <string>
#include <vector>

#include "Model/Items/Deletable/SWDictionary.h"
#include "Model/Items/Deletable/SWDictionaryList.h"

inline constexpr const char* kSWDictionaryAssetsFolder = "/var/mobile/Library/Assets";
inline constexpr const char* kSWDictionaryAssetPrefix = "com_apple_MobileAsset_DictionaryServices_dictionary";
inline constexpr const char* kSWSystemDictionariesFolder = "/Library/Dictionaries";
inline constexpr const char* kSWUserDictionariesFolder = "/var/mobile/Library/Dictionaries";

class SWDLDictionaryList : public SWDictionaryList {
public:
    SWDLDictionaryList() = default;

    std::vector<std::shared_ptr<SWDeletableItem>> allItems() override;
    NSUInteger numberOfItems() override;
    std::shared_ptr<SWDeletableItem> itemAtIndex(NSUInteger index) override;
    bool deleteItemAtIndex(NSUInteger index) override;
    void reloadItems() override;

    // Filled by reloadItems on first access.
    const std::vector<std::shared_ptr<SWDictionary>>& protectedDictionaries();
    void setProtectedDictionaries(std::vector<std::shared_ptr<SWDictionary>> dictionaries);
    // Inserts after the dictionaries whose titles sort before or equal to
    // its own (case-insensitive).
    void addDictionary(std::shared_ptr<SWDictionary> dictionary);

    // The folder a downloaded dictionary is removed with: the "….asset"
    // folder two levels above the bundle when the bundle lies below the
    // assets folder (compared by whole components) and that folder is inside
    // one of its subfolders; else the bundle itself.
    static std::string removalPathForDictionaryAtPath(const std::string& path);

protected:
    // Removes the dictionary from the list (not from the disk).
    void removeDictionaryAtIndex(NSUInteger index);
    bool loaded_ = false;

private:
    std::vector<std::shared_ptr<SWDictionary>> dictionaries_;
};
