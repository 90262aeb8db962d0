/*
 * Reads the device's hardware model identifier once, keeps it under a mutex and tests it against
 * four lazily built sets of identifiers. Each question keeps its result in an Answer, which stores
 * yes or no but recomputes unknown, so an unknown result is never fixed. The table tests first ask
 * isKnownDevice, so a model outside the three scale tables answers unknown for every table test.
 * resetForTesting clears the identifier and every kept answer.
 */
#include "Services/SWDeviceInformation.h"

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "Device/DeviceHardware.h"

namespace {

using ModelSet = std::set<std::string>;

// "<prefix><major>,<first>" to "<prefix><major>,<last>".
struct Range {
    const char* prefix;
    int major, first, last;
};

// Built once and never destroyed: any thread may ask while the process exits.
const ModelSet* makeTable(std::initializer_list<const char*> models, std::initializer_list<Range> ranges) {
    // The explicit models go in first, then each range adds one identifier per minor number. For
    // example, {"iPad", 2, 1, 7} adds "iPad2,1" through "iPad2,7", seven entries. The set drops
    // any duplicate between the lists and the ranges.
    auto* table = new ModelSet(models.begin(), models.end());
    for (const Range& range : ranges) {
        for (int minor = range.first; minor <= range.last; ++minor)
            table->insert(fmt::format("{}{},{}", range.prefix, range.major, minor));
    }
    return table;
}

const ModelSet& scale1Models() {
    static const ModelSet* table = makeTable(
        {"iPad1,1", "iPhone1,1", "iPhone1,2", "iPhone2,1", "iPod1,1", "iPod2,1", "iPod3,1"}, {{"iPad", 2, 1, 7}});
    return *table;
}

const ModelSet& scale2Models() {
    static const ModelSet* table = makeTable(
        {"iPad6,3",    "iPad6,4",    "iPad6,7",    "iPad6,8",    "iPad6,11",   "iPad6,12",  "iPad7,11",
         "iPad7,12",   "iPhone3,1",  "iPhone3,2",  "iPhone3,3",  "iPhone4,1",  "iPhone6,1", "iPhone6,2",
         "iPhone7,2",  "iPhone8,1",  "iPhone8,4",  "iPhone9,1",  "iPhone9,3",  "iPhone10,1", "iPhone10,4",
         "iPhone11,8", "iPhone12,1", "iPod4,1",    "iPod5,1",    "iPod7,1",    "iPod9,1"},
        {{"iPad", 3, 1, 6},
         {"iPad", 4, 1, 9},
         {"iPad", 5, 1, 4},
         {"iPad", 7, 1, 6},
         {"iPad", 8, 1, 8},
         {"iPad", 11, 1, 4},
         {"iPhone", 5, 1, 4}});
    return *table;
}

const ModelSet& scale3Models() {
    static const ModelSet* table =
        makeTable({"iPhone7,1", "iPhone8,2", "iPhone9,2", "iPhone9,4", "iPhone10,2", "iPhone10,3", "iPhone10,5",
                   "iPhone10,6", "iPhone11,2", "iPhone11,4", "iPhone11,6", "iPhone12,3", "iPhone12,5"},
                  {});
    return *table;
}

// Every entry here is also in the scale-2 table, so each one counts as a known device and gets a
// yes or no rather than unknown.
const ModelSet& fourInchModels() {
    static const ModelSet* table = makeTable(
        {"iPhone6,1", "iPhone6,2", "iPhone8,4", "iPod5,1", "iPod7,1", "iPod9,1"}, {{"iPhone", 5, 1, 4}});
    return *table;
}

std::mutex gHardwareMutex;
std::optional<std::string> gHardware;

// Each answer starts unknown and is fixed once it is yes or no.
struct Answer {
    std::atomic<uint64_t> value{SWDeviceAnswerUnknown};

    template <typename Evaluate>
    uint64_t get(Evaluate evaluate) {
        // Concurrent first callers may each evaluate. The identifier is fixed once it is read, so
        // they store the same answer.
        uint64_t kept = value.load();
        if (kept != SWDeviceAnswerUnknown) return kept;
        uint64_t answer = evaluate();
        // Unknown is returned but not stored, so a later call evaluates again.
        if (answer != SWDeviceAnswerUnknown) value.store(answer);
        return answer;
    }
};

Answer gIsiPad, gIs4inch, gIsScale1, gIsScale2, gIsScale3;

uint64_t membership(const ModelSet& table) {
    if (!SWDeviceInformation::isKnownDevice()) return SWDeviceAnswerUnknown;
    return table.count(SWDeviceInformation::hardwareString()) ? SWDeviceAnswerYes : SWDeviceAnswerNo;
}

}  // namespace

std::string SWDeviceInformation::hardwareString() {
    std::lock_guard<std::mutex> guard(gHardwareMutex);
    // The identifier is read at most once. A device that reports none is kept as "", which no
    // table holds, so every table test then answers unknown.
    if (!gHardware) {
        auto hardware = SWDeviceHardware();
        gHardware = hardware ? hardware->machine : std::string();
    }
    return *gHardware;
}

bool SWDeviceInformation::isKnownDevice() {
    std::string model = hardwareString();
    // Only the three scale tables count; the 4-inch table is not consulted.
    return scale1Models().count(model) || scale2Models().count(model) || scale3Models().count(model);
}

uint64_t SWDeviceInformation::isiPad() {
    // An empty identifier simply answers no, so this test never answers unknown.
    return gIsiPad.get([] { return hardwareString().starts_with("iPad") ? SWDeviceAnswerYes : SWDeviceAnswerNo; });
}

uint64_t SWDeviceInformation::is4inchDevice() { return gIs4inch.get([] { return membership(fourInchModels()); }); }
uint64_t SWDeviceInformation::isNonRetinaDevice() { return gIsScale1.get([] { return membership(scale1Models()); }); }
uint64_t SWDeviceInformation::isRetina2xDevice() { return gIsScale2.get([] { return membership(scale2Models()); }); }
uint64_t SWDeviceInformation::isRetina3xDevice() { return gIsScale3.get([] { return membership(scale3Models()); }); }

uint64_t SWDeviceInformation::screenScale() {
    // The first table that holds the model decides, from 3 down to 1. For an unknown model every
    // test answers unknown, none equals yes, and the result is 0.
    if (isRetina3xDevice() == SWDeviceAnswerYes) return 3;
    if (isRetina2xDevice() == SWDeviceAnswerYes) return 2;
    if (isNonRetinaDevice() == SWDeviceAnswerYes) return 1;
    return 0;
}

void SWDeviceInformation::resetForTesting() {
    {
        std::lock_guard<std::mutex> guard(gHardwareMutex);
        // The answers are atomics, so they are reset after the mutex is released.
        gHardware.reset();
    }
    for (Answer* answer : {&gIsiPad, &gIs4inch, &gIsScale1, &gIsScale2, &gIsScale3})
        answer->value.store(SWDeviceAnswerUnknown);
}
