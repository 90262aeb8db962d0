#pragma once
// Deletes the package sources' downloaded lists: the regular files directly
// in the package tool's list folder and in Cydia's own. Folders (the
// "partial" folder of unfinished downloads), links and anything unreadable
// stay. The answer says whether every list file went.
//
// Cydia's folder lies in the mobile user's caches, so the folders are opened
// through root's links only and the entries are removed by name within the
// folder opened: no link planted there leads the removal anywhere else.

#include <string>
#include <vector>

class SWAptSourcesClearer {
public:
    // Whether every list file is gone: NO when a removal failed or a folder
    // is there but could not be opened as root's.
    bool clear() const;

    // "/var/lib/apt/lists" and Cydia's "lists" folder in the mobile user's caches.
    static std::vector<std::string> listsDirs();
};
