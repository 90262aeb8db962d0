#include "Model/Packages/SWPackageList.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Foundation/NSURL.h"
#include "Services/SWTask.h"

extern char** environ;

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) {
    size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(kBlanks);
    return text.substr(start, end - start + 1);
}

// Calls visit(line) for every line of the text, without its line break.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        size_t end = text.find('\n');
        visit(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The package name of an identifier that may carry an architecture
// (":iphoneos-arm", ":any"), which names never hold.
std::string_view withoutArchitecture(std::string_view identifier) { return identifier.substr(0, identifier.find(':')); }

// The fields of one record that the catalogue reads.
struct Record {
    std::string_view package, status, name, icon, preDepends, depends;
};

Record readRecord(std::string_view text) {
    Record record;
    forEachLine(text, [&](std::string_view raw) {
        std::string_view line = trimmed(raw);
        size_t equals = line.find('=');
        if (equals == std::string_view::npos || equals + 1 == line.size()) return;
        std::string_view field = line.substr(0, equals), value = line.substr(equals + 1);
        if (field == "Package") record.package = value;
        else if (field == "Status") record.status = value;
        else if (field == "Name") record.name = value;
        else if (field == "Icon") record.icon = value;
        else if (field == "Pre-depends") record.preDepends = value;
        else if (field == "Depends") record.depends = value;
    });
    return record;
}

// Installed means the last word of the status is exactly "installed":
// "half-installed" and "not-installed" end with it too.
bool isInstalled(std::string_view status) {
    size_t end = status.find_last_not_of(" \t");
    if (end == std::string_view::npos) return false;
    status = status.substr(0, end + 1);
    size_t start = status.find_last_of(" \t");
    std::string_view last = start == std::string_view::npos ? status : status.substr(start + 1);
    return last == "installed";
}

}  // namespace

std::vector<std::string> SWPackageList::packageQueryArguments() {
    std::string format;
    for (const char* field : {"Package", "Status", "Name", "Icon", "Pre-depends", "Depends"})
        format += std::string(field) + "=${" + field + "}\\n";
    format += std::string(kSWPackageQueryDelimiter) + "\\n";
    return {"-W", "-f=" + format};
}

