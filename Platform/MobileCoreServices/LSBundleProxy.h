#pragma once
// The application registry's view of one installed bundle (an application or
// an extension). Every value may be missing, as on a device; URLs are file
// URLs and are given by their path.

#include <optional>
#include <string>
#include <vector>

struct LSBundleRecord;

class LSBundleProxy {
public:
    virtual ~LSBundleProxy() = default;

    const std::optional<std::string>& bundleContainerURL() const { return bundleContainerURL_; }
    const std::optional<std::string>& bundleExecutable() const { return bundleExecutable_; }
    const std::optional<std::string>& bundleIdentifier() const { return bundleIdentifier_; }
    const std::optional<std::string>& bundleURL() const { return bundleURL_; }
    const std::optional<std::string>& dataContainerURL() const { return dataContainerURL_; }
    const std::optional<std::string>& localizedName() const { return localizedName_; }
    // The URL schemes the bundle declares, in lower case (see LSBundleRecord).
    const std::vector<std::string>& claimedURLSchemes() const { return claimedURLSchemes_; }

protected:
    LSBundleProxy() = default;

    // Takes the bundle's values from what the registry read of its
    // Info.plist.
    void setBundle(const LSBundleRecord& record, const std::string& bundlePath);

    std::optional<std::string> bundleContainerURL_;
    std::optional<std::string> bundleExecutable_;
    std::optional<std::string> bundleIdentifier_;
    std::optional<std::string> bundleURL_;
    std::optional<std::string> dataContainerURL_;
    std::optional<std::string> localizedName_;
    std::vector<std::string> claimedURLSchemes_;
};
