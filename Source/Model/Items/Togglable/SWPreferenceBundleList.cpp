/*
 * Walks PreferenceLoader's folder when the list's members are first needed, turning each entry
 * list into a SWPreferenceBundle and collecting the bundles by grouping key. Each key then becomes
 * one SWPreferenceBundleGroup member, stored under its first bundle's identifier.
 */
#include "Model/Items/Togglable/SWPreferenceBundleList.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Foundation/NSFileManager.h"

using namespace NSStringPathAdditions;

SWPreferenceBundleList::SWPreferenceBundleList() : SWTogglableItemList("") {}

SWTogglableItemDictionary SWPreferenceBundleList::initializeItems() {
    SWTogglableItemDictionary items;
    const std::string folder = kSWPreferenceLoaderFolder;
    // Links are listed, never followed.
    auto paths = NSFileManager::subpathsOfDirectoryAtPath(folder);
    if (!paths) return items;
    // Byte order puts "Name.disabled" before "Name.plist", so of two twins the ".disabled" path is
    // the one handed on.
    std::sort(paths->begin(), paths->end());

    // Grouping key to bundles, the keys in the order they were first met.
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::vector<std::shared_ptr<SWPreferenceBundle>>> groups;
    std::unordered_set<std::string> identifiers;
    for (const auto& relative : *paths) {
        std::string extension = pathExtension(relative);
        if (extension != *SWPreferenceBundle::enabledExtension() && extension != *SWPreferenceBundle::disabledExtension())
            continue;
        std::string identifier = stringByDeletingPathExtension(relative);
        // The twin of a list already met is the same bundle.
        if (!identifiers.insert(identifier).second) continue;
        auto bundle = SWPreferenceBundle::initWithIdentifier(identifier, stringByAppendingPathComponent(folder, relative));
        if (!bundle) continue;
        // Bundles without a settings bundle never share a group.
        const auto& settings = bundle->bundle();
        // The prefixes keep the two kinds apart: a settings bundle "Foo" gives "bundle:Foo", while
        // an entry "Foo" without one gives "entry:Foo".
        std::string key = settings && !settings->empty() ? "bundle:" + *settings : "entry:" + identifier;
        auto [group, inserted] = groups.try_emplace(key);
        if (inserted) keys.push_back(key);
        group->second.push_back(std::move(bundle));
    }
    // Groups follow keys, not the map's unfixed order. Every vector here holds at least one
    // bundle, since a key is only added with one.
    for (const auto& key : keys) {
        const auto& bundles = groups[key];
        if (auto group = SWPreferenceBundleGroup::initWithIdentifier(bundles.front()->identifier(), bundles)) {
            items.setObject(std::move(group), bundles.front()->identifier());
        }
    }
    return items;
}
