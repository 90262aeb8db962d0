#pragma once
// The add-ons of the code-injection framework: every library with the
// extension "dylib" or "disabled" directly in one of its add-on folders,
// keyed by its path without extension. The filter property lists beside
// them are no add-ons.
//
// The three add-on folders often lead to one folder through links; each
// folder is read once, under its resolved path, in the order of the three
// (a later folder that resolves to an earlier one is dropped), so which
// folder and which member is chosen never depends on anything but the disk.
// Only root's links are followed while resolving; a folder reached through
// any other user's link is not read.
//
// PreferenceLoader's own add-on is disabled under a name of its own
// ("PreferenceLoaderDisabled.disabled"); the list finds it under either name
// and answers it as preferenceLoader.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Model/Items/Togglable/SWCSAddon.h"
#include "Model/Items/Togglable/SWTogglableItemList.h"

class SWCSAddonList : public SWTogglableItemList {
public:
    SWCSAddonList();

    // "/Library/MobileSubstrate/DynamicLibraries", "/Library/TweakInject",
    // "/usr/lib/TweakInject".
    static const std::vector<std::string>& addonsDirs();
    // The add-on folders resolved, in their order, each once; worked out
    // once per process.
    static const std::vector<std::string>& resolvedAddonsDirs();
    // The resolution itself (for tests, which change the folders).
    static std::vector<std::string> resolveAddonsDirs(const std::vector<std::string>& folders);

    // PreferenceLoader's add-on, or nullptr when it is not installed.
    // Builds the members when they are not built yet.
    std::shared_ptr<SWCSAddon> preferenceLoader();

protected:
    SWTogglableItemDictionary initializeItems() override;

private:
    std::mutex preferenceLoaderMutex_;
    std::shared_ptr<SWCSAddon> preferenceLoader_;
};
