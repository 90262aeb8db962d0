#pragma once
// An item that can be switched off and on again: launch daemons, add-ons,
// preference bundles and the groups and lists made of them.
//
// An item has two states: the one on disk now (currentEnabledState, read
// afresh every time) and the one wanted (enabledState), which screens and
// the system restore change freely. Nothing on disk changes until
// applyChanges; discardChanges sets the wanted state back to the disk's.

#include "Model/Items/SWItem.h"

class SWTogglableItem : public SWItem {
public:
    virtual bool currentEnabledState() const = 0;
    virtual bool enabledState() const = 0;
    // Only records the wish.
    virtual void setEnabledState(bool enabledState) = 0;
    // Makes the disk match the wanted state; true when something on disk
    // changed.
    virtual bool applyChanges() = 0;
    // Makes the wanted state match the disk; true when they differed.
    virtual bool discardChanges() = 0;
};
