/*
 * Titles a preference file from its file name, and removes it with a single unlink in its parent
 * folder, which never removes a folder standing in its place.
 */
#include "Model/Items/Deletable/SWPreferenceFile.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWSafePath.h"

using namespace NSStringPathAdditions;

SWPreferenceFile::SWPreferenceFile(std::vector<std::string> paths, std::string identifier)
    : SWDeletableItem(std::move(paths), std::move(identifier)) {
    setTitle(titleForPath(path()));
}

SWPreferenceFile::SWPreferenceFile(const std::string& path)
    : SWPreferenceFile(std::vector<std::string>{path}, path) {}

std::string SWPreferenceFile::titleForPath(const std::string& path) {
    std::string name = stringByDeletingPathExtension(lastPathComponent(path));
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        parts.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // parts never has fewer than one element, so size() - 1 cannot wrap. For example, "a.b.c"
    // keeps "c", "foo.bar" keeps "bar", and "foo" keeps "foo".
    size_t drop = parts.size() >= 3 ? 2 : parts.size() - 1;
    std::string title;
    for (size_t i = drop; i < parts.size(); ++i) {
        if (i > drop) title += "_";
        title += parts[i];
    }
    return title;
}

bool SWPreferenceFile::removeFiles() const {
    std::string name;
    SWFileDescriptor parent = SWSafePath::openParent(path(), name);
    // Without a parent folder, the fallback removePath counts the file as gone only when nothing
    // answers at the path.
    if (!parent) return removePath(path());
    // Flags 0 make unlinkat refuse a folder; ENOENT and EISDIR both count as gone, because the
    // listed file is no longer there.
    return unlinkat(parent.get(), name.c_str(), 0) == 0 || errno == ENOENT || errno == EISDIR;
}
