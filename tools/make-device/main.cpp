// make-device: builds a device image, a folder that tools/device-run uses as
// the root of a device sandbox.
//
//   make-device [--ios VERSION] [--model IDENTIFIER] [--language CODE]
//               [--locale LOCALE] [--appearance light|dark] [--apps default|COUNT]... [--populate]
//               [--tweaks] [--addons COUNT] [--bundles COUNT] [--packages COUNT]
//               [--daemons] [--network wifi|cellular|none|FLAG,...]
//               [--ad-clients fill|fail|silent] [--ad-client SERVICE=START,BANNER,INTERSTITIAL[,DELAY]]...
//               [--carrier none|MCC:ISO[:NAME]] [--time-zone ZONE] [--replace] IMAGE
//
// --apps default installs a small realistic set of applications; --apps COUNT
// installs COUNT generated user applications (both may be given). --populate
// fills the device with what months of use leave behind, for every cleanup
// step to find, beside plenty that no step may touch (DevicePopulate.h); it
// installs the default applications itself, a realistic package database
// (DevicePackages.h) and themes (DeviceThemes.h). --tweaks installs a small realistic set of
// add-ons and preference bundles (DeviceTweaks.h); --addons and --bundles
// generate that many add-ons (over the three add-on folders) and
// preference-bundle entries. --packages COUNT adds COUNT generated packages
// with their files to the package database, for measurements. --daemons
// installs a realistic set of launch daemons (DeviceDaemons.h). --appearance
// stores the device's light or dark appearance choice (none: light).
//
// What the device knows of the world (DeviceWorld.h): --network sets what
// reachability reports (default none: the sandbox has no network); wifi,
// cellular, or reachability flag names joined by commas. --ad-clients sets
// what every simulated ad client does (default fill); --ad-client overrides
// one service (AdMob, AdColony, MoPub): START ready|raise|silent, BANNER
// fill|fail|silent, INTERSTITIAL fill|fail|expired|silent, DELAY seconds
// before each answer. --carrier puts a SIM card of that mobile country code
// and ISO country code in (default none); --time-zone links the system time
// zone (default none: the system reports GMT).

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

namespace {

int usage() {
    std::fputs("usage: make-device [--ios VERSION] [--model IDENTIFIER] [--language CODE] [--locale LOCALE] "
               "[--appearance light|dark] [--apps default|COUNT]... [--populate] [--tweaks] [--addons COUNT] [--bundles COUNT] "
               "[--packages COUNT] [--daemons] [--network wifi|cellular|none|FLAG,...] "
               "[--ad-clients fill|fail|silent] [--ad-client SERVICE=START,BANNER,INTERSTITIAL[,DELAY]]... "
               "[--carrier none|MCC:ISO[:NAME]] [--time-zone ZONE] [--replace] IMAGE\n",
               stderr);
    return 2;
}

// A world option that is missing its value or has an unusable one.
int worldUsage(const std::string& error) {
    if (error.empty()) return usage();
    std::fprintf(stderr, "make-device: %s\n", error.c_str());
    return 2;
}

}  // namespace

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
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto count = [&](size_t& out) {
            std::string text;
            if (!value(text) || text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
                return false;
            out = std::stoul(text);
            return true;
        };
        if (arg == "--ios") {
            if (!value(options.iosVersion)) return usage();
        } else if (arg == "--model") {
            if (!value(options.model)) return usage();
        } else if (arg == "--language") {
            if (!value(options.language)) return usage();
        } else if (arg == "--locale") {
            if (!value(options.locale)) return usage();
        } else if (arg == "--appearance") {
            if (!value(options.appearance) || (options.appearance != "light" && options.appearance != "dark"))
                return usage();
        } else if (arg == "--apps") {
            std::string set;
            if (!value(set)) return usage();
            if (set != "default" && (set.empty() || set.find_first_not_of("0123456789") != std::string::npos ||
                                     set.size() > 6))
                return usage();
            appSets.push_back(set);
        } else if (arg == "--packages") {
            if (!count(packages)) return usage();
        } else if (arg == "--populate") {
            populate = true;
        } else if (arg == "--daemons") {
            daemons = true;
        } else if (arg == "--tweaks") {
            tweaks = true;
        } else if (arg == "--addons") {
            if (!count(addons)) return usage();
        } else if (arg == "--bundles") {
            if (!count(bundles)) return usage();
        } else if (arg == "--network") {
            if (!value(world.network) || !DeviceWorld::parseNetwork(world.network, worldError)) return worldUsage(worldError);
        } else if (arg == "--ad-clients") {
            if (!value(world.adClients) || !DeviceWorld::parseAdClients(world.adClients, worldError)) return worldUsage(worldError);
        } else if (arg == "--ad-client") {
            std::string text;
            if (!value(text) || !DeviceWorld::parseAdClient(text, world, worldError)) return worldUsage(worldError);
        } else if (arg == "--carrier") {
            std::string text;
            if (!value(text) || !DeviceWorld::parseCarrier(text, worldError)) return worldUsage(worldError);
            world.carrier = text;
        } else if (arg == "--time-zone") {
            std::string text;
            if (!value(text) || !DeviceWorld::parseTimeZone(text, worldError)) return worldUsage(worldError);
            world.timeZone = text;
        } else if (arg == "--replace") {
            replace = true;
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (image.empty()) {
            image = arg;
        } else {
            return usage();
        }
    }
    if (image.empty()) return usage();

    auto existing = NSFileManager::contentsOfDirectoryAtPath(image);
    if (existing && !existing->empty()) {
        // Only ever replace something that is itself a device image.
        if (!replace || !DeviceImage::isDeviceImage(image)) {
            std::fprintf(stderr, "make-device: %s exists and is not empty%s\n", image.c_str(),
                         replace ? " (and is not a device image)" : "; use --replace for an existing image");
            return 1;
        }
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
    if (!DeviceWorld::install(device, world, error)) {
        std::fprintf(stderr, "make-device: %s\n", error.c_str());
        return 1;
    }
    DeviceApps apps(device, options.iosVersion);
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
    if ((daemons && !DeviceDaemons::installDefault(device, options.iosVersion, error)) ||
        (tweaks && !DeviceTweaks::installDefault(device, error)) ||
        ((addons > 0 || bundles > 0) && !DeviceTweaks::installGenerated(device, addons, bundles, error)) ||
        (packages > 0 && !DevicePackages(device).install(DevicePackages::generatedPackages(packages), error))) {
        std::fprintf(stderr, "make-device: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
