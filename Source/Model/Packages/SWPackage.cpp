#include "Model/Packages/SWPackage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSException.h"
#include "Foundation/SWSafePath.h"

namespace {

std::optional<std::string> makeListFilePath(const std::string& identifier) {
    if (!SWPackage::isValidPackageName(identifier)) return std::nullopt;
    return std::string(kSWPackageInfoFolder) + "/" + identifier + ".list";
}

// Two edits of one list must not interleave their read and write, whoever
// holds which package object.
std::mutex& listEditMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// The list file's bytes and attributes, read through its folder's
// descriptor: never through a link, never waiting on a FIFO, only a regular
// file, at most kSWPackageListFileMaxSize bytes.
struct ListFile {
    SWFileDescriptor folder;
    std::string name;
    struct stat attributes {};
    std::string bytes;
};

// Answers 0, or the errno value of what failed.
int readListFile(const std::string& path, ListFile& list) {
    list.folder = SWSafePath::openParent(path, list.name);
    if (!list.folder) return errno ? errno : ENOENT;
    SWFileDescriptor fd(openat(list.folder.get(), list.name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno;
    if (fstat(fd.get(), &list.attributes) != 0) return errno;
    if (!S_ISREG(list.attributes.st_mode)) return S_ISDIR(list.attributes.st_mode) ? EISDIR : EINVAL;
    if (static_cast<uint64_t>(list.attributes.st_size) > kSWPackageListFileMaxSize) return EFBIG;
    list.bytes.clear();
    list.bytes.reserve(static_cast<size_t>(list.attributes.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        if (list.bytes.size() + static_cast<size_t>(n) > kSWPackageListFileMaxSize) return EFBIG;
        list.bytes.append(buffer, static_cast<size_t>(n));
    }
}

bool isBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (;;) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(pos));
            break;
        }
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
    }
    // The line break after the last path leaves an empty last piece.
    if (!lines.empty() && isBlank(lines.back())) lines.pop_back();
    return lines;
}

}  // namespace

SWPackage::SWPackage(const std::string& identifier)
    : identifier_(identifier.empty()
                      ? throw NSException(NSInternalInconsistencyException,
                                          "Invalid parameter not satisfying: identifier.length != 0")
                      : identifier),
      listFilePath_(makeListFilePath(identifier)) {}

// The package manager's rule: a letter or digit first, then letters,
// digits and "+-._". Such a name is always one plain path component.
bool SWPackage::isValidPackageName(const std::string& identifier) {
    if (identifier.empty()) return false;
    auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (!alnum(identifier[0])) return false;
    return std::all_of(identifier.begin(), identifier.end(),
                       [&](char c) { return alnum(c) || c == '+' || c == '-' || c == '.' || c == '_'; });
}

std::optional<std::string> SWPackage::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

void SWPackage::setName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
}

std::optional<NSURL> SWPackage::iconURL() const {
    std::lock_guard lock(mutex_);
    return iconURL_;
}

void SWPackage::setIconURL(std::optional<NSURL> iconURL) {
    std::lock_guard lock(mutex_);
    iconURL_ = std::move(iconURL);
}

std::optional<std::string> SWPackage::localIconPath() const {
    std::optional<NSURL> url = iconURL();
    return url ? localPathOfIconURL(*url) : std::nullopt;
}

std::optional<std::string> SWPackage::localPathOfIconURL(const NSURL& url) {
    std::optional<std::string> path = url.path();
    if (!path || path->empty() || (*path)[0] != '/') return std::nullopt;
    if (!url.scheme()) {
        // A bare absolute path; "//host/…" names another machine.
        if (url.host()) return std::nullopt;
        return path;
    }
    std::string scheme = *url.scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "file") return std::nullopt;
    std::optional<std::string> host = url.host();
    if (host && !host->empty() && *host != "localhost") return std::nullopt;
    return path;
}

// ---- dependency graph ----------------------------------------------------------------

