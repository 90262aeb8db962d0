// Software-update downloads and their assets.

#include "DevicePlanter.h"

namespace DevicePopulateSteps {

void plantUpdates(Planter& p) {
    Tags unit = {"OTAUPDATES"};
    // The payload is untagged and mnt1 is recorded with the step's tag, so mnt1 is taken as one
    // unit.
    p.bulkFile("/private/var/MobileSoftwareUpdate/mnt1/payload.bin");
    p.record("/private/var/MobileSoftwareUpdate/mnt1", unit);
    p.bulkFile("/private/var/MobileSoftwareUpdate/update.zip", unit);
    p.link("/private/var/MobileSoftwareUpdate/etc", "/etc", {Tag::Keep});
    p.file(home("MobileSoftwareUpdate/restore.plist"), unit);
    const std::string assets = lib("Assets");
    // Each folder gets one payload under "<uuidFor(folder)>.asset/AssetData" and is recorded whole
    // with the step's tag.
    for (const char* folder : {"com_apple_MobileAsset_SoftwareUpdate", "com_apple_MobileAsset_SoftwareUpdateDocumentation",
                               "com_apple_MobileAsset_SoftwareUpdat_Legacy"}) {
        p.bulkFile(assets + "/" + folder + "/" + uuidFor(folder) + ".asset/AssetData/payload.bin");
        p.record(assets + "/" + folder, unit);
    }
    // An asset folder that is not a software-update folder is kept beside those taken.
    p.file(assets + "/com_apple_MobileAsset_DictionaryServices_dictionary2/dictionary.asset", {Tag::Keep});
    const std::string system = "/private/var/MobileAsset/Assets";
    // Only two folders are taken under the system asset path. The folder named like the third one
    // above is kept here, as is the font asset.
    for (const char* folder : {"com_apple_MobileAsset_SoftwareUpdate", "com_apple_MobileAsset_SoftwareUpdateDocumentation"}) {
        p.bulkFile(system + "/" + folder + "/" + uuidFor(folder) + ".asset/AssetData/payload.bin");
        p.record(system + "/" + folder, unit);
    }
    p.file(system + "/com_apple_MobileAsset_SoftwareUpdat_Legacy/keep.asset", {Tag::Keep});
    p.file(system + "/com_apple_MobileAsset_Font5/font.asset", {Tag::Keep});
}

}  // namespace DevicePopulateSteps
