/*
 * Writes small application bundles into the device image rooted at "/", so icon tests start from
 * known files. writeBundle puts a binary Info.plist, a shell-script executable and the given files
 * straight into a bundle path. installUserApp lets DeviceApps choose the bundle location from the
 * system product version, then writes the icon files into the bundle path it returns.
 * installIconFixtures builds five apps, each naming its icons a different way, and installWebSheet
 * builds one whose icons all take the caller's colour. Each helper returns false at the first
 * write that fails and leaves behind whatever it already wrote.
 */
#include "AppIconFixtures.h"

#include "DeviceApps.h"
#include "DeviceImage.h"
#include "Foundation/NSFoundationVersion.h"

namespace SWTest {

namespace {

using Dictionary = PlistValue::Dictionary;
using Array = PlistValue::Array;

bool writeBundle(const std::string& bundlePath, const std::string& identifier, Dictionary info,
                 const std::vector<std::pair<std::string, std::string>>& files) {
    DeviceImage device("/");
    // These two keys are set after the caller's dictionary is moved in, so they replace any same
    // keys in info; "App" matches the executable written below.
    info["CFBundleIdentifier"] = identifier;
    info["CFBundleExecutable"] = "App";
    // Devices mostly carry binary property lists.
    if (!device.writePlist(bundlePath + "/Info.plist", PlistValue(std::move(info)), PlistValue::Format::Binary) ||
        !device.writeFile(bundlePath + "/App", "#!/bin/sh\n", 0755))
        return false;
    for (const auto& [name, bytes] : files) {
        if (!device.writeFile(bundlePath + "/" + name, bytes)) return false;
    }
    return true;
}

// A user application installed the way the device keeps them on this system
// (a bundle container, or a folder under the mobile user's home before iOS 8),
// with the icon files added to its bundle.
bool installUserApp(const std::string& identifier, const std::string& name, Dictionary info,
                    const std::vector<std::pair<std::string, std::string>>& files) {
    DeviceImage device("/");
    DeviceAppSpec spec;
    spec.identifier = identifier;
    spec.name = name;
    // The icon files are written below into the returned bundle path, not supplied through the
    // spec.
    spec.withIcon = false;
    spec.extraInfo = std::move(info);
    std::string error;
    // An unknown product version is passed as an empty string; the error text is not read, only
    // whether a bundle came back.
    auto installed = DeviceApps(device, SWSystemProductVersion().value_or("")).install(spec, error);
    if (!installed) return false;
    for (const auto& [file, bytes] : files) {
        if (!device.writeFile(installed->bundlePath + "/" + file, bytes)) return false;
    }
    return true;
}

}  // namespace

bool installIconFixtures() {
    // Icon names carry no extension or scale; the files add ~ipad, @2x and @3x variants whose
    // pixel sizes follow the scale (29 × 2 = 58, 29 × 3 = 87), each in its own colour.
    bool modern = writeBundle(
        "/Applications/Modern.app", kModernApp,
        Dictionary{{"CFBundleIcons",
                    Dictionary{{"CFBundlePrimaryIcon",
                                Dictionary{{"CFBundleIconFiles", Array{"AppIcon29x29", "AppIcon60x60"}}}}}}},
        {{"AppIcon29x29.png", makePNG(29, 29, kIcon29)},
         {"AppIcon29x29~ipad.png", makePNG(29, 29, kIcon29Pad)},
         {"AppIcon29x29@2x.png", makePNG(58, 58, kIcon58)},
         {"AppIcon29x29@3x.png", makePNG(87, 87, kIcon87)},
         {"AppIcon60x60@2x.png", makePNG(120, 120, kIcon120)}});
    bool legacy = installUserApp(
        kLegacyApp, "Legacy",
        Dictionary{{"CFBundleIconFiles", Array{"Icon.png", "Icon@2x.png", "Icon-Small.png", "Icon-Small@2x.png"}}},
        {{"Icon.png", makePNG(57, 57, kLegacyLarge)},
         {"Icon@2x.png", makePNG(114, 114, kLegacyLarge)},
         {"Icon-Small.png", makePNG(29, 29, kLegacySmall)},
         {"Icon-Small@2x.png", makePNG(58, 58, kLegacySmall2x)}});
    bool old = writeBundle("/Applications/Old.app", kOldApp, Dictionary{{"CFBundleIconFile", "icon"}},
                           {{"icon.png", makePNG(57, 57, kOldIcon)}});
    // Icon.png is present and red like kIcon29, but Info.plist names no icon at all.
    bool none = writeBundle("/Applications/NoIcon.app", kNoIconApp, Dictionary{{"CFBundleName", "NoIcon"}},
                            {{"Icon.png", makePNG(57, 57, kIcon29)}});
    // The best file is damaged past its header, and a better one is named
    // through a path that leaves the bundle: only the small red one is fit.
    bool broken = writeBundle("/Applications/Broken.app", kBrokenApp,
                              Dictionary{{"CFBundleIconFiles", Array{"Missing", "Damaged", "../Modern.app/AppIcon29x29"}}},
                              {{"Damaged@2x.png", makePNG(58, 58, kIcon58).substr(0, 60)},
                               {"Damaged.png", makePNG(29, 29, kIcon29)}});
    // All five installs have already run by here, so one failure does not keep the rest from being
    // written.
    return modern && legacy && old && none && broken;
}

// Names only the base "Icon-Small"; the three scales share one colour, so a test learns which app
// an icon came from, not which scale.
bool installWebSheet(RGBA colour) {
    return writeBundle("/Applications/WebSheet.app", kWebSheetApp,
                       Dictionary{{"CFBundleIconFiles", Array{"Icon-Small"}}},
                       {{"Icon-Small.png", makePNG(29, 29, colour)},
                        {"Icon-Small@2x.png", makePNG(58, 58, colour)},
                        {"Icon-Small@3x.png", makePNG(87, 87, colour)}});
}

}  // namespace SWTest
