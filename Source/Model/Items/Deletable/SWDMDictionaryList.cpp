/*
 * Builds the dictionary list from the system dictionary manager's definition dictionaries, and
 * deletes an entry by purging its asset. isSupported probes the platform once and keeps the answer
 * in gSupported. reloadItems fills assetsByPath_, keyed by each asset's local folder, at the same
 * time as it adds the dictionaries, so a deletion can purge only after a reload has run.
 * deleteItemAtIndex finds the asset again through the parent folder of the dictionary's bundle
 * path and purges it before the entry is dropped. A dictionary whose folder has no asset goes
 * straight to removeDictionaryAtIndex.
 */
#include "Model/Items/Deletable/SWDMDictionaryList.h"

#include <atomic>
#include <mutex>

#include "DictionaryServices/UIDictionaryManager.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWSafePath.h"
#include "MobileAsset/MAAsset.h"

using namespace NSStringPathAdditions;

namespace {

constexpr const char* kPackageNameKey = "DictionaryPackageName";

// 0 undecided, 1 no, 2 yes.
std::atomic<int> gSupported{0};

bool decideSupported() {
    // Every probe must pass, and && stops at the first one that fails, so no later class or
    // selector is queried on a system that fails an earlier check.
    return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0 &&
           UIDictionaryManager::classExists(kUIDictionaryManagerClassName) &&
           UIDictionaryManager::respondsToSelector("assetManager") &&
           UIDictionaryManager::instancesRespondToSelector("availableDefinitionDictionaries") &&
           UIDefinitionDictionary::instancesRespondToSelector("rawAsset");
}

// A package name names the bundle inside the asset's folder: one plain
// folder name, so that what the asset's attributes say never reaches beyond
// that folder.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::optional<std::string> localPath(const MAAsset& asset) {
    std::optional<NSURL> url;
    // localURL is tried before getLocalUrl; an asset that answers to neither leaves url empty, and
    // the function returns nullopt.
    if (MAAsset::instancesRespondToSelector("localURL")) {
        url = asset.localURL();
    } else if (MAAsset::instancesRespondToSelector("getLocalUrl")) {
        url = asset.getLocalUrl();
    }
    auto path = url ? url->path() : std::nullopt;
    // A folder's URL ends in "/", its path does not.
    if (path) path = NSStringPathAdditions::stringByTrimmingTrailingSlashes(std::move(*path));
    // path is set only when url is, so url->scheme() is reached only with a URL present; only a
    // file URL with a nonempty path is used.
    if (!path || path->empty() || url->scheme() != "file") return std::nullopt;
    return path;
}

}  // namespace

bool SWDMDictionaryList::isSupported() {
    // Two threads may both read 0; each then runs decideSupported and stores its own answer, which
    // costs only a repeated probe.
    int state = gSupported.load();
    if (state == 0) {
        state = decideSupported() ? 2 : 1;
        gSupported.store(state);
    }
    return state == 2;
}

void SWDMDictionaryList::resetSupportedForTesting() { gSupported.store(0); }

void SWDMDictionaryList::reloadItems() {
    static std::once_flag removerInstalled;
    // SWDeletableItem::removePath is handed to MAAssetSetFolderRemover once per process, on the
    // first reload.
    std::call_once(removerInstalled, [] { MAAssetSetFolderRemover(&SWDeletableItem::removePath); });

    // Both the dictionaries and the asset map are emptied first, so a reload that finds no manager
    // leaves an empty list rather than stale entries.
    setProtectedDictionaries({});
    assetsByPath_.clear();
    auto manager = UIDictionaryManager::assetManager();
    if (!manager) return;
    for (const auto& definition : manager->availableDefinitionDictionaries()) {
        const auto& asset = definition ? definition->rawAsset() : nullptr;
        if (!asset) continue;
        auto path = localPath(*asset);
        auto name = asset->attributes().find(kPackageNameKey);
        if (!path || name == asset->attributes().end() || !name->second.isString()) continue;
        if (!isPlainName(name->second.stringValue())) continue;
        // For example, path "/x/AssetData" and name "Foo.dictionary" give
        // "/x/AssetData/Foo.dictionary"; initWithPath returns nullptr unless Contents/Info.plist
        // is a file there.
        auto dictionary = SWDictionary::initWithPath(stringByAppendingPathComponent(*path, name->second.stringValue()));
        if (!dictionary) continue;
        addDictionary(std::move(dictionary));
        // The key is the parent of the dictionary path, so deleteItemAtIndex finds it again with
        // stringByDeletingLastPathComponent; a second asset with the same folder replaces the
        // first.
        assetsByPath_[*path] = asset;
    }
}

bool SWDMDictionaryList::deleteItemAtIndex(NSUInteger index) {
    const auto& dictionaries = protectedDictionaries();
    if (index >= dictionaries.size()) return false;
    std::string folder = stringByDeletingLastPathComponent(dictionaries[index]->path());
    if (auto asset = assetsByPath_.find(folder); asset != assetsByPath_.end()) {
        // The purge answers on this thread.
        MAPurgeResult result = MAPurgeFailed;
        // If the callback never runs, result stays MAPurgeFailed, so an unanswered purge keeps the
        // item and answers false.
        asset->second->purge([&](MAPurgeResult answer) { result = answer; });
        if (result != MAPurgeSucceeded) return false;
        assetsByPath_.erase(asset);
    }
    removeDictionaryAtIndex(index);
    return true;
}
