#pragma once
// An installed dictionary: one bundle, a folder whose name ends in
// ".dictionary", titled by that name without its extension. A bundle counts
// only when "Contents/Info.plist" inside it is a file.

#include <memory>
#include <string>
#include <vector>

#include "Model/Items/Deletable/SWDeletableItem.h"

class SWDictionary : public SWDeletableItem {
    struct Key {};

public:
    SWDictionary(Key, std::vector<std::string> paths, std::string identifier);

    // nullptr unless the first path is a valid bundle.
    static std::shared_ptr<SWDictionary> initWithPaths(std::vector<std::string> paths, std::string identifier);
    static std::shared_ptr<SWDictionary> initWithPath(const std::string& path);

    const std::string& path() const { return paths().front(); }

    // Whether "Contents/Info.plist" in the bundle is a regular file, reached
    // through no link but root's (the mobile user's dictionaries are its own
    // to shape; a link of theirs counts as nothing).
    static bool isValidBundle(const std::string& path);
};
