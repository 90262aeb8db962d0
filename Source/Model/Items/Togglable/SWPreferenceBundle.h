#pragma once
// A preference bundle: an entry of PreferenceLoader's folder, the property
// list that adds a tweak's settings page to the Settings application,
// switched by renaming it between "Name.plist" and "Name.disabled".
//
// The list is read when the item is made, in any of the three forms:
//
//     { entry = { label = "My Tweak"; bundle = MyTweakPrefs; icon = "icon.png"; };
//       pl_filter = { CoreFoundationVersion = (1140.10, 1665.15); }; }
//
// An item is made only for a list whose "entry" has a text "label"; a
// damaged list is reported on standard error and skipped. The version table
// ("pl_filter") says for which systems the settings page is meant: from the
// first number up to, not including, the second.
//
// The icon is searched for once, on the first read: an absolute "icon" is
// taken as it is, a relative one is looked for in the settings bundle (in
// "/Library/PreferenceBundles", then "/System/Library/PreferenceBundles"),
// then beside the list. An icon that names no image file (".png", ".jpg",
// ".jpeg"), or that climbs out of where it is looked for with "..", is never
// taken, so nothing but an image file is ever handed on to be decoded.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Foundation/PropertyList.h"
#include "Model/Items/Togglable/SWTogglablePkgFile.h"

inline constexpr const char* kSWPreferenceLoaderFolder = "/Library/PreferenceLoader/Preferences/";

class SWPreferenceBundle : public SWTogglablePkgFile {
public:
    // Made through the factories below.
    SWPreferenceBundle(Key key, std::string identifier, std::string enabledPath, std::string disabledPath);

    static std::optional<std::string> enabledExtension() { return "plist"; }
    static std::optional<std::string> disabledExtension() { return "disabled"; }

    // The item with its list read, or nullptr when neither path holds a
    // file or the list gives no label.
    static std::shared_ptr<SWPreferenceBundle> initWithIdentifier(const std::string& identifier,
                                                                  const std::string& enabledPath,
                                                                  const std::string& disabledPath);
    static std::shared_ptr<SWPreferenceBundle> initWithIdentifier(const std::string& identifier,
                                                                  const std::string& path);

    // Sets isForCurrentiOSVersion when the running system's Foundation
    // version lies in the table [first, second): a missing first number
    // counts as 0, a missing second as no upper bound. Elements that answer
    // no number (data, lists) count as missing; texts answer the number they
    // start with. Without a table every system is meant.
    void checkiOSVersionWithCFVersionArray(const PlistValue* versions);
    bool isForCurrentiOSVersion() const { return isForCurrentiOSVersion_.load(); }

    // The settings bundle's name (without ".bundle"), when the list names one.
    const std::optional<std::string>& bundle() const { return bundle_; }

    std::optional<NSURL> iconURL() const override;
    // A set icon ends any search.
    void setIconURL(std::optional<NSURL> iconURL) override;

    // Whether an icon value may be searched for at all (see above).
    static bool isUsableIconValue(const std::string& value);

private:
    bool readPropertyList();
    std::optional<std::string> searchIcon(const std::string& value) const;

    mutable std::mutex iconMutex_;  // guards the icon value and the icon
    mutable std::optional<std::string> plistIconValue_;
    std::atomic<bool> isForCurrentiOSVersion_{false};
    mutable std::optional<NSURL> iconURL_;
    std::optional<std::string> bundle_;
};
