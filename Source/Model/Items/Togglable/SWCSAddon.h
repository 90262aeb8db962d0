#pragma once
// A dynamic-library add-on of the code-injection framework, switched by
// renaming its library between "Name.dylib" and "Name.disabled". Its title
// is the library's name until the package workspace gives it its package's;
// its icon is its package's until one is set.

#include <mutex>
#include <optional>
#include <string>

#include "Model/Items/Togglable/SWTogglablePkgFile.h"

class SWCSAddon : public SWTogglablePkgFile {
public:
    // Made through SWTogglableFile::initWithIdentifier<SWCSAddon>.
    SWCSAddon(Key key, std::string identifier, std::string enabledPath, std::string disabledPath);

    static std::optional<std::string> enabledExtension() { return "dylib"; }
    static std::optional<std::string> disabledExtension() { return "disabled"; }

    // The stored icon; while none is stored, the owning package's icon is
    // taken (and kept once there is one).
    std::optional<NSURL> iconURL() const override;
    void setIconURL(std::optional<NSURL> iconURL) override;

private:
    mutable std::mutex iconMutex_;
    mutable std::optional<NSURL> iconURL_;
};
