// Container metadata and the bundle records beside it: the metadata's
// identifier and recorded folder as the container index reads them, and a bundle's Info.plist and
// entitlements as the application registry reads them. All lie in folders
// the mobile user can write.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "MobileContainerManager/MCMContainer.h"
#include "MobileCoreServices/LSApplicationWorkspace.h"

namespace {

const std::vector<std::string>& vocabulary() {
    static const std::vector<std::string> words = {
        kMCMMetadataIdentifierKey, kMCMMetadataContentClassKey, kMCMMetadataUUIDKey, kMCMMetadataSchemaVersionKey,
        kMCMMetadataFolderInodeKey,
        "CFBundleIdentifier", "CFBundleExecutable", "CFBundleDisplayName", "CFBundleName",
        "com.apple.security.application-groups", "com.apple.security.system-groups", "group.com.example",
        "com.example.app", "", "..", "/"};
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string plist = SWFuzz::plistBytes(bytes, size, vocabulary());
    std::string container = SWFuzz::scratchFolder() + "/Container";
    SWFuzz::writeScratchFile(std::string("Container/") + kMCMMetadataFileName, plist);
    auto identifier = MCMContainer::identifierInMetadataOfContainerAtPath(container);
    SW_FUZZ_CHECK(!identifier || !identifier->empty());
    auto claim = MCMContainer::claimInMetadataOfContainerAtPath(container);
    SW_FUZZ_CHECK(claim.has_value() == identifier.has_value());
    SW_FUZZ_CHECK(!claim || claim->identifier == *identifier);

    std::string bundle = SWFuzz::scratchFolder() + "/Bundle/App.app";
    SWFuzz::writeScratchFile("Bundle/App.app/Info.plist", plist);
    SWFuzz::writeScratchFile(std::string("Bundle/App.app/") + kLSEntitlementsFileName, plist);
    if (auto proxy = LSApplicationProxy::applicationProxyForBundleAtPath(bundle, kLSApplicationTypeUser)) {
        SW_FUZZ_CHECK(proxy->bundleIdentifier() && !proxy->bundleIdentifier()->empty());
        SW_FUZZ_CHECK(proxy->bundleURL() == bundle);
        for (const auto& [group, path] : proxy->groupContainerURLs()) SW_FUZZ_CHECK(!group.empty());
    }
    return 0;
}
