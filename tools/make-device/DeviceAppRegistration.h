#pragma once
// Registers installed applications with the application registry's database
// (kLSRegistrationDatabasePath), as the device's installer tells its registry
// of every application it installs: the registry reads each bundle once here
// and answers from the database afterwards.

#include <string>
#include <vector>

#include "DeviceApps.h"

class DeviceImage;

// Reads the applications' bundles as the registry does and writes their
// records into the image's database (root's, mode 0644), keeping the records
// of other applications. The file is given a modification time later than
// any folder it records (waiting for the file system's clock to move on when
// needed), so the records stand from the moment this returns.
// Images below iOS 8 have no bundle containers and are left alone. Answers
// false (with a reason in error) when the database cannot be written.
bool registerInstalledApps(const DeviceImage& image, double foundation, const std::vector<DeviceInstalledApp>& apps,
                           std::string& error);