void SWPackage::addLink(Links& links, const std::shared_ptr<SWPackage>& package) {
    if (!package) return;
    for (const auto& link : links)
        if (!link.owner_before(package) && !package.owner_before(link)) return;
    links.push_back(package);
}

SWPackageArray SWPackage::direct(const Links& links) const {
    SWPackageArray packages;
    std::lock_guard lock(mutex_);
    packages.reserve(links.size());
    for (const auto& link : links)
        if (auto package = link.lock()) packages.push_back(std::move(package));
    return packages;
}

void SWPackage::addDependency(const std::shared_ptr<SWPackage>& package) {
    std::lock_guard lock(mutex_);
    addLink(dependencies_, package);
}

void SWPackage::removeAllDependencies() {
    std::lock_guard lock(mutex_);
    dependencies_.clear();
}

SWPackageArray SWPackage::directDependencies() const { return direct(dependencies_); }

void SWPackage::addDependant(const std::shared_ptr<SWPackage>& package) {
    std::lock_guard lock(mutex_);
    addLink(dependants_, package);
}

void SWPackage::removeAllDependants() {
    std::lock_guard lock(mutex_);
    dependants_.clear();
}

SWPackageArray SWPackage::directDependants() const { return direct(dependants_); }

// Depth first with an explicit stack, so a long chain of dependencies cannot
// exhaust the thread's stack; each package's links are copied under its own
// lock, never two locks at once.
SWPackageArray SWPackage::recursive(const SWPackage& start, Links SWPackage::*links) {
    SWPackageArray result;
    std::unordered_set<const SWPackage*> seen;
    std::vector<SWPackageArray> stack{start.direct(start.*links)};
    std::vector<size_t> positions{0};
    while (!stack.empty()) {
        if (positions.back() == stack.back().size()) {
            stack.pop_back();
            positions.pop_back();
            continue;
        }
        std::shared_ptr<SWPackage> package = stack.back()[positions.back()++];
        if (!seen.insert(package.get()).second) continue;
        result.push_back(package);
        stack.push_back(package->direct((*package).*links));
        positions.push_back(0);
    }
    return result;
}

SWPackageArray SWPackage::recursiveDependencies() const { return recursive(*this, &SWPackage::dependencies_); }
SWPackageArray SWPackage::recursiveDependants() const { return recursive(*this, &SWPackage::dependants_); }

// ---- installed-file list ---------------------------------------------------------------

std::optional<std::vector<std::string>> SWPackage::fileListWithUsedEncoding(NSStringEncoding* usedEncoding,
                                                                            std::optional<NSError>* error) const {
    if (!listFilePath_) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(EINVAL, identifier_));
        return std::nullopt;
    }
    ListFile list;
    if (int code = readListFile(*listFilePath_, list)) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(code, *listFilePath_));
        return std::nullopt;
    }
    if (usedEncoding) *usedEncoding = NSString::isValidUTF8(list.bytes) ? NSUTF8StringEncoding : NSISOLatin1StringEncoding;
    return splitLines(list.bytes);
}

std::optional<std::vector<std::string>> SWPackage::pathsOfInstalledFiles() const {
    return fileListWithUsedEncoding(nullptr, nullptr);
}

