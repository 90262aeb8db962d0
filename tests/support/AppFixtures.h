#pragma once
// Fixtures of installed applications that tests of the registry and the
// catalogue share.

#include <string>

class DeviceImage;

namespace SWTest {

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
