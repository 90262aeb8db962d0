#pragma once
// Helpers of the fuzz targets: a scratch folder for readers that take a
// path, property-list values built from the fuzzer's bytes (so that the
// readers behind the property-list parser see well-formed lists of every
// shape, not only what the parser lets through), and invariant checks that
// stop the run like a crash.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/PropertyList.h"

namespace SWFuzz {

// Stops the run with the failed invariant; libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "invariant broken: %s %s\n", what, detail.c_str());
    std::abort();
}
#define SW_FUZZ_CHECK(condition, ...)                                    \
    do {                                                                 \
        if (!(condition)) ::SWFuzz::fail(#condition __VA_OPT__(, ) __VA_ARGS__); \
    } while (0)

// One of the words, chosen by the provider.
inline const std::string& pick(FuzzedDataProvider& data, const std::vector<std::string>& words) {
    return words[data.ConsumeIntegralInRange<size_t>(0, words.size() - 1)];
}

// A folder of its own for the process, removed at exit.
const std::string& scratchFolder();
// Writes bytes to a file in the scratch folder (made with its parents) and
// answers its path.
std::string writeScratchFile(const std::string& relativePath, const std::string& bytes);

bool isValidUTF8(const std::string& text);

// A property-list value from the provider: texts are mostly taken from the
// vocabulary (keys and values the reader looks for), sometimes made up.
PlistValue plistValue(FuzzedDataProvider& data, const std::vector<std::string>& vocabulary, int depth = 0);

// The input as a property list's bytes: either the bytes themselves (the
// first byte even) or a value built from them, serialised in the form the
// first byte picks.
std::string plistBytes(const uint8_t* bytes, size_t size, const std::vector<std::string>& vocabulary);

}  // namespace SWFuzz
