// Themes: the user's own theme folders (owned by the mobile user, in each
// property-list form, some of them damaged or leading elsewhere) and the
// theming add-ons' folder with one theme made for this application. No
// cleanup step may touch any of it.

#include "DevicePlanter.h"
#include "DeviceThemes.h"

#include "Foundation/NSBundle.h"

namespace DeviceThemes {

PlistValue::Dictionary sepia() {
    return {
        {"general.tintColor", "#9C5B2E"},
        {"general.inactiveColor", "#A39882"},
        {"general.warningColor", "#C98A1B"},
        {"general.errorColor", "#B0412E"},
        {"general.textColor", "#3B2F23"},
        {"bar.tintColor", "#EFE3CC"},
        {"bar.textColor", "#3B2F23"},
        {"table.backgroundColor", "#F1E7D3"},
        {"table.cell.backgroundColor", "#FBF5E9"},
        {"table.cell.separatorColor", "#33604020"},
        {"table.cell.selectionColor", "#E6D5B5"},
        {"table.headerFooterLabel.color", "#7A6347"},
        {"table.headerFooterLabel.shadowColor", "#00000000"},
        {"table.index.backgroundColor", "#80F1E7D3"},
        {"cleanup.progress.fillColor", "#9C5B2E"},
        {"cleanup.progress.trackColor", "#E3D4B8"},
        {"cleanup.progress.labelColor", "#FBF5E9"},
        {"cleanup.progress.labelShadowColor", "#40000000"},
        {"cleanup.label.color", "#3B2F23"},
        {"cleanup.label.shadowColor", "#00000000"},
        {"textView.backgroundColor", "#FBF5E9"},
        {"textView.textColor", "#3B2F23"},
        {"textView.primaryHighlightColor", "#F2C46D"},
        {"textView.secondaryHighlightColor", "#F7E2B5"},
        {"activityIndicator.color", "#7A6347"},
        {"progressView.trackColor", "#E3D4B8"},
        {"general.userInterfaceStyle", 1},
        {"general.keyboardStyle", 1},
        {"bar.translucent", false},
        {"bar.style", 1},
        {"general.statusBarStyle", 0},
        {"cleanup.statusBarStyle", 1},
        {"scrollView.indicatorStyle", 0},
        {"general.fullScreenPresenter.style", 1},
        {"cleanup.fullScreenPresenter.style", 0},
    };
}

PlistValue::Dictionary night() {
    return {
        {"general.userInterfaceStyle", 0},
        {"general.tintColor", "#6FA8FF"},
        {"general.inactiveColor", "#6B7A93"},
        {"general.warningColor", "#F0B44C"},
        {"general.errorColor", "#FF6B6B"},
        {"general.textColor", "#E6E9F0"},
        {"bar.tintColor", "#0F1624"},
        {"bar.textColor", "#E6E9F0"},
        {"table.backgroundColor", "#0F1624"},
        {"table.cell.backgroundColor", "#18212F"},
        {"table.cell.separatorColor", "#30FFFFFF"},
        {"table.cell.selectionColor", "#2A3A55"},
        {"table.headerFooterLabel.color", "#8EA0BF"},
        {"table.headerFooterLabel.shadowColor", "#00000000"},
        {"table.index.backgroundColor", "#800F1624"},
        {"textView.backgroundColor", "#0F1624"},
        {"textView.textColor", "#E6E9F0"},
        {"textView.primaryHighlightColor", "#3D6FB8"},
        {"textView.secondaryHighlightColor", "#243B5E"},
        {"activityIndicator.color", "#E6E9F0"},
        {"progressView.trackColor", "#30FFFFFF"},
    };
}

// Written by hand in the old text form, which has no numbers: the interface
// style below is the string "0" and counts as missing.
const char* harbourText() {
    return R"({
    /* a few colours only */
    "general.tintColor" = "#1F7A8C";
    "table.cell.backgroundColor" = "#EAF4F6";
    "textView.primaryHighlightColor" = "#8FD3E0";
    "general.userInterfaceStyle" = 0;
}
)";
}

}  // namespace DeviceThemes

namespace DevicePopulateSteps {

using namespace DeviceThemes;

void plantThemes(Planter& p) {
    Tags keep = {Tag::Keep};
    const std::string u = std::string(kUserThemesPath) + "/";
    p.plist(u + kSepia + "/Info.plist", sepia(), keep, PlistValue::Format::XML);
    p.text(u + kHarbour + "/Info.plist", harbourText(), keep);
    // Readable, but no dictionary: an array, and a list cut off.
    p.plist(u + kBroken + "/Info.plist", PlistValue::Array{"general.tintColor", "#FF0000"}, keep);
    std::string cut = PlistValue(sepia()).serialize(PlistValue::Format::XML);
    p.text(u + kGarbled + "/Info.plist", cut.substr(0, cut.size() / 2), keep);
    // The mobile user's link to a file only root may read, which holds a
    // theme of its own: reading it would show root's file as a theme.
    p.text(kRootOnlyFile,
           PlistValue(PlistValue::Dictionary{{"general.tintColor", "#FF00FF"}}).serialize(PlistValue::Format::XML),
           keep, 0600);
    p.link(u + kBorrowed + "/Info.plist", kRootOnlyFile, keep);
    // A link to a theme folder is no theme folder.
    p.link(u + kShortcut, kSepia, keep);
    p.folder(u + kUnfinished, keep);

    const std::string addons = std::string(kAddonThemesPath) + "/";
    const std::string bundleFile = std::string("Bundles/") + kSWBundleIdentifier + "/Info.plist";
    p.plist(addons + kNight + ".theme/" + bundleFile, night(), keep);
    // Without the ".theme" extension, and an icon theme with nothing for
    // this application: neither is one of its themes.
    p.plist(addons + "Plain/" + bundleFile, night(), keep);
    p.file(addons + "Icons.theme/IconBundles/com.apple.mobilesafari-large.png", keep);
}

}  // namespace DevicePopulateSteps
