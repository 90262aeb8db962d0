#pragma once
// A launch daemon switched by moving its property list: enabled while the
// list lies in a launch daemons folder, disabled while it lies in the backup
// folder beside it ("LaunchDaemonsBAK"), which the launch service never
// reads. The change takes effect when the launch service starts again, at
// the next reboot.
//
// A daemon may have a list in the system's folder and in the one for
// packages; each is a member (a togglable file), and the daemon counts as
// enabled while any of them is. Applying moves each list through the safe
// primitives of its togglable file, then gives every list the owner root,
// the group wheel and the mode 0644 the launch service insists on (a linked
// list gets the owner on the link itself; its target is left alone).

#include <memory>
#include <string>
#include <vector>

#include "Model/Items/Togglable/SWTogglableFile.h"
#include "Model/Items/Togglable/SWTogglableItemList.h"

class SWFileDaemon : public SWTogglableItemList {
public:
    // The enabled and the backup folder of each place, in the order the
    // places are read.
    struct Folders {
        const char* enabled;
        const char* disabled;
    };
    static const std::vector<Folders>& folders();

    // The daemon whose lists are named identifier + ".plist", or nullptr
    // when none lies in any of the four folders. Members are keyed by the
    // identifier followed by their index ("com.apple.syslogd0"). An empty
    // identifier is a programming error (NSInternalInconsistencyException).
    static std::shared_ptr<SWFileDaemon> initWithIdentifier(const std::string& identifier);

    // The lists, in member order.
    const std::vector<std::shared_ptr<SWTogglableFile>>& files() const { return files_; }

    bool prefersEnabledState() const override { return true; }
    // Applies every member, then repairs owner, group and mode of every list
    // wherever it lies, also when nothing moved. Answers whether anything
    // moved.
    bool applyChanges() override;

private:
    SWFileDaemon(const std::string& identifier, std::vector<std::shared_ptr<SWTogglableFile>> files);

    const std::vector<std::shared_ptr<SWTogglableFile>> files_;
};
