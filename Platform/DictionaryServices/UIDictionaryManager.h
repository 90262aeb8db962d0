#pragma once
// UIKit's private dictionary manager, which knows the dictionaries the
// system has downloaded. On a device it asks the asset framework for the
// dictionary assets; the stand-in does the same from the device image's
// asset folders (MobileAsset/MAAsset.h), type folders beginning with
// "com_apple_MobileAsset_DictionaryServices_dictionary".
//
// The classes are private, so the system asks for them by name and asks
// whether they answer a call before making it.

#include <memory>
#include <string>
#include <vector>

#include "MobileAsset/MAAsset.h"

inline constexpr const char* kUIDictionaryManagerClassName = "_UIDictionaryManager";
inline constexpr const char* kUIDefinitionDictionaryClassName = "_UIDefinitionDictionary";
inline constexpr const char* kSWDictionaryAssetTypePrefix = "com_apple_MobileAsset_DictionaryServices_dictionary";

// One downloaded dictionary.
class UIDefinitionDictionary {
public:
    explicit UIDefinitionDictionary(std::shared_ptr<MAAsset> asset) : asset_(std::move(asset)) {}
    // Instance calls: "rawAsset".
    static bool instancesRespondToSelector(const std::string& selector);
    const std::shared_ptr<MAAsset>& rawAsset() const { return asset_; }

private:
    std::shared_ptr<MAAsset> asset_;
};

class UIDictionaryManager {
public:
    // Whether the running system has the private class of that name (the two
    // above, from iOS 7).
    static bool classExists(const std::string& className);
    // Class calls: "assetManager". Instance calls:
    // "availableDefinitionDictionaries".
    static bool respondsToSelector(const std::string& selector);
    static bool instancesRespondToSelector(const std::string& selector);

    static std::shared_ptr<UIDictionaryManager> assetManager();
    // Read from the disk on every call.
    std::vector<std::shared_ptr<UIDefinitionDictionary>> availableDefinitionDictionaries() const;
};

// Lets tests take a class ("_UIDictionaryManager") or a call
// ("_UIDictionaryManager.assetManager", "_UIDefinitionDictionary.rawAsset")
// away, or give it back.
void SWSetDictionaryManagerNameAvailableForTesting(const std::string& name, bool available);
