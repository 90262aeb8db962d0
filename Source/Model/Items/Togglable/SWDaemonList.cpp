/*
 * Holds the fixed table of daemon groups and turns it into the list's members. rows gives the raw
 * groups for one Foundation version, groupTable derives the localization keys, initializeItems
 * builds one group per row that has a daemon on the device and localizes it, and localize rewrites
 * the texts later. built_ becomes true only after the first build, so a localize call before then
 * does nothing. Lookups by identifier try the group keys first, then the daemons inside each
 * group.
 */
#include "Model/Items/Togglable/SWDaemonList.h"

#include "Foundation/NSFoundationVersion.h"
#include "Services/SWLocalizationManager.h"

namespace {

// One group before its localization keys are derived; key becomes the group's identifier and the
// key of its entry in the list.
struct Row {
    const char* key;
    const char* textKey;  // the title and description keys begin with it
    std::vector<std::string> daemons;
};

// Two groups depend on the system version, so the table is built fresh for the version passed in
// rather than kept once.
std::vector<Row> rows(double foundation) {
    std::vector<std::string> log = {
        "com.apple.appsupport.cplogd", "com.apple.apsd.tcpdump.en0", "com.apple.apsd.tcpdump.pdp_ip0",
        "com.apple.aslmanager", "com.apple.awdd", "com.apple.coresymbolicationd", "com.apple.crashreportcopymobile",
        "com.apple.crash_mover", "com.apple.DumpBasebandCrash", "com.apple.DumpPanic", "com.apple.iqagent",
        "com.apple.marcoagent", "com.apple.OTACrashCopier", "com.apple.ReportCrash",
        "com.apple.ReportCrash.DirectoryService", "com.apple.ReportCrash.Jetsam", "com.apple.ReportCrash.SafetyNet",
        "com.apple.ReportCrash.StackShot", "com.apple.sharktrace", "com.apple.syslog_relay", "com.apple.syslogd"};
    // Inclusive bound: a system that reports exactly the iOS 8.1 Foundation version still gets
    // this daemon.
    if (foundation <= kSWFoundationVersion_iOS_8_1) log.push_back("com.apple.CrashHousekeeping");
    std::vector<std::string> ota = {"com.apple.awd_ice3", "com.apple.OTAPKIAssetTool", "com.apple.OTATaskingAgent",
                                    "com.apple.softwareupdateservicesd"};
    // Strict bound: from the iOS 8.0 Foundation version on, this daemon is left out of the group.
    if (foundation < kSWFoundationVersion_iOS_8_0) ota.push_back("com.apple.mobile.softwareupdated");
    return {
        {"safe", "SAFE", {"com.apple.appleprofilepolicyd", "com.apple.certui.relay", "com.apple.SpringBoard.SetupHelper"}},
        {"log", "LOG", std::move(log)},
        {"dev", "DEV", {"com.apple.chud.chum", "com.apple.chud.pilotfish", "com.apple.mobile.profile_janitor"}},
        {"ota", "OTA", std::move(ota)},
        {"icloud", "ICLOUD", {"com.apple.AOSNotification", "com.apple.itunescloudd"}},
        {"addbook", "ADDBOOK", {"com.apple.AddressBook"}},
        {"asstouch", "ASSTOUCH", {"com.apple.assistivetouchd"}},
        {"airprint", "AIRPRINT", {"com.apple.printd"}},
        {"vib", "VIB", {"com.apple.vibrationmanagerd"}},
        {"splight", "SPLIGHT", {"com.apple.searchd", "com.apple.search.appindexer"}},
        {"chiwlan", "CHIWLAN", {"com.apple.wapic", "com.apple.wifi.wapic"}},
        {"admlite", "ADMLITE", {"com.apple.AdminLite"}},
        {"backup", "BACKUP", {"com.apple.backupd"}},
        {"voice", "VOICE",
         {"com.apple.assistant.analyzer", "com.apple.assistant_service", "com.apple.assistantd", "com.apple.scrod",
          "com.apple.VoiceOverTouch", "com.apple.voiced", "com.apple.vsassetd"}},
        {"access", "ACCESS",
         {"com.apple.accessoryd", "com.apple.iap2d", "com.apple.iapauthd", "com.apple.iaptransportd", "com.apple.iapd",
          "com.apple.midiserver-ios", "com.apple.mobile.accessory_device_arbitrator", "com.apple.powerlog",
          "com.apple.storage_mounter"}},
        {"game", "GAME", {"com.apple.gamed"}},
        {"passbook", "PASSBOOK", {"com.apple.passd"}},
        {"vpn", "VPN", {"com.apple.racoon"}},
        {"tether", "TETHER", {"com.apple.MobileInternetSharing"}},
        {"twitter", "TWITTER", {"com.apple.twitterd"}},
        {"weibo", "WEIBO", {"com.apple.weibod"}},
        {"wipe", "WIPE", {"com.apple.mobile.obliteration"}},
        {"datamig", "DATAMIG", {"com.apple.datamigrator"}},
        {"health", "HEALTH", {"com.apple.healthd"}},
        {"home", "HOMEKIT", {"com.apple.homed"}},
    };
}

}  // namespace

