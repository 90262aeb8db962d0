#pragma once
// An application extension ("PlugIns/*.appex" in its application's bundle)
// as the registry lists it; its data container is the container manager's.

#include <memory>
#include <string>

#include "MobileCoreServices/LSBundleProxy.h"

class LSPlugInKitProxy : public LSBundleProxy {
public:
    // The extension bundle at a path; nullptr when it is no bundle.
    static std::shared_ptr<LSPlugInKitProxy> pluginKitProxyForBundleAtPath(const std::string& bundlePath);

private:
    friend class LSApplicationProxy;
    LSPlugInKitProxy() = default;
    static std::shared_ptr<LSPlugInKitProxy> make(const LSBundleRecord& record, const std::string& bundlePath,
                                                  class LSContainerLookup& lookup);
};
