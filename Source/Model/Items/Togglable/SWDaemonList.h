#pragma once
// The launch daemons a user may switch off, in fixed groups (logging and
// crash reports, diagnostics, over-the-air updates, ...). Groups whose
// daemons are none of them on the device are left out, and so are the
// daemons of a group that are not there. Daemons outside the table are
// never touched.
//
// The groups' titles and descriptions come from the language tables; the
// composition root calls localize again whenever the user language changes.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Model/Items/Togglable/SWDaemonGroup.h"
#include "Model/Items/Togglable/SWTogglableItemList.h"

class SWLocalizationManager;

// One row of the table.
struct SWDaemonGroupEntry {
    std::string key;             // "log"
    std::string titleKey;        // "LOGDAEMONLBL"
    std::string descriptionKey;  // "LOGDAEMONMSG"
    std::vector<std::string> daemonIdentifiers;
};

class SWDaemonList : public SWTogglableItemList {
public:
    SWDaemonList();

    // The table for a system of that Foundation version, in display order;
    // a few daemons came and went with the releases.
    static std::vector<SWDaemonGroupEntry> groupTable(double foundationVersion);
    // The table for the running system.
    static std::vector<SWDaemonGroupEntry> groupTable();

    // Sets every group's title and description from the shared localization
    // manager (or the one given). Before the groups are built it does
    // nothing; they are localized as they are built.
    void localize();
    void localize(const SWLocalizationManager& manager);

    // The group under that key, else the first daemon of that identifier in
    // any group, else nullptr.
    std::shared_ptr<SWTogglableItem> itemWithIdentifier(const std::string& identifier) override;

protected:
    SWTogglableItemDictionary initializeItems() override;

private:
    static void localizeGroups(const SWTogglableItemDictionary& groups, const SWLocalizationManager& manager);

    std::atomic<bool> built_{false};
};
