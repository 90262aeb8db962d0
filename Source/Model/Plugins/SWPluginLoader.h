#pragma once
// The fixed table of the program's two home-screen plug-ins and the user's
// choice of each, kept in the standard defaults under "plugins" (identifier
// to boolean). The composition root registers the loader with the standard
// defaults, which loads the stored choices at once and has them written
// back before every synchronisation.
//
// The table never changes after creation, so any thread may query it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "Model/Plugins/SWPlugin.h"

inline constexpr const char* SWPluginIdentifierActivator = "com.tarnwick.sweepora.activator";
inline constexpr const char* SWPluginIdentifierFlipswitch = "com.tarnwick.sweepora.flipswitch";
inline constexpr const char* kSWPluginsDefaultsKey = "plugins";

class SWPluginLoader : public SWUserDefaultsSync {
public:
    SWPluginLoader();
    SWPluginLoader(const SWPluginLoader&) = delete;
    SWPluginLoader& operator=(const SWPluginLoader&) = delete;

    // Identifier to plug-in.
    std::map<std::string, std::shared_ptr<SWPlugin>> plugins() const { return plugins_; }
    // Ordered by title, case-insensitively.
    std::vector<std::shared_ptr<SWPlugin>> allPlugins() const;
    // nullptr for an unknown identifier.
    std::shared_ptr<SWPlugin> pluginWithIdentifier(const std::string& identifier) const;
    // Whether the plug-in exists, its tweak is installed and the user enabled it.
    bool shouldPluginBeLoaded(const std::string& identifier) const;
    // The plug-ins to load that need the home screen restarted, in no
    // particular order.
    std::vector<std::string> pluginIdentifiersToLoadIntoSpringBoard() const;

    // A stored flag of a known plug-in is its choice; a plug-in without one
    // is enabled only when it needs no restart of the home screen. Flags of
    // unknown identifiers are dropped from the defaults.
    void loadDefaults() override;
    // Stores every plug-in's flag, keeping other stored entries.
    void writeDefaults() override;

private:
    std::map<std::string, std::shared_ptr<SWPlugin>> plugins_;
};
