/*
 * Holds a list's members behind one mutex, built lazily by initializeItems or handed in by
 * setProtectedItems. Every state and change of the list is derived from them in stored order. The
 * title-sorted view is worked out once and cached under the same lock.
 */
#include "Model/Items/Togglable/SWTogglableItemList.h"

#include <algorithm>

#include "Foundation/NSStringCompare.h"

SWTogglableItemList::SWTogglableItemList(std::string identifier) : identifier_(std::move(identifier)) {}

const SWTogglableItemDictionary& SWTogglableItemList::protectedItems() {
    std::lock_guard lock(itemsMutex_);
    // This runs only when no members were set; after setProtectedItems it never runs.
    if (!items_) items_ = initializeItems();
    return *items_;
}

void SWTogglableItemList::setProtectedItems(SWTogglableItemDictionary items) {
    std::lock_guard lock(itemsMutex_);
    items_ = std::move(items);
}

std::shared_ptr<SWTogglableItem> SWTogglableItemList::itemWithIdentifier(const std::string& identifier) {
    const auto* item = protectedItems().objectForKey(identifier);
    return item ? *item : nullptr;
}

const std::vector<std::shared_ptr<SWTogglableItem>>& SWTogglableItemList::itemsSortedByTitle() {
    // The members are asked for before locking because protectedItems takes the same mutex, and a
    // std::mutex locked twice by one thread deadlocks.
    const SWTogglableItemDictionary& items = protectedItems();
    std::lock_guard lock(itemsMutex_);
    if (itemsSortedByTitle_) return *itemsSortedByTitle_;
    struct Keyed {
        std::string title;
        std::shared_ptr<SWTogglableItem> item;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.count());
    // A member without a title sorts as the empty title.
    for (const auto& [key, item] : items) keyed.push_back({item->title().value_or(""), item});
    // The sort is stable, so members whose titles and identifiers match without regard to case
    // keep their stored order. "beta" and "Alpha" come out as "Alpha", "beta".
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        int order = NSStringCompare::compare(a.title, b.title, NSStringCompare::CaseInsensitive);
        if (order == 0)
            order = NSStringCompare::compare(a.item->identifier(), b.item->identifier(), NSStringCompare::CaseInsensitive);
        return order < 0;
    });
    auto& sorted = itemsSortedByTitle_.emplace();
    sorted.reserve(keyed.size());
    for (auto& entry : keyed) sorted.push_back(std::move(entry.item));
    return sorted;
}

// Every member enabled, or (when the list prefers the enabled state) any
// one; the walk stops as soon as the answer is known.
template <class State>
bool SWTogglableItemList::summed(State state) const {
    const bool any = prefersEnabledState();
    // The members are built on first access even by a question; lists are
    // never made const, so this changes no const object.
    for (const auto& [key, item] : const_cast<SWTogglableItemList*>(this)->protectedItems())
        if (state(*item) == any) return any;
    // This is reached only when no member decided. With all needed, every member was enabled; with
    // one enough, none was. An empty list answers true or false respectively. For example, states
    // (true, false) with prefersEnabledState false stop at the second member and answer false.
    return !any;
}

bool SWTogglableItemList::currentEnabledState() const {
    return summed([](const SWTogglableItem& item) { return item.currentEnabledState(); });
}

bool SWTogglableItemList::enabledState() const {
    return summed([](const SWTogglableItem& item) { return item.enabledState(); });
}

void SWTogglableItemList::setEnabledState(bool enabledState) {
    for (const auto& [key, item] : protectedItems()) item->setEnabledState(enabledState);
}

bool SWTogglableItemList::applyChanges() {
    bool changed = false;
    // The call comes first so that, once changed is true, the || never skips a member.
    for (const auto& [key, item] : protectedItems()) changed = item->applyChanges() || changed;
    return changed;
}

bool SWTogglableItemList::discardChanges() {
    bool changed = false;
    for (const auto& [key, item] : protectedItems()) changed = item->discardChanges() || changed;
    return changed;
}