// The list itself has an empty identifier; its members come from initializeItems.
SWDaemonList::SWDaemonList() : SWTogglableItemList("") {}

// The keys are the text key with a suffix appended: the row "LOG" gives "LOGDAEMONLBL" and
// "LOGDAEMONMSG". The daemon identifiers are moved out of the rows, which belong to this call
// alone.
std::vector<SWDaemonGroupEntry> SWDaemonList::groupTable(double foundationVersion) {
    std::vector<SWDaemonGroupEntry> table;
    for (auto& row : rows(foundationVersion)) {
        const std::string textKey = row.textKey;
        table.push_back({row.key, textKey + "DAEMONLBL", textKey + "DAEMONMSG", std::move(row.daemons)});
    }
    return table;
}

// Each call rebuilds the table from the running system's Foundation version.
std::vector<SWDaemonGroupEntry> SWDaemonList::groupTable() { return groupTable(NSFoundationVersionNumber()); }

// Groups are keyed by their row key in table order; a row whose daemons are all absent yields
// nullptr and is skipped.
SWTogglableItemDictionary SWDaemonList::initializeItems() {
    SWTogglableItemDictionary groups;
    for (const auto& entry : groupTable()) {
        if (auto group = SWDaemonGroup::initWithIdentifier(entry.key, entry.daemonIdentifiers))
            groups.setObject(std::move(group), entry.key);
    }
    // Runs before built_ is set, so the new groups get their texts even though localize would
    // still return early; after that, localize works on the stored items instead of this local
    // dictionary.
    localizeGroups(groups, *SWLocalizationManager::sharedLocalizationManager());
    built_.store(true);
    return groups;
}

void SWDaemonList::localize() { localize(*SWLocalizationManager::sharedLocalizationManager()); }

// Returns early until initializeItems has finished, because until then there are no stored groups
// to change.
void SWDaemonList::localize(const SWLocalizationManager& manager) {
    if (!built_.load()) return;
    localizeGroups(protectedItems(), manager);
}

// Walks the table rather than the groups, so the text keys come from one place; a table row with
// no group in the dictionary is skipped.
void SWDaemonList::localizeGroups(const SWTogglableItemDictionary& groups, const SWLocalizationManager& manager) {
    for (const auto& entry : groupTable()) {
        const auto* group = groups.objectForKey(entry.key);
        if (!group) continue;
        (*group)->setTitle(manager.localizedStringForKey(entry.titleKey));
        (*group)->setItemDescription(manager.localizedStringForKey(entry.descriptionKey));
    }
}

// Group keys are tried first, so a group key shadows a daemon of the same identifier. Then each
// member that is itself a list is searched in the dictionary's iteration order, and the first hit
// wins.
std::shared_ptr<SWTogglableItem> SWDaemonList::itemWithIdentifier(const std::string& identifier) {
    if (auto group = SWTogglableItemList::itemWithIdentifier(identifier)) return group;
    for (const auto& [key, group] : protectedItems()) {
        // Groups are SWDaemonGroup, which is a list, so the cast succeeds for them; members of any
        // other kind are passed over.
        if (auto list = std::dynamic_pointer_cast<SWTogglableItemList>(group)) {
            if (auto daemon = list->itemWithIdentifier(identifier)) return daemon;
        }
    }
    return nullptr;
}
