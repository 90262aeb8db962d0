#pragma once
// The base of every group and list of togglable items: a composite whose
// members are togglable items themselves (lists included), keyed by their
// identifiers and kept in the order they were stored, so that its states
// and the application of its changes never depend on hashing.
//
// A subclass names the list's identifier and builds its members, either in
// initializeItems (called once, on the first access) or directly in its
// constructor with setProtectedItems. The members are fixed from then on.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Model/Items/SWGuardedText.h"
#include "Model/Items/SWOrderedDictionary.h"
#include "Model/Items/Togglable/SWTogglableItem.h"

using SWTogglableItemDictionary = SWOrderedDictionary<std::shared_ptr<SWTogglableItem>>;

class SWTogglableItemList : public SWTogglableItem {
public:
    SWTogglableItemList(const SWTogglableItemList&) = delete;
    SWTogglableItemList& operator=(const SWTogglableItemList&) = delete;

    // The members, built on the first access.
    const SWTogglableItemDictionary& protectedItems();
    SWTogglableItemDictionary items() { return protectedItems(); }
    // The member stored under the key, or nullptr.
    virtual std::shared_ptr<SWTogglableItem> itemWithIdentifier(const std::string& identifier);
    // The members by title without regard to case, equal titles by
    // identifier; worked out on the first call and kept.
    const std::vector<std::shared_ptr<SWTogglableItem>>& itemsSortedByTitle();

    // How the members' states sum up: false (here) when every member must
    // be enabled, true when one enabled member is enough.
    virtual bool prefersEnabledState() const { return false; }

    // SWItem
    const std::string& identifier() const override { return identifier_; }
    std::optional<std::string> title() const override { return title_.get(); }
    void setTitle(std::optional<std::string> title) override { title_.set(std::move(title)); }

    // SWTogglableItem: the states sum up the members' states; setting the
    // wanted state sets it on every member; applying and discarding go to
    // every member, in order, none skipped when another fails, and answer
    // true when any member did.
    bool currentEnabledState() const override;
    bool enabledState() const override;
    void setEnabledState(bool enabledState) override;
    bool applyChanges() override;
    bool discardChanges() override;

protected:
    explicit SWTogglableItemList(std::string identifier);

    // Builds the members; this class has none. Runs under the list's lock:
    // it must not ask the list for its members.
    virtual SWTogglableItemDictionary initializeItems() { return {}; }
    // For subclasses that build their members in their constructor.
    void setProtectedItems(SWTogglableItemDictionary items);

private:
    template <class State>
    bool summed(State state) const;

    const std::string identifier_;
    std::mutex itemsMutex_;  // guards the members and their order
    std::optional<SWTogglableItemDictionary> items_;
    std::optional<std::vector<std::shared_ptr<SWTogglableItem>>> itemsSortedByTitle_;
    SWGuardedText title_;
};
