#pragma once
// The dictionaries the system's dictionary manager knows: each downloaded
// dictionary asset's bundle, named by the asset's "DictionaryPackageName"
// inside its local folder. Deleting one asks its asset to purge itself.

#include <map>
#include <memory>
#include <string>

#include "Model/Items/Deletable/SWDLDictionaryList.h"

class MAAsset;

class SWDMDictionaryList : public SWDLDictionaryList {
public:
    // Whether the dictionary manager is usable (from iOS 8, with the private
    // classes and calls it needs); decided once per process.
    static bool isSupported();
    // Lets tests decide again.
    static void resetSupportedForTesting();

    bool deleteItemAtIndex(NSUInteger index) override;
    void reloadItems() override;

private:
    std::map<std::string, std::shared_ptr<MAAsset>> assetsByPath_;
};
