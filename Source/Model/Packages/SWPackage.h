#pragma once
// One installed package of the device's package manager: its identifier,
// name and icon, the packages it depends on and those that depend on it,
// and the list of files it installed ("/var/lib/dpkg/info/<id>.list"), which
// switching an add-on or a preference bundle edits.
//
// Packages are shared (std::shared_ptr) by the package list, the workspace,
// the add-ons and the screens. The dependency graph may hold cycles, so a
// package refers to its dependencies and dependants weakly: they live as
// long as the list that made them. One mutex per package guards its
// settable parts, so the graph may be read from another thread while the
// workspace sets icons.
//
// List files belong to root, but they are still opened as the cleaning core
// opens things: one component at a time, the file itself never through a
// link, without waiting on a FIFO, only when it is a regular file, and never
// more than kSWPackageListFileMaxSize bytes. An edit writes a temporary file
// in the same folder, with the old file's mode, owner and modification date,
// and renames it into place; an edit that changes nothing writes nothing.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"

inline constexpr const char* kSWPackageInfoFolder = "/var/lib/dpkg/info";
inline constexpr size_t kSWPackageListFileMaxSize = size_t{64} << 20;

class SWPackage;
using SWPackageArray = std::vector<std::shared_ptr<SWPackage>>;

class SWPackage : public std::enable_shared_from_this<SWPackage> {
public:
    // Raises NSInternalInconsistencyException "Invalid parameter not
    // satisfying: identifier.length != 0" for an empty identifier.
    explicit SWPackage(const std::string& identifier);
    SWPackage(const SWPackage&) = delete;
    SWPackage& operator=(const SWPackage&) = delete;

    const std::string& identifier() const { return identifier_; }
    std::optional<std::string> name() const;
    void setName(std::optional<std::string> name);
    std::optional<NSURL> iconURL() const;
    void setIconURL(std::optional<NSURL> iconURL);
    // The icon as a file on the device: the path of a "file:" URL (without
    // a host other than "localhost") or an icon given as an absolute path;
    // nullopt for any other URL, so a web address never names a local file.
    std::optional<std::string> localIconPath() const;
    // The same rule for any icon URL (an add-on's or a bundle's, which may
    // have come from a package's record).
    static std::optional<std::string> localPathOfIconURL(const NSURL& url);

    // "/var/lib/dpkg/info/<identifier>.list"; nullopt when the identifier is
    // no valid package name (which also keeps "/", ".." and the like out of
    // the path).
    const std::optional<std::string>& listFilePath() const { return listFilePath_; }
    static bool isValidPackageName(const std::string& identifier);

    // ---- dependency graph ------------------------------------------------------
    // Each package appears once, in the order it was first added.
    void addDependency(const std::shared_ptr<SWPackage>& package);
    void removeAllDependencies();
    SWPackageArray directDependencies() const;
    // Everything reachable through dependencies, depth first; the package
    // itself only when a cycle leads back to it.
    SWPackageArray recursiveDependencies() const;
    void addDependant(const std::shared_ptr<SWPackage>& package);
    void removeAllDependants();
    SWPackageArray directDependants() const;
    SWPackageArray recursiveDependants() const;

    // ---- installed-file list -----------------------------------------------------
    // Paths are the file system's own bytes, so a list is never transcoded:
    // one that is not UTF-8 reads as ISO Latin 1 (a character per byte) and
    // is written back byte for byte, whatever encoding a write names.
    // The paths of the list, one per line, without a last line that is empty
    // or white space only; nullopt (and the error) when it cannot be read.
    std::optional<std::vector<std::string>> fileListWithUsedEncoding(NSStringEncoding* usedEncoding,
                                                                     std::optional<NSError>* error) const;
    std::optional<std::vector<std::string>> pathsOfInstalledFiles() const;
    // Writes the paths (each trimmed of line breaks; empty ones dropped),
    // one per line, keeping the file's mode, owner and modification date.
    // false without writing when no path is left or the list cannot be
    // replaced; true without writing when the list already reads so.
    bool writeFileList(const std::vector<std::string>& paths, NSStringEncoding encoding,
                       std::optional<NSError>* error) const;
    // true when the list was written: addFilePath when the list is readable,
    // not empty and lacks the path (trimmed of line breaks); removeFilePath
    // when it holds the path (its first occurrence goes) and another is
    // left. Every other line is kept byte for byte.
    bool addFilePath(const std::string& path) const;
    bool removeFilePath(const std::string& path) const;

    // "Identifier: …", then "\nName: …" and "\nIcon: …" when there are.
    std::string description() const;

private:
    using Links = std::vector<std::weak_ptr<SWPackage>>;
    static void addLink(Links& links, const std::shared_ptr<SWPackage>& package);
    static SWPackageArray recursive(const SWPackage& start, Links SWPackage::*links);
    SWPackageArray direct(const Links& links) const;

    const std::string identifier_;
    const std::optional<std::string> listFilePath_;
    mutable std::mutex mutex_;  // guards the fields below
    std::optional<std::string> name_;
    std::optional<NSURL> iconURL_;
    Links dependencies_;
    Links dependants_;
};
