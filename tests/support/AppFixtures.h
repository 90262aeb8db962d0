#pragma once
// Fixtures of installed applications that tests of the registry and the
// catalogue share.

#include <string>

#include "DeviceApps.h"

class DeviceImage;

namespace SWTest {

// A user application of that identifier, its bundle and display name both
// name.
DeviceAppSpec userApp(const std::string& identifier, const std::string& name);

// Installs one application into the running device ("/") in the layout of
// its iOS version; a failed install fails the test.
DeviceInstalledApp install(const DeviceAppSpec& spec);

// Where that application lies: the folder holds the container metadata and
// "Linked.app".
inline constexpr const char* kLinkedApplicationFolder = "/private/var/mobile/Media/Outside";

// A complete application "com.example.linked" (Linked.app with its
// executable) in a container-like folder outside every application folder,
// and links to it named like a user application's container (in
// userContainerFolder) and like a system application ("/Applications/
// Linked.app"). Answers whether everything was made.
bool makeLinkedApplicationOutsideContainers(const DeviceImage& device, const std::string& userContainerFolder);

}  // namespace SWTest
