/*
 * Holds one SWPlugin per row of a fixed table, keyed by identifier, and moves each plug-in's
 * enabled flag to and from the "plugins" dictionary of the standard defaults. Every query goes
 * through that map. Loading sets each flag from the stored value or a default and prunes unknown
 * keys. Writing merges the current flags over what is stored.
 */
#include "Model/Plugins/SWPluginLoader.h"

#include <algorithm>

#include "Foundation/NSObjectValue.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/NSUserDefaults.h"

namespace {

struct PluginRow {
    const char* identifier;
    const char* title;
    const char* dependency;
    const char* dylibName;
    bool requiresRespring;
};

constexpr PluginRow kPluginTable[] = {
    {SWPluginIdentifierActivator, "Activator", "libactivator", "Activator.dylib", true},
    {SWPluginIdentifierFlipswitch, "Flipswitch", "com.a3tweaks.flipswitch", "Flipswitch.dylib", true},
};

}  // namespace

SWPluginLoader::SWPluginLoader() {
    for (const PluginRow& row : kPluginTable) {
        // Each SWPlugin looks for its library on the file system here, so making the loader
        // touches the disk.
        auto plugin = std::make_shared<SWPlugin>(row.identifier, row.dependency, row.dylibName, row.requiresRespring);
        plugin->setTitle(row.title);
        // emplace keeps the first plug-in if two rows shared an identifier.
        plugins_.emplace(row.identifier, std::move(plugin));
    }
}

std::vector<std::shared_ptr<SWPlugin>> SWPluginLoader::allPlugins() const {
    std::vector<std::shared_ptr<SWPlugin>> all;
    for (const auto& [identifier, plugin] : plugins_) all.push_back(plugin);
    // The sort is stable, so plug-ins with equal titles keep the map's identifier order.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return NSStringCompare::compare(a->title(), b->title(), NSStringCompare::CaseInsensitive) < 0;
    });
    return all;
}

std::shared_ptr<SWPlugin> SWPluginLoader::pluginWithIdentifier(const std::string& identifier) const {
    auto found = plugins_.find(identifier);
    return found == plugins_.end() ? nullptr : found->second;
}

bool SWPluginLoader::shouldPluginBeLoaded(const std::string& identifier) const {
    auto plugin = pluginWithIdentifier(identifier);
    return plugin && plugin->available() && plugin->enabled();
}

std::vector<std::string> SWPluginLoader::pluginIdentifiersToLoadIntoSpringBoard() const {
    std::vector<std::string> identifiers;
    for (const auto& [identifier, plugin] : plugins_) {
        if (plugin->requiresRespring() && shouldPluginBeLoaded(identifier)) identifiers.push_back(identifier);
    }
    return identifiers;
}

void SWPluginLoader::loadDefaults() {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    PlistValue::Dictionary stored = defaults.dictionaryForKey(kSWPluginsDefaultsKey).value_or(PlistValue::Dictionary{});
    for (const auto& [identifier, plugin] : plugins_) {
        auto found = stored.find(identifier);
        // A stored value that answers no boolean (a list, a date) is no
        // choice; the plug-in keeps its default.
        std::optional<bool> flag = found == stored.end() ? std::nullopt : NSObjectValue::boolValue(found->second);
        // For example, with no stored value and requiresRespring true, the plug-in starts
        // disabled.
        plugin->setEnabled(flag ? *flag : !plugin->requiresRespring());
    }
    // With nothing stored there is nothing to prune, so the defaults are not written.
    if (stored.empty()) return;
    std::erase_if(stored, [&](const auto& entry) { return plugins_.count(entry.first) == 0; });
    if (stored.empty()) {
        defaults.removeObjectForKey(kSWPluginsDefaultsKey);
    } else {
        // Written back even when nothing was removed, as long as a known entry remains.
        defaults.setObject(PlistValue(std::move(stored)), kSWPluginsDefaultsKey);
    }
}

void SWPluginLoader::writeDefaults() {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    PlistValue::Dictionary stored = defaults.dictionaryForKey(kSWPluginsDefaultsKey).value_or(PlistValue::Dictionary{});
    // Known entries are overwritten and unknown ones kept; the next loadDefaults drops those.
    for (const auto& [identifier, plugin] : plugins_) stored.insert_or_assign(identifier, PlistValue(plugin->enabled()));
    defaults.setObject(PlistValue(std::move(stored)), kSWPluginsDefaultsKey);
}
