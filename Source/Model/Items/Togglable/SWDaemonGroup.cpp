/*
 * Builds a group from a list of daemon identifiers: each identifier is turned into a daemon,
 * identifiers with no daemon on the device are dropped, and the rest become members under their
 * own identifiers.
 */
#include "Model/Items/Togglable/SWDaemonGroup.h"

#include "Model/Items/Togglable/SWDaemon.h"

SWDaemonGroup::SWDaemonGroup(const std::string& identifier, SWTogglableItemDictionary daemons)
    : SWTogglableItemList(identifier) {
    setProtectedItems(std::move(daemons));
}

std::shared_ptr<SWDaemonGroup> SWDaemonGroup::initWithIdentifier(const std::string& identifier,
                                                                 const std::vector<std::string>& daemonIdentifiers) {
    SWTogglableItemDictionary daemons;
    for (const auto& daemonIdentifier : daemonIdentifiers) {
        if (auto daemon = SWDaemon::initWithIdentifier(daemonIdentifier)) daemons.setObject(std::move(daemon), daemonIdentifier);
    }
    // A group whose daemons are all absent would have nothing to switch, so none is made.
    if (daemons.empty()) return nullptr;
    return std::shared_ptr<SWDaemonGroup>(new SWDaemonGroup(identifier, std::move(daemons)));
}
