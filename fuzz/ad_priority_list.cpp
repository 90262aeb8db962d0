// The ad priority list from the maker's server, as the scheduler reads it:
// any bytes. Only the providers it was given come back, each with a
// priority inside the format, and a line that names no provider changes
// nothing.
#include <cstdint>
#include <string>

#include "Ads/SWAdScheduler.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string list(reinterpret_cast<const char*>(bytes), size);
    const SWAdScheduler::Priorities current{{"AdMob", 1}, {"AdColony", 2}, {"MoPub", 3}};
    auto read = SWAdScheduler::parsePriorities(list, current);
    SW_FUZZ_CHECK(read.size() == current.size());
    for (const auto& [name, priority] : read) {
        SW_FUZZ_CHECK(current.count(name) == 1);
        SW_FUZZ_CHECK(priority <= kSWAdPriorityMaximum);
        // A provider whose name never starts a line keeps its priority.
        bool named = list.rfind(name + ":", 0) == 0;
        for (char newline : {'\n', '\v', '\f', '\r'}) {
            named = named || list.find(std::string(1, newline) + name + ":") != std::string::npos;
        }
        if (!named) SW_FUZZ_CHECK(priority == current.at(name));
    }
    return 0;
}
