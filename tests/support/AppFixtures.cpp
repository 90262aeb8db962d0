#include "AppFixtures.h"

#include <gtest/gtest.h>

#include "DeviceImage.h"
#include "Foundation/NSFoundationVersion.h"
#include "MobileContainerManager/MCMContainer.h"

namespace SWTest {

DeviceAppSpec userApp(const std::string& identifier, const std::string& name) {
    DeviceAppSpec spec;
    spec.identifier = identifier;
    spec.name = name;
    spec.displayName = name;
    return spec;
}

DeviceInstalledApp install(const DeviceAppSpec& spec) {
    std::string error;
    auto installed = DeviceApps(DeviceImage("/"), SWSystemProductVersion().value_or("")).install(spec, error);
    EXPECT_TRUE(installed.has_value()) << error;
    return installed.value_or(DeviceInstalledApp{});
}

bool makeLinkedApplicationOutsideContainers(const DeviceImage& device, const std::string& userContainerFolder) {
    const std::string outside = kLinkedApplicationFolder;
    return device.writePlist(outside + "/" + kMCMMetadataFileName,
                             PlistValue::Dictionary{{kMCMMetadataIdentifierKey, "com.example.linked"}}) &&
           device.writePlist(outside + "/Linked.app/Info.plist",
                             PlistValue::Dictionary{{"CFBundleIdentifier", "com.example.linked"},
                                                    {"CFBundleExecutable", "Linked"}}) &&
           device.writeFile(outside + "/Linked.app/Linked", "x", 0755) &&
           device.makeLink(userContainerFolder + "/0BAD0000-0000-4000-8000-000000000001", outside) &&
           device.makeLink("/Applications/Linked.app", outside + "/Linked.app");
}

}  // namespace SWTest