std::vector<std::string> SWPackageList::dependencyNames(std::string_view value) {
    std::vector<std::string> names;
    while (!value.empty()) {
        size_t end = value.find_first_of(",|");
        std::string_view part = trimmed(value.substr(0, end));
        // The name ends at a blank or at a version constraint written
        // without one ("a(>= 1)").
        part = part.substr(0, part.find_first_of(" \t("));
        if (!part.empty()) names.emplace_back(part);
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return names;
}

SWPackageDictionary SWPackageList::packagesFromQueryOutput(std::string_view output) {
    SWPackageDictionary packages;
    std::vector<std::pair<std::shared_ptr<SWPackage>, std::vector<std::string>>> dependencies;
    const std::string_view delimiter = kSWPackageQueryDelimiter;
    while (!output.empty()) {
        size_t end = output.find(delimiter);
        Record record = readRecord(output.substr(0, end));
        output.remove_prefix(end == std::string_view::npos ? output.size() : end + delimiter.size());
        if (record.package.empty() || !isInstalled(record.status)) continue;
        auto package = std::make_shared<SWPackage>(std::string(record.package));
        if (!record.name.empty()) package->setName(std::string(record.name));
        if (!record.icon.empty()) package->setIconURL(NSURL::URLWithString(record.icon));
        std::vector<std::string> names = dependencyNames(record.preDepends);
        for (auto& name : dependencyNames(record.depends)) names.push_back(std::move(name));
        if (!names.empty()) dependencies.emplace_back(package, std::move(names));
        packages[package->identifier()] = package;
    }
    // Linked once every installed package is known; names of packages that
    // are not installed lead nowhere. "d:any" depends on d.
    for (const auto& [package, names] : dependencies) {
        for (const auto& name : names) {
            auto found = packages.find(name);
            if (found == packages.end()) found = packages.find(std::string(withoutArchitecture(name)));
            if (found == packages.end()) continue;
            package->addDependency(found->second);
            found->second->addDependant(package);
        }
    }
    return packages;
}

void SWPackageList::refreshPackages() {
    std::lock_guard lock(mutex_);
    refreshPackagesLocked();
}

// Runs under the mutex, so that two threads finding the catalogue unread
// start one query between them.
void SWPackageList::refreshPackagesLocked() {
    asked_ = true;
    auto launchPath = SWTask::launchPathForExecutable("dpkg-query");
    if (!launchPath) return;
    SWTask task(*launchPath, packageQueryArguments());
    task.setStdOutAction(SWTaskStreamCapture);
    task.setStdErrAction(SWTaskStreamDiscard);
    if (!task.launchSync() || task.terminationStatus() != 0) return;
    std::optional<std::string> output = task.output();
    if (!output || output->empty()) {
        packages_.reset();
        return;
    }
    packages_ = std::make_shared<const SWPackageDictionary>(packagesFromQueryOutput(*output));
}

SWPackageList::Snapshot SWPackageList::snapshot(Access access) {
    static const auto* empty = new Snapshot(std::make_shared<const SWPackageDictionary>());
    std::lock_guard lock(mutex_);
    if (!packages_ && (access == Access::Catalogue || !asked_)) refreshPackagesLocked();
    return packages_ ? packages_ : *empty;
}

SWPackageDictionary SWPackageList::privatePackages() { return *snapshot(Access::Catalogue); }

std::shared_ptr<SWPackage> SWPackageList::packageWithIdentifier(const std::string& identifier) {
    Snapshot packages = snapshot(Access::Lookup);
    auto found = packages->find(identifier);
    return found == packages->end() ? nullptr : found->second;
}

namespace {

SWPackageArray knownPackages(const SWPackageDictionary& packages, const std::vector<std::string>& identifiers) {
    SWPackageArray found;
    for (const auto& identifier : identifiers) {
        auto package = packages.find(identifier);
        if (package != packages.end()) found.push_back(package->second);
    }
    return found;
}

}  // namespace

SWPackageArray SWPackageList::packagesWithIdentifiers(const std::vector<std::string>& identifiers) {
    return knownPackages(*snapshot(Access::Lookup), identifiers);
}

// ---- owners of files ------------------------------------------------------------------

std::string SWPackageList::searchPattern(const std::string& path) {
    std::string pattern;
    pattern.reserve(path.size());
    for (char c : path) {
        if (c != '\0' && std::strchr("*?[]\\", c)) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

size_t SWPackageList::searchArgumentBudget() {
    long limit = sysconf(_SC_ARG_MAX);
    if (limit <= 0) limit = 131072;  // the least POSIX systems have given
    size_t environment = 0;
    for (char** entry = environ; entry && *entry; ++entry) environment += std::strlen(*entry) + 1 + sizeof(char*);
    // Room for the tool's own path and "-S", and for what a stand-in adds.
    const size_t reserve = environment + 65536;
    return static_cast<size_t>(limit) > reserve * 2 ? static_cast<size_t>(limit) - reserve : static_cast<size_t>(limit) / 2;
}

std::vector<std::vector<std::string>> SWPackageList::searchRuns(const std::vector<std::string>& paths, size_t budget) {
    std::vector<std::vector<std::string>> runs;
    size_t used = 0;
    for (const auto& path : paths) {
        // Only absolute paths: the tool would read anything else as a part
        // of a name and answer for paths never asked about.
        if (path.empty() || path[0] != '/' || path.size() >= PATH_MAX || path.find('\n') != std::string::npos) continue;
        std::string pattern = searchPattern(path);
        const size_t cost = pattern.size() + 1 + sizeof(char*);
        if (runs.empty() || (used + cost > budget && !runs.back().empty())) {
            runs.emplace_back();
            used = 0;
        }
        runs.back().push_back(std::move(pattern));
        used += cost;
    }
    return runs;
}

std::vector<std::pair<std::string, std::vector<std::string>>> SWPackageList::ownersFromSearchOutput(
    std::string_view output) {
    std::vector<std::pair<std::string, std::vector<std::string>>> owners;
    forEachLine(output, [&](std::string_view raw) {
        std::string_view line = trimmed(raw);
        // "diversion by P from: PATH", "diversion by P to: PATH" and the
        // local forms name who diverted a file, not who owns it.
        if (line.starts_with("diversion by ") || line.starts_with("local diversion ")) return;
        size_t separator = line.find(": ");
        if (separator == std::string_view::npos || separator + 2 == line.size()) return;
        std::vector<std::string> identifiers;
        std::string_view list = line.substr(0, separator);
        while (!list.empty()) {
            size_t comma = list.find(", ");
            std::string_view identifier = withoutArchitecture(list.substr(0, comma));
            if (!identifier.empty()) identifiers.emplace_back(identifier);
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 2);
        }
        owners.emplace_back(std::string(line.substr(separator + 2)), std::move(identifiers));
    });
    return owners;
}

std::optional<SWPackageOwners> SWPackageList::packagesForFilesAtPaths(const std::vector<std::string>& paths) {
    auto launchPath = SWTask::launchPathForExecutable("dpkg");
    if (!launchPath || paths.empty()) return std::nullopt;
    // One look at the catalogue for the whole answer: a catalogue never
    // asked for is asked for once here, not once per owner.
    const Snapshot packages = snapshot(Access::Lookup);
    SWPackageOwners owners;
    for (auto& run : searchRuns(paths, searchArgumentBudget())) {
        run.insert(run.begin(), "-S");
        SWTask task(*launchPath, run);
        task.setStdOutAction(SWTaskStreamCapture);
        task.setStdErrAction(SWTaskStreamDiscard);
        // The tool fails when some path has no owner and still prints the
        // others, so its status says nothing here. A run that could not be
        // started or read leaves its paths unanswered, and a partial answer
        // would show them as owned by nobody: no answer at all.
        if (!task.launchSync()) return std::nullopt;
        std::optional<std::string> output = task.output();
        if (!output) return std::nullopt;
        for (const auto& [path, identifiers] : ownersFromSearchOutput(*output)) {
            SWPackageArray& found = owners[path];
            for (auto& package : knownPackages(*packages, identifiers))
                if (std::find(found.begin(), found.end(), package) == found.end()) found.push_back(std::move(package));
        }
    }
    return owners;
}

SWPackageArray SWPackageList::packagesForFileAtPath(const std::string& path) {
    std::optional<SWPackageOwners> owners = packagesForFilesAtPaths({path});
    if (!owners) return {};
    auto found = owners->find(path);
    return found == owners->end() ? SWPackageArray{} : found->second;
}
