/*
 * Builds a restore object from the package workspace and daemon list, refusing either one missing,
 * then enables and applies each togglable list in turn.
 */
#include "Model/SWSystemRestore.h"

#include "Foundation/NSException.h"

SWSystemRestore::SWSystemRestore(std::shared_ptr<SWPackageWorkspace> packageWorkspace,
                                 std::shared_ptr<SWDaemonList> daemonList)
    : daemonList_(std::move(daemonList)), packageWorkspace_(std::move(packageWorkspace)) {
    // The members are checked rather than the parameters, since the parameters have already been
    // moved from.
    if (!packageWorkspace_ || !daemonList_)
        throw NSException(NSInternalInconsistencyException,
                          "Invalid parameter not satisfying: packageWorkspace && daemonList");
}

void SWSystemRestore::restore() {
    // A list the workspace does not hand back is skipped by the loop rather than failing the
    // restore.
    const std::shared_ptr<SWTogglableItemList> lists[] = {packageWorkspace_->CSAddonList(),
                                                           packageWorkspace_->prefBundleList(), daemonList_};
    for (const auto& list : lists) {
        if (!list) continue;
        list->setEnabledState(true);
        list->applyChanges();
    }
}
