/*
 * Maps iOS release texts to Foundation version numbers through one ascending constant table, and
 * reads the running system's release from the image's version plist. parseInt supplies the numeric
 * components to both the lookup and SWIsKnownSystemVersion. NSFoundationVersionNumber checks a
 * test override held in an atomic first, and otherwise computes the device's number once and keeps
 * it.
 */
#include "Foundation/NSFoundationVersion.h"

#include <atomic>
#include <charconv>
#include <iterator>
#include <cstdio>
#include <mutex>
#include <vector>

#include "Foundation/PropertyList.h"

namespace {

struct VersionEntry {
    int major;
    int minor;
    double foundation;
};

// iOS release (major.minor) -> Foundation version number of its first build.
// A version takes the entry with the largest release not above it, so 7.1.2
// counts as 7.1 and a release newer than the table as the last entry. A
// constant array: background work still asking while the process exits must
// not find it destroyed.
constexpr VersionEntry kSWFoundationVersionTable[] = {
    {2, 0, 678.24},  {3, 0, 678.47},  {3, 1, 678.51},  {3, 2, 678.60},
    {4, 0, 751.32},  {4, 1, 751.37},  {4, 2, 751.49},  {4, 3, 751.49},
    {5, 0, 881.00},  {5, 1, 890.10},
    {6, 0, 992.00},  {6, 1, 993.00},
    {7, 0, 1047.20}, {7, 1, 1047.25},
    {8, 0, 1140.11}, {8, 1, 1141.10}, {8, 2, 1142.14}, {8, 3, 1144.17}, {8, 4, 1144.17},
    {9, 0, 1240.10}, {9, 1, 1241.14}, {9, 2, 1242.12}, {9, 3, 1242.12},
    {10, 0, 1348.00}, {10, 1, 1348.00}, {10, 2, 1348.00}, {10, 3, 1349.55},
    {11, 0, 1444.12}, {11, 1, 1445.32}, {11, 2, 1450.14}, {11, 3, 1452.23}, {11, 4, 1452.23},
    {12, 0, 1556.00}, {12, 1, 1560.10}, {12, 2, 1570.15}, {12, 3, 1575.17}, {12, 4, 1575.17},
    {13, 0, 1665.15}, {13, 1, 1671.10}, {13, 2, 1673.126}, {13, 4, 1674.102},
    {14, 0, 1751.108}, {14, 5, 1770.106},
    {15, 0, 1854.00}, {16, 0, 1946.102}, {17, 0, 2048.00}, {18, 0, 2136.00},
};

// A negative value means no override; the atomic lets tests set it while other threads read it.
std::atomic<double> gOverride{-1.0};

std::optional<int> parseInt(const std::string& text, size_t& pos) {
    size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    // At most six digits, so the value always fits an int; no digits at all is no number.
    if (pos == start || pos - start > 6) return std::nullopt;
    int value = 0;
    std::from_chars(text.data() + start, text.data() + pos, value);
    return value;
}

}  // namespace

std::optional<double> SWFoundationVersionForSystemVersion(const std::string& productVersion) {
    size_t pos = 0;
    auto major = parseInt(productVersion, pos);
    if (!major) return std::nullopt;
    int minor = 0;
    if (pos < productVersion.size()) {
        if (productVersion[pos] != '.') return std::nullopt;
        ++pos;
        auto m = parseInt(productVersion, pos);
        if (!m) return std::nullopt;
        minor = *m;
        // A third component (7.1.2) does not move the number across a threshold.
        if (pos < productVersion.size()) {
            if (productVersion[pos] != '.') return std::nullopt;
            ++pos;
            if (!parseInt(productVersion, pos) || pos != productVersion.size()) return std::nullopt;
        }
    }
    // Releases before the first entry (major 2) have no number.
    if (*major < kSWFoundationVersionTable[0].major) return std::nullopt;
    double result = kSWFoundationVersionTable[0].foundation;
    // The table is ascending, so the last entry not above major.minor wins: "13.3" takes the 13.2
    // entry, 1673.126, and "7.1.2" the 7.1 entry, 1047.25.
    for (const auto& entry : kSWFoundationVersionTable) {
        if (entry.major < *major || (entry.major == *major && entry.minor <= minor)) result = entry.foundation;
    }
    return result;
}

bool SWIsKnownSystemVersion(const std::string& productVersion) {
    size_t pos = 0;
    auto major = parseInt(productVersion, pos);
    // The major is parsed again only to compare it with the last entry's: "99.9" maps to a number,
    // but 99 is above 18, so it is not known.
    return SWFoundationVersionForSystemVersion(productVersion).has_value() && major &&
           *major <= std::end(kSWFoundationVersionTable)[-1].major;
}

std::string SWSystemVersionRangeText(double minimum, double maximum) {
    const VersionEntry* first = nullptr;
    const VersionEntry* last = nullptr;
    for (const auto& entry : kSWFoundationVersionTable) {
        // Example: minimum 992.0 and maximum 1140.11 keep 6.0 through 7.1, giving "6.0 to 7.x";
        // only the last match's major is shown.
        if (entry.foundation < minimum || (maximum > 0 && entry.foundation >= maximum)) continue;
        if (!first) first = &entry;
        last = &entry;
    }
    if (!first) return "";
    return std::to_string(first->major) + "." + std::to_string(first->minor) + " to " + std::to_string(last->major) +
           ".x";
}

std::optional<std::string> SWSystemProductVersion() {
    auto plist = PlistValue::readFile(kSWSystemVersionPlistPath);
    if (!plist || !plist->isDictionary()) return std::nullopt;
    const PlistValue* version = plist->objectForKey("ProductVersion");
    if (!version || !version->isString()) return std::nullopt;
    return version->stringValue();
}

double NSFoundationVersionNumber() {
    double forced = gOverride.load();
    if (forced >= 0) return forced;
    // The static is initialised on the first call made without an override; a missing or
    // unparsable version becomes 0, and later override changes never touch it.
    static const double fromDevice = [] {
        auto version = SWSystemProductVersion();
        if (!version) return 0.0;
        return SWFoundationVersionForSystemVersion(*version).value_or(0.0);
    }();
    return fromDevice;
}

void SWSetFoundationVersionNumberForTesting(double version) { gOverride.store(version); }