namespace {

// The list's text: each path trimmed of line breaks, one per line. Empty
// paths are dropped; nullopt when none is left, or when a path still holds a
// line break, which would smuggle a second path into the package's files.
std::optional<std::string> joinedList(const std::vector<std::string>& paths) {
    std::string bytes;
    for (const auto& path : paths) {
        std::string trimmed = NSString::stringByTrimmingCharactersInSet(path, NSCharacterSet::newlineCharacterSet());
        if (trimmed.empty()) continue;
        if (trimmed.find('\n') != std::string::npos) return std::nullopt;
        bytes += trimmed;
        bytes += '\n';
    }
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

// Replaces the list's bytes, keeping what the package manager and the
// people reading its folder rely on: mode, owner, modification date. A list
// that already reads so is not written.
bool writeListBytes(ListFile& list, const std::string& bytes, const std::string& path, std::optional<NSError>* error) {
    if (bytes == list.bytes) return true;
    SWFileReplacement replacement{.mode = static_cast<mode_t>(list.attributes.st_mode & 07777),
                                  .owner = list.attributes.st_uid,
                                  .group = list.attributes.st_gid,
                                  .modificationDate = list.attributes.st_mtim};
    if (SWSafePath::replaceFileAtomically(list.folder.get(), list.name, bytes, replacement)) return true;
    NSErrorAssign(error, NSError::errorWithPOSIXCode(errno ? errno : EIO, path));
    return false;
}

// Replaces the list with the paths.
bool writeList(ListFile& list, const std::vector<std::string>& paths, const std::string& path,
               std::optional<NSError>* error) {
    std::optional<std::string> bytes = joinedList(paths);
    if (!bytes) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(EINVAL, path));
        return false;
    }
    return writeListBytes(list, *bytes, path, error);
}

}  // namespace

bool SWPackage::writeFileList(const std::vector<std::string>& paths, NSStringEncoding,
                              std::optional<NSError>* error) const {
    if (!listFilePath_) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(EINVAL, identifier_));
        return false;
    }
    std::lock_guard lock(listEditMutex());
    ListFile list;
    if (int code = readListFile(*listFilePath_, list)) {
        // A missing list is made, as the package manager makes them.
        if (!list.folder || code != ENOENT) {
            NSErrorAssign(error, NSError::errorWithPOSIXCode(code, *listFilePath_));
            return false;
        }
        list.attributes = {};
        list.attributes.st_mode = S_IFREG | 0644;
        list.attributes.st_uid = geteuid();
        list.attributes.st_gid = getegid();
        timespec_get(&list.attributes.st_mtim, TIME_UTC);
        list.bytes.clear();
    }
    return writeList(list, paths, *listFilePath_, error);
}

// One path is added or taken out; every other line of the list, whatever
// it holds (a carriage return, white space, an empty line), is kept byte
// for byte, since it is another file of the package.
bool SWPackage::addFilePath(const std::string& path) const {
    if (!listFilePath_) return false;
    const std::string added = NSString::stringByTrimmingCharactersInSet(path, NSCharacterSet::newlineCharacterSet());
    if (added.empty() || added.find('\n') != std::string::npos) return false;
    std::lock_guard lock(listEditMutex());
    ListFile list;
    if (readListFile(*listFilePath_, list) != 0) return false;
    std::vector<std::string> paths = splitLines(list.bytes);
    if (paths.empty() || std::find(paths.begin(), paths.end(), added) != paths.end()) return false;
    std::string bytes = list.bytes;
    if (bytes.back() != '\n') bytes += '\n';
    bytes += added;
    bytes += '\n';
    return writeListBytes(list, bytes, *listFilePath_, nullptr);
}

bool SWPackage::removeFilePath(const std::string& path) const {
    if (!listFilePath_ || path.empty()) return false;
    std::lock_guard lock(listEditMutex());
    ListFile list;
    if (readListFile(*listFilePath_, list) != 0) return false;
    // The first line that is the path, with its line break.
    size_t start = 0;
    for (;;) {
        size_t end = list.bytes.find('\n', start);
        const size_t length = (end == std::string::npos ? list.bytes.size() : end) - start;
        if (list.bytes.compare(start, length, path) == 0) {
            std::string bytes = list.bytes;
            bytes.erase(start, end == std::string::npos ? std::string::npos : length + 1);
            if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) return false;  // no path would be left
            return writeListBytes(list, bytes, *listFilePath_, nullptr);
        }
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

std::string SWPackage::description() const {
    std::string text = "Identifier: " + identifier_;
    if (auto name = this->name()) text += "\nName: " + *name;
    if (auto icon = iconURL()) text += "\nIcon: " + icon->absoluteString();
    return text;
}
