/*
 * Creates dictionary items only for bundles that pass isValidBundle, and titles each one by its
 * bundle folder name without the extension. The private Key tag means the constructor can be
 * reached only through the factories. The factories return nullptr for an empty path list or an
 * invalid first path.
 */
#include "Model/Items/Deletable/SWDictionary.h"

#include "Foundation/NSFileManager.h"
#include "Foundation/SWFileRead.h"
#include "Foundation/SWSafePath.h"

using namespace NSStringPathAdditions;

SWDictionary::SWDictionary(Key, std::vector<std::string> paths, std::string identifier)
    : SWDeletableItem(std::move(paths), std::move(identifier)) {
    // For example, "/x/Foo.dictionary" gives the title "Foo".
    setTitle(stringByDeletingPathExtension(lastPathComponent(path())));
}

std::shared_ptr<SWDictionary> SWDictionary::initWithPaths(std::vector<std::string> paths, std::string identifier) {
    // Only the first path is checked; any further paths are taken as they are.
    if (paths.empty() || !isValidBundle(paths.front())) return nullptr;
    return std::make_shared<SWDictionary>(Key{}, std::move(paths), std::move(identifier));
}

std::shared_ptr<SWDictionary> SWDictionary::initWithPath(const std::string& path) {
    return initWithPaths({path}, path);
}

bool SWDictionary::isValidBundle(const std::string& path) {
    if (path.empty()) return false;
    SWFileDescriptor contents = SWSafePath::openDirectory(stringByAppendingPathComponent(path, "Contents"));
    return contents && SWOpenRegularFileAt(contents.get(), "Info.plist");
}
