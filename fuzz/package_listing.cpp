// The package tool's listing ("dpkg -l") as the dependencies step reads it:
// every package it hands to the purge is one word that the tool cannot take
// for an option.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Model/SWCore+Steps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string listing(reinterpret_cast<const char*>(bytes), size);
    for (const auto& package : SWCoreSteps::removedPackagesInListing(listing)) {
        SW_FUZZ_CHECK(!package.empty());
        SW_FUZZ_CHECK(package.front() != '-', package);
        SW_FUZZ_CHECK(package.find_first_of(" \t\n\r\v\f") == std::string::npos, package);
    }
    return 0;
}
