#pragma once
// A togglable file that a package installed. The package manager's list of
// the package's files follows the switch: disabling adds the disabled path
// to it and enabling removes it again, so that removing the package takes
// the file away in either state. The enabled path stays listed throughout.

#include <memory>
#include <mutex>

#include "Model/Items/Togglable/SWTogglableFile.h"
#include "Model/Packages/SWPackage.h"

class SWTogglablePkgFile : public SWTogglableFile {
public:
    using SWTogglableFile::SWTogglableFile;

    // Set by the package workspace once it has matched the file's paths
    // against the package manager; nullptr while no installed package owns
    // the file.
    std::shared_ptr<SWPackage> package() const;
    void setPackage(std::shared_ptr<SWPackage> package);

    // The inherited move, then the list edit when the move was made. The
    // answer is the move's; a list that cannot be edited does not undo it.
    bool applyChanges() override;

private:
    mutable std::mutex packageMutex_;
    std::shared_ptr<SWPackage> package_;
};
