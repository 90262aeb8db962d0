#pragma once
// The preference bundles of PreferenceLoader's folder, grouped by the
// settings bundle they open: every list with the extension "plist" or
// "disabled" anywhere below the folder, keyed by its path below the folder
// without extension. An entry without a settings bundle is a group of its
// own.
//
// The walk never enters a linked folder, so a link cannot lead it in a
// circle or out of the folder. "Name.plist" and "Name.disabled" side by side
// are one bundle. The walk and the groups go in name order, so the members
// and each group's identifier come out the same on every device.

#include "Model/Items/Togglable/SWPreferenceBundleGroup.h"
#include "Model/Items/Togglable/SWTogglableItemList.h"

class SWPreferenceBundleList : public SWTogglableItemList {
public:
    SWPreferenceBundleList();

protected:
    SWTogglableItemDictionary initializeItems() override;
};
