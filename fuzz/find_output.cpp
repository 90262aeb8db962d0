// The finder's output splitter: the find tool's NUL-separated output, cut
// anywhere. Every path answered is one the tool finished printing, and they
// come back in order.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "Model/SWFind.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string output(reinterpret_cast<const char*>(bytes), size);
    auto paths = SWFind::pathsInOutput(output);
    // The paths, each with its NUL, are the output without its empty records
    // and without an unfinished last piece.
    std::string expected;
    size_t start = 0;
    for (size_t end; (end = output.find('\0', start)) != std::string::npos; start = end + 1) {
        if (end > start) expected.append(output, start, end - start + 1);
    }
    std::string joined;
    for (const auto& path : paths) {
        SW_FUZZ_CHECK(!path.empty());
        SW_FUZZ_CHECK(path.find('\0') == std::string::npos);
        joined += path;
        joined.push_back('\0');
    }
    SW_FUZZ_CHECK(joined == expected);
    return 0;
}
