/*
 * Builds one plug-in record, checking its three strings before any member is set and finding the
 * tweak's library once, at construction, through the file system.
 */
#include "Model/Plugins/SWPlugin.h"

#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"
#include "Model/Items/Togglable/SWCSAddonList.h"

namespace {

std::optional<std::string> findLibrary(const std::string& name) {
    for (const auto& folder : SWCSAddonList::resolvedAddonsDirs()) {
        std::string path = NSStringPathAdditions::stringByAppendingPathComponent(folder, name);
        bool isDirectory = false;
        // A folder with the library's name is passed over and the search goes on.
        if (NSFileManager::fileExistsAtPath(path, isDirectory) && !isDirectory) return path;
    }
    return std::nullopt;
}

const std::string& checked(const std::string& identifier, const std::string& dependency,
                           const std::string& dependencyDylibName) {
    if (identifier.empty() || dependency.empty() || dependencyDylibName.empty()) {
        throw NSException(NSInternalInconsistencyException,
                          "Invalid parameter not satisfying: identifier && dependency && dependencyDylibName");
    }
    return identifier;
}

}  // namespace

SWPlugin::SWPlugin(const std::string& identifier, const std::string& dependency,
                   const std::string& dependencyDylibName, bool requiresRespring)
    : identifier_(checked(identifier, dependency, dependencyDylibName)),
      dependency_(dependency),
      dependencyDylibPath_(findLibrary(dependencyDylibName)),
      title_(identifier),
      requiresRespring_(requiresRespring) {}
