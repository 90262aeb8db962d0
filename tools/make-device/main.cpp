// make-device: builds a device image, a folder that tools/device-run uses as
// the root of a device sandbox. Its options are described in kUsage below
// (make-device --help prints it).

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceApps.h"
#include "DeviceDaemons.h"
#include "DeviceImage.h"
#include "DevicePackages.h"
#include "DevicePopulate.h"
#include "DeviceTweaks.h"
#include "DeviceWorld.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Product/SWBuildProfile.h"

namespace {

// The "%s" is not handed to printf. The --help branch finds it and replaces it with the list of
// accepted versions, so kUsage must keep exactly one placeholder.
constexpr const char* kUsage =
    "usage: make-device [OPTION]... IMAGE\n"
    "Builds a device image in the folder IMAGE, for tools/device-run to show as \"/\".\n"
    "\n"
    "The system and the device:\n"
    "  --ios VERSION          the iOS version (13.0 by default); one the executables accept:\n"
    "%s"  // the versions
    "  --model IDENTIFIER     the hardware model (iPhone10,1); by default a typical one for the version\n"
    "  --language CODE        the first preferred language (en)\n"
    "  --locale LOCALE        the region format (en_US)\n"
    "  --appearance light|dark  the stored appearance choice (none: light)\n"
    "  --replace              replace IMAGE when it is a device image already\n"
    "What is installed:\n"
    "  --apps default|COUNT   a small realistic set of applications, or COUNT generated ones\n"
    "                         (may be given more than once)\n"
    "  --populate             months of use: what every cleanup step finds beside plenty no step\n"
    "                         may touch, the default applications, a realistic package database,\n"
    "                         themes, and stored settings with every step on\n"
    "  --packages COUNT       COUNT generated packages with their files\n"
    "  --tweaks               a small realistic set of add-ons and preference bundles\n"
    "  --addons COUNT         COUNT generated add-ons over the three add-on folders\n"
    "  --bundles COUNT        COUNT generated preference-bundle entries\n"
    "  --daemons              a realistic set of launch daemons\n"
    "What the device knows of the world:\n"
    "  --network wifi|cellular|none|FLAG,...  what reachability reports (none: the sandbox has\n"
    "                         no network); or reachability flag names joined by commas\n"
    "  --ad-clients fill|fail|silent  what every simulated ad client does (fill)\n"
    "  --ad-client SERVICE=START,BANNER,INTERSTITIAL[,DELAY]  one service (AdMob, AdColony,\n"
    "                         MoPub): START ready|raise|silent, BANNER fill|fail|silent,\n"
    "                         INTERSTITIAL fill|fail|expired|silent, DELAY seconds before each\n"
    "                         answer (may be given for each service)\n"
    "  --carrier none|MCC:ISO[:NAME]  a SIM card of that mobile country code and country (262:de)\n"
    "  --time-zone ZONE       link the system time zone (Europe/Berlin; none: GMT)\n"
    "  -h, --help             print this and exit\n";

// The versions each executable accepts, each between BEFORE and AFTER.
std::string acceptedVersions(const std::string& before, const std::string& after) {
    // Builds one piece per build profile: BEFORE, then "name: iOS range", then AFTER. --help
    // passes indentation and "\n"; the --ios error passes "" and "; " and trims the final
    // separator.
    std::string text;
    for (const auto& profile : kSWBuildProfiles) {
        text += before + profile.executableName + ": iOS " +
                SWSystemVersionRangeText(profile.minimumFoundationVersion, profile.maximumFoundationVersion) + after;
    }
    return text;
}

// Argument mistakes exit with status 2; failures while building the image exit with 1.
int refuse(const std::string& error) {
    std::fprintf(stderr, "make-device: %s (make-device --help tells more)\n", error.c_str());
    return 2;
}

// Accepts a version only when it is known and its Foundation version reaches the first build
// profile's minimum. value_or(0) covers a missing mapping, although the known-version test comes
// first.
bool acceptedVersion(const std::string& version) {
    return SWIsKnownSystemVersion(version) &&
           SWFoundationVersionForSystemVersion(version).value_or(0) >= kSWBuildProfiles[0].minimumFoundationVersion;
}

}  // namespace

