// Battery logs and the power log's own system group container.

#include "DevicePlanter.h"

#include "Foundation/NSFoundationVersion.h"
#include "MobileContainerManager/MCMContainer.h"

namespace DevicePopulateSteps {

void plantBattery(Planter& p) {
    // Nothing battery-related is planted before iOS 8.
    if (p.foundation() < kSWFoundationVersion_iOS_8_0) return;
    Tags unit = {"BATTERYDATA"};
    const std::string archives = lib("BatteryLife/Archives");
    // The day cycles through 1 to 28 (i = 30 gives day 3), and the 8-character suffix keeps names
    // distinct when days repeat.
    for (size_t i = 0; i < p.bulk(); ++i)
        p.bulkFile(archives + fmt::format("/powerlog_2024-02-{:02}_{}.PLSQL.gz", 1 + i % 28, uuidFor("pl" + std::to_string(i)).substr(0, 8)), unit);
    p.file(archives + "/Upload/pending.PLSQL.gz");
    // The Upload folder is recorded whole, so its pending file is untagged.
    p.record(archives + "/Upload", unit);
    p.bulkFile(lib("BatteryLife/CurrentPowerlog.PLSQL"), {Tag::Keep});
    // The power log's group container is planted only from iOS 9.2 on.
    if (p.foundation() < kSWFoundationVersion_iOS_9_2) return;
    // The power log's own system group container: only archives at exactly
    // that depth and older than a week are taken.
    const std::string group = std::string(kMCMSharedSystemDataFolder) + "/" + uuidFor("systemgroup.com.apple.powerlog");
    // The metadata makes the folder read as that group's container, with a UUID equal to the
    // folder's own name.
    p.plist(group + "/" + kMCMMetadataFileName,
            PlistValue::Dictionary{{kMCMMetadataIdentifierKey, "systemgroup.com.apple.powerlog"},
                                   {kMCMMetadataContentClassKey, 13},
                                   {kMCMMetadataUUIDKey, NSStringPathAdditions::lastPathComponent(group)},
                                   {kMCMMetadataSchemaVersionKey, 1}});
    const std::string groupArchives = group + "/Library/BatteryLife/Archives";
    // The archives aged 30 and 9 days are both older than a week, so both are taken; each gets a
    // size seeded from a different name.
    p.file(groupArchives + "/powerlog_2024-01-01_old.PLSQL.gz", unit, bulkSize(groupArchives + "/old"), 30);
    p.file(groupArchives + "/powerlog_2024-01-02_old.PLSQL.gz", unit, bulkSize(groupArchives + "/old2"), 9);
    // Only two days old, so it must survive.
    p.file(groupArchives + "/powerlog_recent.PLSQL.gz", {Tag::Keep}, 0, 2);
    // Old enough, but one folder too deep, so kept.
    p.file(groupArchives + "/Nested/powerlog_deeper.PLSQL.gz", {Tag::Keep}, 0, 30);
    p.file(group + "/Library/BatteryLife/CurrentPowerlog.PLSQL", {Tag::Keep}, 0, 30);
    // Another system group's old file, which the step must leave.
    const std::string other = std::string(kMCMSharedSystemDataFolder) + "/" + uuidFor("systemgroup.com.apple.configurationprofiles");
    p.file(other + "/Library/ConfigurationProfiles/profile.plist", {Tag::Keep}, 0, 30);
}

}  // namespace DevicePopulateSteps
