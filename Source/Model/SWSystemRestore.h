#pragma once
// Switches back on everything the user may have switched off: every add-on,
// every preference bundle and every launch daemon of the daemon list (never
// a daemon outside its table). Each list is wanted enabled as a whole and
// applied; what is already enabled is left as it is, so a device with
// nothing switched off sees no change at all. Failures of single items stay
// silent, nothing is logged, and no respring or reboot follows.
//
// The add-on and preference-bundle lists are the package workspace's, so
// restoring waits until its first load has finished. A restore object holds
// its two collaborators and nothing else; the composition root makes a fresh
// one for every request.

#include <memory>

#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/Packages/SWPackageWorkspace.h"

class SWSystemRestore {
public:
    // Both are required: a missing one is a programming error
    // (NSInternalInconsistencyException).
    SWSystemRestore(std::shared_ptr<SWPackageWorkspace> packageWorkspace, std::shared_ptr<SWDaemonList> daemonList);

    const std::shared_ptr<SWDaemonList>& daemonList() const { return daemonList_; }
    const std::shared_ptr<SWPackageWorkspace>& packageWorkspace() const { return packageWorkspace_; }

    // Add-ons, then preference bundles, then daemons, on the calling thread.
    void restore();

private:
    const std::shared_ptr<SWDaemonList> daemonList_;
    const std::shared_ptr<SWPackageWorkspace> packageWorkspace_;
};
