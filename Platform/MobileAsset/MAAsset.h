#pragma once
// The private asset framework's downloaded assets, as a device keeps them:
// every asset of a type is a folder "NAME.asset" inside the type's folder
// under "/var/mobile/Library/Assets" ("com_apple_MobileAsset_..."), holding
// "Info.plist" (its attributes under "MobileAssetProperties") and its files
// in "AssetData". The stand-in reads those folders from the device image.
//
// Purging removes the asset's folder whole. On a device the asset daemon
// does that as root; here it is done by the remover the system installs
// (MAAssetSetFolderRemover: the cleaning core's safe removal, which follows
// no link but root's), and without one nothing is removed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSURL.h"
#include "Foundation/PropertyList.h"

inline constexpr const char* kMAAssetsFolder = "/var/mobile/Library/Assets";
inline constexpr const char* kMAAssetAttributesKey = "MobileAssetProperties";
inline constexpr const char* kMAAssetDataFolderName = "AssetData";

enum MAPurgeResult : long { MAPurgeSucceeded = 0, MAPurgeFailed = 1 };

class MAAsset {
public:
    MAAsset(std::string folder, PlistValue::Dictionary attributes);

    // The downloaded assets whose type folder's name begins with the prefix
    // (folders and Info.plists that cannot be read, and links, are skipped),
    // in name order of type folder, then asset folder.
    static std::vector<std::shared_ptr<MAAsset>> installedAssetsWithTypePrefix(const std::string& typePrefix);

    // Which calls the asset objects answer ("localURL" from iOS 10,
    // "getLocalUrl", "attributes", "purge:").
    static bool instancesRespondToSelector(const std::string& selector);

    // The asset's "AssetData" folder as a file URL.
    std::optional<NSURL> localURL() const;
    std::optional<NSURL> getLocalUrl() const { return localURL(); }
    const PlistValue::Dictionary& attributes() const { return attributes_; }
    // The asset's own folder ("….asset").
    const std::string& folder() const { return folder_; }

    // Removes the asset's folder; the completion (when given) runs on the
    // calling thread with the result.
    void purge(const std::function<void(MAPurgeResult)>& completion = nullptr);

private:
    std::string folder_;
    PlistValue::Dictionary attributes_;
};

using MAAssetFolderRemover = std::function<bool(const std::string& path)>;
void MAAssetSetFolderRemover(MAAssetFolderRemover remover);

// Lets tests take a call of the asset objects away (or give it back).
void SWSetMAAssetSelectorAvailableForTesting(const std::string& selector, bool available);
