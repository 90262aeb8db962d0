#pragma once
// Launch daemons that are switched together under one title and
// description ("Logging and crash reports"): the group shows as enabled only
// while every daemon in it is.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Items/SWGuardedText.h"
#include "Model/Items/Togglable/SWTogglableItemList.h"

class SWDaemonGroup : public SWTogglableItemList {
public:
    // One member per daemon of the identifiers that is on the device, keyed
    // by its identifier, in the order given; nullptr when none is.
    static std::shared_ptr<SWDaemonGroup> initWithIdentifier(const std::string& identifier,
                                                             const std::vector<std::string>& daemonIdentifiers);

    std::optional<std::string> itemDescription() const override { return itemDescription_.get(); }
    void setItemDescription(std::optional<std::string> itemDescription) override {
        itemDescription_.set(std::move(itemDescription));
    }

private:
    SWDaemonGroup(const std::string& identifier, SWTogglableItemDictionary daemons);

    SWGuardedText itemDescription_;
};
