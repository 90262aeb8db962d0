#pragma once
// Inside a device sandbox the root file system is the sandbox's own, empty
// one; the device image states the system partition's size and free space in
// this list ("Size", "FreeSize", bytes), which then answers for the file
// system of "/" while nothing is written on it
// (NSFileManager::attributesOfFileSystemForPath). A device without the list,
// and a root that holds something, answer what the kernel says.

inline constexpr const char* kSWSystemPartitionPlistPath = "/System/Library/CoreServices/SystemPartition.plist";
inline constexpr const char* kSWSystemPartitionSizeKey = "Size";
inline constexpr const char* kSWSystemPartitionFreeSizeKey = "FreeSize";
