// String tables as the bundle reads them: a compiled property list or the
// text form, in UTF-8 or UTF-16. A table is used whole or not at all, and
// every key and text that comes out is UTF-8.
#include <cstdint>
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSStringsFile.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string input(reinterpret_cast<const char*>(bytes), size);
    std::string error;
    auto table = NSBundle::stringsTableWithData(input, error);
    SW_FUZZ_CHECK(table || !error.empty());
    if (table) {
        for (const auto& [key, text] : *table) {
            SW_FUZZ_CHECK(SWFuzz::isValidUTF8(key), key);
            SW_FUZZ_CHECK(SWFuzz::isValidUTF8(text), text);
        }
    }
    // The text form alone, whatever the bytes look like.
    std::string textError;
    auto text = NSStringsFile::parse(input, textError);
    SW_FUZZ_CHECK(text || textError.rfind("line ", 0) == 0 || textError.find("UTF-") != std::string::npos, textError);
    return 0;
}
