#pragma once
// A list the user deletes from one item at a time (the dictionaries, the
// wallpapers, the preference files). Lists fill themselves from the disk on
// their first use and again on reloadItems. Main thread only.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Model/Items/Deletable/SWDeletableItem.h"

class SWDeletableItemList {
public:
    virtual ~SWDeletableItemList() = default;

    // The items in list order.
    virtual std::vector<std::shared_ptr<SWDeletableItem>> allItems() = 0;
    virtual NSUInteger numberOfItems() = 0;
    // nullptr for an index at or beyond the count.
    virtual std::shared_ptr<SWDeletableItem> itemAtIndex(NSUInteger index) = 0;
    // Removes the item's files and, once they are gone, the item; the items
    // after it move up by one. An item whose files could not all be removed
    // stays in the list (with what is left of it), and the answer is NO; an
    // index beyond the list does nothing and answers NO.
    virtual bool deleteItemAtIndex(NSUInteger index) = 0;
    // Rebuilds the list from the disk.
    virtual void reloadItems() = 0;
};

// What lists that keep their items in a vector share.
namespace SWDeletableItems {

template <class Item>
std::vector<std::shared_ptr<SWDeletableItem>> all(const std::vector<std::shared_ptr<Item>>& items) {
    return {items.begin(), items.end()};
}

template <class Item>
std::shared_ptr<SWDeletableItem> at(const std::vector<std::shared_ptr<Item>>& items, NSUInteger index) {
    return index < items.size() ? items[index] : nullptr;
}

// Whether a's title sorts before b's, without regard to case.
bool titleOrdersBefore(const SWDeletableItem& a, const SWDeletableItem& b);

// Inserts the item after those whose titles sort before or equal to its
// own (case-insensitive); nothing for nullptr.
template <class Item>
void insertByTitle(std::vector<std::shared_ptr<Item>>& items, std::shared_ptr<Item> item) {
    if (!item) return;
    auto position = std::upper_bound(items.begin(), items.end(), item,
                                     [](const std::shared_ptr<Item>& value, const std::shared_ptr<Item>& element) {
                                         return titleOrdersBefore(*value, *element);
                                     });
    items.insert(position, std::move(item));
}

// Removes the item's files and, when they are all gone, the item; answers
// whether it went. Nothing for an index beyond the list.
template <class Item>
bool removeAt(std::vector<std::shared_ptr<Item>>& items, NSUInteger index) {
    if (index >= items.size()) return false;
    if (!items[index]->removeFiles()) return false;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

}  // namespace SWDeletableItems
