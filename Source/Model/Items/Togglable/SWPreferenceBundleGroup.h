#pragma once
// The preference bundles that open one settings bundle, shown as one switch:
// the group is enabled only while all of them are, and switching it
// switches them all. Different systems may need different entries for the
// same settings bundle; the group's icon is that of the one meant for the
// running system.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Model/Items/Togglable/SWPreferenceBundle.h"
#include "Model/Items/Togglable/SWTogglableItemList.h"

class SWPreferenceBundleGroup : public SWTogglableItemList {
public:
    // The group of the bundles (in their order), or nullptr for none. Its
    // title is the first title among them.
    static std::shared_ptr<SWPreferenceBundleGroup> initWithIdentifier(
        const std::string& identifier, const std::vector<std::shared_ptr<SWPreferenceBundle>>& bundles);

    // The last member meant for the running system, or nullptr.
    std::shared_ptr<SWPreferenceBundle> bundleForCurrentiOSVersion();
    // The icon of that member.
    std::optional<NSURL> iconURL() const override;
    // The package of the first member.
    std::shared_ptr<SWPackage> package();

private:
    SWPreferenceBundleGroup(const std::string& identifier, const std::vector<std::shared_ptr<SWPreferenceBundle>>& bundles);
};
