/*
 * Builds and inspects file trees for the cleaning core's tests. file, folder and link create
 * items, making parents first; snapshot walks a tree into a map keyed by relative path, and names
 * keeps only its keys. The log helpers read the file at SWConfig::logFilePath() and split it into
 * entries at blank lines. logEntrySet drops their order, so tests can compare entries without
 * depending on the order they were written.
 */
#include "CoreTestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "Foundation/NSFileManager.h"
#include "Services/SWConfig.h"
#include "TestSupport.h"

namespace CoreTest {

namespace {

// Fills out with each item below root, keyed by a path relative to root (an empty relative means
// root itself), and recurses into every folder it finds; a folder that cannot be opened adds
// nothing.
void walk(const std::string& root, const std::string& relative, std::map<std::string, ItemState>& out) {
    std::string folderPath = relative.empty() ? root : root + "/" + relative;
    DIR* dir = opendir(folderPath.c_str());
    if (!dir) return;
    std::vector<std::string> entries;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") && std::strcmp(entry->d_name, "..")) entries.emplace_back(entry->d_name);
    }
    // The handle is closed before recursing, so only one folder is open at a time whatever the
    // depth.
    closedir(dir);
    for (const auto& name : entries) {
        std::string rel = relative.empty() ? name : relative + "/" + name;
        std::string full = root + "/" + rel;
        auto state = SWTest::itemStateAt(full, SWTest::ItemDetail::Contents);
        // Items whose state cannot be read are left out rather than failing the whole snapshot.
        if (!state) continue;
        out[rel] = *state;
        if (S_ISDIR(state->mode)) walk(root, rel, out);
    }
}

void makeParents(const std::string& path) {
    std::string parent = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
    // A bare name has no parent component, so nothing is created for it.
    if (!parent.empty()) NSFileManager::createDirectoryAtPath(parent, true);
}

}  // namespace

std::map<std::string, ItemState> snapshot(const std::string& root) {
    std::map<std::string, ItemState> out;
    walk(root, "", out);
    return out;
}

std::set<std::string> names(const std::string& root) {
    std::set<std::string> out;
    for (const auto& [name, state] : snapshot(root)) out.insert(name);
    return out;
}

void file(const std::string& path, const std::string& content) {
    makeParents(path);
    SWTest::writeFile(path, content);
}

void folder(const std::string& path) {
    if (!NSFileManager::createDirectoryAtPath(path, true)) throw std::runtime_error("cannot make " + path);
}

void link(const std::string& path, const std::string& target, uid_t owner) {
    makeParents(path);
    if (symlink(target.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot link " + path);
    // An owner of 0 leaves the link as created; otherwise both owner and group of the link itself
    // are set to that id.
    if (owner != 0 && lchown(path.c_str(), owner, owner) != 0) throw std::runtime_error("cannot chown " + path);
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

off_t ownSize(const std::string& path) {
    struct stat st;
    // For a link, st_size is the length of its target text, not the size of what it leads to; -1
    // means nothing is there.
    return lstat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    // The <= yields a final empty piece: "a\nb" gives {"a","b"}, "a\n" gives {"a",""}, and ""
    // gives {""}.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

std::string logText() { return SWTest::readFile(SWConfig::logFilePath()); }

std::vector<std::string> logEntries() {
    std::string text = logText();
    std::vector<std::string> entries;
    size_t pos = 0;
    // Entries end at a blank line: "p1\n\np2\n\n" gives {"p1","p2"}; an empty log gives none, and
    // a text without a closing blank line keeps its last line feed in the last entry.
    while (pos < text.size()) {
        size_t end = text.find("\n\n", pos);
        if (end == std::string::npos) end = text.size();
        entries.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return entries;
}

std::multiset<std::string> logEntrySet() {
    auto entries = logEntries();
    // A multiset keeps repeated entries, so a path logged twice still counts twice.
    return {entries.begin(), entries.end()};
}

}  // namespace CoreTest
