#pragma once
// The installed dictionaries. The list answers through one of two
// implementations, chosen on first use: the one that asks the system's
// dictionary manager (SWDMDictionaryList) where that manager is usable, else
// the one that reads the dictionary folders from the disk
// (SWDLDictionaryList).

#include <memory>

#include "Model/Items/Deletable/SWDeletableItemList.h"

class SWDictionaryList : public SWDeletableItemList {
public:
    SWDictionaryList() = default;

    // The list that answers every call, made on first use.
    SWDeletableItemList& implementor();

    std::vector<std::shared_ptr<SWDeletableItem>> allItems() override { return implementor().allItems(); }
    NSUInteger numberOfItems() override { return implementor().numberOfItems(); }
    std::shared_ptr<SWDeletableItem> itemAtIndex(NSUInteger index) override {
        return implementor().itemAtIndex(index);
    }
    bool deleteItemAtIndex(NSUInteger index) override { return implementor().deleteItemAtIndex(index); }
    void reloadItems() override { implementor().reloadItems(); }

private:
    std::unique_ptr<SWDeletableItemList> implementor_;
};
