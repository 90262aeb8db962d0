/*
 * Builds a group from a non-empty run of preference bundles and stores them as the list's members
 * right in the constructor, so the base list never calls initializeItems for it. The lookups below
 * walk those stored members and cast each back to SWPreferenceBundle, which holds because nothing
 * else is ever stored.
 */
#include "Model/Items/Togglable/SWPreferenceBundleGroup.h"

std::shared_ptr<SWPreferenceBundleGroup> SWPreferenceBundleGroup::initWithIdentifier(
    const std::string& identifier, const std::vector<std::shared_ptr<SWPreferenceBundle>>& bundles) {
    if (bundles.empty()) return nullptr;
    // Plain new is used because make_shared cannot reach the private constructor.
    return std::shared_ptr<SWPreferenceBundleGroup>(new SWPreferenceBundleGroup(identifier, bundles));
}

SWPreferenceBundleGroup::SWPreferenceBundleGroup(const std::string& identifier,
                                                 const std::vector<std::shared_ptr<SWPreferenceBundle>>& bundles)
    : SWTogglableItemList(identifier) {
    SWTogglableItemDictionary items;
    std::optional<std::string> title;
    for (const auto& bundle : bundles) {
        // Takes the first title that is present: titles (none, "A", "B") give "A".
        if (!title) title = bundle->title();
        items.setObject(bundle, bundle->identifier());
    }
    setProtectedItems(std::move(items));
    setTitle(std::move(title));
}

std::shared_ptr<SWPreferenceBundle> SWPreferenceBundleGroup::bundleForCurrentiOSVersion() {
    std::shared_ptr<SWPreferenceBundle> current;
    for (const auto& [key, item] : protectedItems()) {
        auto bundle = std::static_pointer_cast<SWPreferenceBundle>(item);
        // There is no break, so with two matching members the later one wins.
        if (bundle->isForCurrentiOSVersion()) current = bundle;
    }
    return current;
}

std::optional<NSURL> SWPreferenceBundleGroup::iconURL() const {
    // Members are fixed once the group is made; asking for them changes
    // nothing a caller could see.
    auto bundle = const_cast<SWPreferenceBundleGroup*>(this)->bundleForCurrentiOSVersion();
    return bundle ? bundle->iconURL() : std::nullopt;
}

std::shared_ptr<SWPackage> SWPreferenceBundleGroup::package() {
    const auto& items = protectedItems();
    if (items.empty()) return nullptr;
    return std::static_pointer_cast<SWPreferenceBundle>(items.begin()->second)->package();
}
