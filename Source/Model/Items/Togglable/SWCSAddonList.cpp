#include "Model/Items/Togglable/SWCSAddonList.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWSafePath.h"

using namespace NSStringPathAdditions;

namespace {

constexpr const char* kPreferenceLoaderName = "PreferenceLoader";
constexpr const char* kPreferenceLoaderDisabledName = "PreferenceLoaderDisabled";

// The path a folder resolves to when every link on the way is root's: the
// folder is opened one component at a time and its descriptor tells where it
// ended. A folder that is missing stays as it is (it lists nothing); one
// behind another user's link gives nothing.
std::optional<std::string> resolvedFolder(const std::string& folder) {
    SWFileDescriptor fd = SWSafePath::openDirectoryTrustingRootLinks(folder);
    if (!fd) {
        // Told apart from a missing folder by whether the plain path leads
        // anywhere at all.
        if (!NSFileManager::fileExistsAtPath(folder)) return folder;
        return std::nullopt;
    }
    return SWSafePath::pathOfDescriptor(fd.get());
}

// Members in the order they were found; a key can be taken out again, as
// finding PreferenceLoader needs.
class FoundAddons {
public:
    bool contains(const std::string& key) const { return index_.count(key) != 0; }
    void add(const std::string& key, std::shared_ptr<SWCSAddon> addon) {
        auto [found, inserted] = index_.try_emplace(key, entries_.size());
        if (inserted) {
            entries_.emplace_back(key, std::move(addon));
        } else {
            entries_[found->second].second = std::move(addon);
        }
    }
    std::shared_ptr<SWCSAddon> take(const std::string& key) {
        auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        auto addon = std::move(entries_[found->second].second);
        index_.erase(found);
        return addon;
    }
    SWTogglableItemDictionary dictionary() && {
        SWTogglableItemDictionary items;
        for (auto& [key, addon] : entries_) {
            if (addon) items.setObject(std::move(addon), key);
        }
        return items;
    }

private:
    std::vector<std::pair<std::string, std::shared_ptr<SWCSAddon>>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

void loadAddonsInDir(const std::string& folder, FoundAddons& found) {
    auto names = NSFileManager::contentsOfDirectoryAtPath(folder);
    if (!names) return;
    // The folder's own order is the file system's; sorted, the members come
    // out the same on every device.
    std::sort(names->begin(), names->end());
    for (const auto& name : *names) {
        std::string extension = pathExtension(name);
        if (extension != *SWCSAddon::enabledExtension() && extension != *SWCSAddon::disabledExtension()) continue;
        std::string path = stringByAppendingPathComponent(folder, name);
        std::string identifier = stringByDeletingPathExtension(path);
        // A library and its disabled twin are one add-on; its state comes
        // from the disk, not from which of the two names came first.
        if (found.contains(identifier)) continue;
        if (auto addon = SWTogglableFile::initWithIdentifier<SWCSAddon>(identifier, path)) {
            found.add(identifier, std::move(addon));
        }
    }
}

}  // namespace

SWCSAddonList::SWCSAddonList() : SWTogglableItemList("") {}

const std::vector<std::string>& SWCSAddonList::addonsDirs() {
    static const std::vector<std::string> folders = {"/Library/MobileSubstrate/DynamicLibraries",
                                                     "/Library/TweakInject", "/usr/lib/TweakInject"};
    return folders;
}

std::vector<std::string> SWCSAddonList::resolveAddonsDirs(const std::vector<std::string>& folders) {
    std::vector<std::string> resolved;
    for (const auto& folder : folders) {
        auto path = resolvedFolder(folder);
        if (path && std::find(resolved.begin(), resolved.end(), *path) == resolved.end()) resolved.push_back(*path);
    }
    return resolved;
}

const std::vector<std::string>& SWCSAddonList::resolvedAddonsDirs() {
    static const std::vector<std::string> resolved = resolveAddonsDirs(addonsDirs());
    return resolved;
}

std::shared_ptr<SWCSAddon> SWCSAddonList::preferenceLoader() {
    protectedItems();
    std::lock_guard lock(preferenceLoaderMutex_);
    return preferenceLoader_;
}

SWTogglableItemDictionary SWCSAddonList::initializeItems() {
    FoundAddons found;
    for (const auto& folder : resolvedAddonsDirs()) loadAddonsInDir(folder, found);

    // PreferenceLoader's add-on: whichever of its two names turns up first,
    // folder by folder, becomes one member with both names; the entries the
    // folders gave for its names are dropped.
    std::shared_ptr<SWCSAddon> first;
    for (const auto& folder : resolvedAddonsDirs()) {
        for (const char* name : {kPreferenceLoaderName, kPreferenceLoaderDisabledName}) {
            auto addon = found.take(stringByAppendingPathComponent(folder, name));
            if (addon && !first) first = std::move(addon);
        }
    }
    std::shared_ptr<SWCSAddon> loader;
    if (first && first->currentPath()) {
        std::string folder = stringByDeletingLastPathComponent(*first->currentPath());
        std::string identifier = stringByAppendingPathComponent(folder, kPreferenceLoaderName);
        loader = SWTogglableFile::initWithIdentifier<SWCSAddon>(
            identifier, stringByAppendingPathExtension(identifier, *SWCSAddon::enabledExtension()),
            stringByAppendingPathExtension(stringByAppendingPathComponent(folder, kPreferenceLoaderDisabledName),
                                           *SWCSAddon::disabledExtension()));
        if (loader) {
            loader->setTitle(std::string(kPreferenceLoaderName));
            found.add(identifier, loader);
        }
    }
    {
        std::lock_guard lock(preferenceLoaderMutex_);
        preferenceLoader_ = loader;
    }
    return std::move(found).dictionary();
}
