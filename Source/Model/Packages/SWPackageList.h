#pragma once
// The device's installed packages, read from its package manager: each
// package with its name, icon and dependency graph, and which packages own
// given files.
//
// The packages are read on first access with one run of "dpkg-query" and
// kept. A missing tool, a failed run or empty output leaves the catalogue
// empty for that access and unread. The next access of the whole catalogue
// (privatePackages, allPackages, refreshPackages) asks again; lookups of
// identifiers and owners ask only while the catalogue was never asked for,
// so a failing tool costs no process per lookup. One access never starts
// more than one query. Owners are found with "dpkg -S",
// all paths of a request in as few runs as the system's argument-size limit
// allows. One mutex guards the catalogue, so two threads may use the list.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/Packages/SWPackage.h"

inline constexpr const char* kSWPackageQueryDelimiter = "<SweeporaQueryPackageDelimiter>";

using SWPackageDictionary = std::map<std::string, std::shared_ptr<SWPackage>>;
using SWPackageOwners = std::map<std::string, SWPackageArray>;

class SWPackageList {
public:
    SWPackageList() = default;
    SWPackageList(const SWPackageList&) = delete;
    SWPackageList& operator=(const SWPackageList&) = delete;

    // The catalogue, read first when it is not yet.
    SWPackageDictionary privatePackages();
    // Reads the catalogue again. A failed or empty query leaves it unread.
    void refreshPackages();
    SWPackageDictionary allPackages() { return privatePackages(); }

    std::shared_ptr<SWPackage> packageWithIdentifier(const std::string& identifier);
    // The known packages of the identifiers, in their order.
    SWPackageArray packagesWithIdentifiers(const std::vector<std::string>& identifiers);

    // Each path the package manager knows, with the packages that own it;
    // nullopt when there is no "dpkg", no path, or a run of it could not be
    // started or read. A path is found only under
    // the spelling the package manager recorded.
    std::optional<SWPackageOwners> packagesForFilesAtPaths(const std::vector<std::string>& paths);
    SWPackageArray packagesForFileAtPath(const std::string& path);

    // ---- the parsing alone, for tests and measurements --------------------------
    // The arguments of the package query.
    static std::vector<std::string> packageQueryArguments();
    // The installed packages of a query's output, linked to one another.
    static SWPackageDictionary packagesFromQueryOutput(std::string_view output);
    // The dependency names of "Depends"-like values: alternatives included,
    // version constraints dropped, architecture qualifiers kept.
    static std::vector<std::string> dependencyNames(std::string_view value);
    // The lines of "dpkg -S" output read as path and owner identifiers
    // (architecture qualifiers dropped); diversion lines are no owners.
    static std::vector<std::pair<std::string, std::vector<std::string>>> ownersFromSearchOutput(std::string_view output);
    // The tool's argument for a path: "*", "?", "[", "]" and "\" escaped,
    // so the path is looked up literally.
    static std::string searchPattern(const std::string& path);
    // The paths split into runs whose arguments fit within the budget
    // (bytes, counting each argument's pointer and terminator). Paths that
    // cannot be files (empty, holding a line break, longer than a path can
    // be) are left out.
    static std::vector<std::vector<std::string>> searchRuns(const std::vector<std::string>& paths, size_t budget);
    // The argument budget of one run on this system.
    static size_t searchArgumentBudget();

private:
    using Snapshot = std::shared_ptr<const SWPackageDictionary>;
    // The catalogue as it is now, read first when it is not yet; never
    // nullptr. A snapshot stays valid while a refresh replaces the catalogue.
    // A lookup asks for an unread catalogue only when it was never asked
    // for; an access of the whole catalogue asks whenever it is unread.
    enum class Access { Lookup, Catalogue };
    Snapshot snapshot(Access access);
    void refreshPackagesLocked();

    std::mutex mutex_;  // guards packages_ and asked_
    Snapshot packages_;  // nullptr while unread
    bool asked_ = false;  // whether a query was ever started
};
