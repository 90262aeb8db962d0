// The installed packages, "rc" leftovers among them, and what the
// dependencies step purges.

#include "DevicePlanter.h"

#include "DevicePackages.h"

namespace DevicePopulateSteps {

void plantPackages(Planter& p) {
    // Does nothing if an earlier step failed.
    if (!p.ok()) return;
    DevicePackages packages(p.image());
    std::string error;
    const auto specs = DevicePackages::defaultPackages();
    // Reset, install and diversions run in this order, and the first that fails stops the rest.
    // The error it set is handed to the planter.
    if (!packages.reset(error) || !packages.install(specs, error) ||
        !packages.addDiversions(DevicePackages::defaultDiversions(), error)) {
        p.fail(error);
        return;
    }
    for (const auto& spec : specs) {
        const std::string info = std::string("/private/var/lib/dpkg/info/") + spec.identifier;
        // A status ending in " config-files" makes the .list and .postrm expected to be purged.
        // One ending in " not-installed" records nothing. Any other status keeps the .list and
        // every file of the package.
        if (spec.status.ends_with(" config-files")) {
            p.record(info + ".list", {Tag::Purged});
            p.record(info + ".postrm", {Tag::Purged});
        } else if (!spec.status.ends_with(" not-installed")) {
            p.record(info + ".list", {Tag::Keep});
            for (const auto& path : spec.files) p.record(path, {Tag::Keep});
        }
    }
}

}  // namespace DevicePopulateSteps