// Every argument is read and checked before anything touches the disk. Most options simply keep
// their last value, but --apps and --ad-client accumulate. After that the folder is checked or
// replaced, the image is created, and the world, apps, populated data, daemons, tweaks, generated
// tweaks and packages are installed in that order.
int main(int argc, char* argv[]) {
    DeviceImageOptions options;
    bool replace = false;
    bool populate = false;
    std::string image;
    std::vector<std::string> appSets;
    bool tweaks = false;
    bool daemons = false;
    size_t addons = 0, bundles = 0, packages = 0;
    DeviceWorldOptions world;
    std::string worldError;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the value and advances i, so the value is never read again as
        // an option. A value that starts with '-' is accepted as it is; at the end of argv there
        // is no value and the lambda fails.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // At most six digits are allowed, so stoul cannot overflow and the limit matches the "up
        // to 999999" in the message. An empty value is refused.
        auto count = [&](size_t& out) {
            std::string text;
            if (!value(text) || text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
                return false;
            out = std::stoul(text);
            return true;
        };
        const std::string needsValue = arg + " needs a value";
        const std::string needsCount = arg + " needs a whole number (up to 999999)";
        if (arg == "--ios") {
            if (!value(options.iosVersion)) return refuse(needsValue);
            // The version is checked as soon as it is read. The refusal lists every executable's
            // range, trimmed at 403 to drop the last "; ".
            if (!acceptedVersion(options.iosVersion)) {
                std::string accepted = acceptedVersions("", "; ");
                accepted.resize(accepted.size() - 2);
                return refuse("iOS " + options.iosVersion + " is no version the executables accept (" + accepted + ")");
            }
        } else if (arg == "--model") {
            if (!value(options.model)) return refuse(needsValue);
        } else if (arg == "--language") {
            if (!value(options.language)) return refuse(needsValue);
        } else if (arg == "--locale") {
            if (!value(options.locale)) return refuse(needsValue);
        } else if (arg == "--appearance") {
            if (!value(options.appearance) || (options.appearance != "light" && options.appearance != "dark"))
                return refuse("--appearance takes light or dark");
        } else if (arg == "--apps") {
            std::string set;
            // The set is kept as text. A number is converted later with stoul, which cannot fail
            // after this check.
            if (!value(set) || (set != "default" && (set.empty() || set.find_first_not_of("0123456789") != std::string::npos ||
                                                     set.size() > 6)))
                return refuse("--apps takes default or a whole number (up to 999999)");
            appSets.push_back(set);
        } else if (arg == "--packages") {
            if (!count(packages)) return refuse(needsCount);
        } else if (arg == "--populate") {
            populate = true;
        } else if (arg == "--daemons") {
            daemons = true;
        } else if (arg == "--tweaks") {
            tweaks = true;
        } else if (arg == "--addons") {
            if (!count(addons)) return refuse(needsCount);
        } else if (arg == "--bundles") {
            if (!count(bundles)) return refuse(needsCount);
        } else if (arg == "--network") {
            // The parse functions set worldError only when they fail, so an empty worldError here
            // means value() found no value. The same holds for the other world options below.
            if (!value(world.network) || !DeviceWorld::parseNetwork(world.network, worldError))
                return refuse(worldError.empty() ? needsValue : worldError);
        } else if (arg == "--ad-clients") {
            if (!value(world.adClients) || !DeviceWorld::parseAdClients(world.adClients, worldError))
                return refuse(worldError.empty() ? needsValue : worldError);
        } else if (arg == "--ad-client") {
            std::string text;
            if (!value(text) || !DeviceWorld::parseAdClient(text, world, worldError))
                return refuse(worldError.empty() ? needsValue : worldError);
        } else if (arg == "--carrier") {
            std::string text;
            if (!value(text) || !DeviceWorld::parseCarrier(text, worldError))
                return refuse(worldError.empty() ? needsValue : worldError);
            // The carrier and the time zone are stored only after their check. --network and
            // --ad-clients are written straight into world, but a refusal ends the program anyway.
            world.carrier = text;
        } else if (arg == "--time-zone") {
            std::string text;
            if (!value(text) || !DeviceWorld::parseTimeZone(text, worldError))
                return refuse(worldError.empty() ? needsValue : worldError);
            world.timeZone = text;
        } else if (arg == "--replace") {
            replace = true;
        } else if (arg == "-h" || arg == "--help") {
            std::string text = kUsage;
            // The versions are indented to line up with the option descriptions.
            text.replace(text.find("%s"), 2, acceptedVersions("                           ", "\n"));
            std::fputs(text.c_str(), stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return refuse("unknown option " + arg);
        } else if (image.empty()) {
            image = arg;
        } else {
            return refuse("one IMAGE only, not also " + arg);
        }
    }
    // Everything else is the single IMAGE; a second one is refused at 465.
    if (image.empty()) return refuse("no IMAGE given: make-device [OPTION]... IMAGE");

    // Only a folder with a non-empty listing stops the build. A missing or empty folder is used as
    // it is and left for create.
    auto existing = NSFileManager::contentsOfDirectoryAtPath(image);
    if (existing && !existing->empty()) {
        // Only ever replace something that is itself a device image.
        if (!replace || !DeviceImage::isDeviceImage(image)) {
            std::fprintf(stderr, "make-device: %s exists and is not empty%s\n", image.c_str(),
                         replace ? " (and is not a device image)" : "; use --replace for an existing image");
            return 1;
        }
        // The old image is removed as a whole before the new one is created in its place.
        if (!NSFileManager::removeItemAtPath(image)) {
            std::fprintf(stderr, "make-device: cannot remove the old image %s\n", image.c_str());
            return 1;
        }
    }

    std::string error;
    DeviceImage device(image);
    if (!device.create(options, error)) {
        std::fprintf(stderr, "make-device: %s\n", error.c_str());
        return 1;
    }
    // The world records go into the image right after create, before any other content is
    // installed.
    if (!DeviceWorld::install(device, world, error)) {
        std::fprintf(stderr, "make-device: %s\n", error.c_str());
        return 1;
    }
    DeviceApps apps(device, options.iosVersion);
    // Each --apps set is installed in the order it was given. The default set depends on the iOS
    // version.
    for (const auto& set : appSets) {
        auto specs = set == "default" ? DeviceApps::defaultApps(options.iosVersion)
                                      : DeviceApps::generatedApps(std::stoul(set));
        if (!apps.install(specs, error)) {
            std::fprintf(stderr, "make-device: %s\n", error.c_str());
            return 1;
        }
    }
    if (populate && !DevicePopulate(device, options.iosVersion).populate(error)) {
        std::fprintf(stderr, "make-device: %s\n", error.c_str());
        return 1;
    }
    // The || chain short-circuits, so these steps run in the order written and the first failure
    // skips the rest. Generated tweaks run once when either count is non-zero, passing the other
    // count as it is, possibly 0.
    if ((daemons && !DeviceDaemons::installDefault(device, options.iosVersion, error)) ||
        (tweaks && !DeviceTweaks::installDefault(device, error)) ||
        ((addons > 0 || bundles > 0) && !DeviceTweaks::installGenerated(device, addons, bundles, error)) ||
        (packages > 0 && !DevicePackages(device).install(DevicePackages::generatedPackages(packages), error))) {
        std::fprintf(stderr, "make-device: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
