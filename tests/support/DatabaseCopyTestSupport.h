#pragma once
// What the tests of the messages database share inside a device: the mobile
// user, who owns the database and the files beside it; root's caches, where
// a run must leave no copy of it; root's own files that the mobile user names
// a second time beside the database.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "Foundation/NSFileManager.h"

namespace SWTest {

inline constexpr uid_t kMobileUser = 501;
inline const std::string kRootCaches = "/private/var/root/Library/Caches";
inline const std::string kRootSecret = "/private/var/root/secret";
inline const std::string kRootDaemonPreferences = "/private/var/root/Library/Preferences/com.example.daemon.plist";

// Gives the item (not what a link names) to the mobile user.
inline void chownMobile(const std::string& path) {
    ASSERT_EQ(lchown(path.c_str(), kMobileUser, kMobileUser), 0) << path;
}

// Copies of the database in root's caches, by name.
inline std::set<std::string> leftDatabaseCopies() {
    std::set<std::string> names;
    for (const auto& name : NSFileManager::contentsOfDirectoryAtPath(kRootCaches).value_or(std::vector<std::string>{}))
        if (name.starts_with("com.fernhollow.sweepora.database.")) names.insert(name);
    return names;
}

}  // namespace SWTest
