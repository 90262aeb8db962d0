// The old text form of property lists (PlistTextForm), which preference
// bundles and add-ons are often written in, and the string tables that share
// its scanner. A list is read whole or refused with a reason; what is read
// holds only what the form can say, nested no deeper than the limit, in
// valid UTF-8, and survives being written in the other two forms and read
// again through the one reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unicode/utf8.h>

#include "Foundation/NSStringsFile.h"
#include "Foundation/PlistTextForm.h"
#include "Foundation/PropertyList.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what) {
    if (!condition) fail(what);
}

bool isValidUTF8(const std::string& text) {
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c <= 0) return false;  // NUL included: the form refuses it
    }
    return true;
}

void checkValue(const PlistValue& value, int depth) {
    switch (value.type()) {
        case PlistValue::Type::String:
            check(isValidUTF8(value.stringValue()), "a text is valid UTF-8 without NUL");
            break;
        case PlistValue::Type::Data:
            break;
        case PlistValue::Type::Array:
            check(depth < PlistTextForm::kMaximumDepth, "nesting stays within the limit");
            for (const auto& item : value.arrayValue()) checkValue(item, depth + 1);
            break;
        case PlistValue::Type::Dictionary:
            check(depth < PlistTextForm::kMaximumDepth, "nesting stays within the limit");
            for (const auto& [key, item] : value.dictionaryValue()) {
                check(isValidUTF8(key), "a key is valid UTF-8 without NUL");
                checkValue(item, depth + 1);
            }
            break;
        default:
            fail("the text form has only texts, data, arrays and dictionaries");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string input(reinterpret_cast<const char*>(bytes), size);

    std::string error;
    auto value = PlistTextForm::parse(input, error);
    if (!value) {
        check(!error.empty(), "a refused list has a reason");
    } else {
        checkValue(*value, 0);
        for (auto format : {PlistValue::Format::XML, PlistValue::Format::Binary}) {
            auto again = PlistValue::parse(value->serialize(format));
            check(again.has_value(), "what was read can be written and read again");
            check(*again == *value, "what was read is written and read again unchanged");
        }
    }

    std::string tableError;
    if (auto table = NSStringsFile::parse(input, tableError)) {
        for (const auto& [key, text] : *table) {
            check(isValidUTF8(key) && isValidUTF8(text), "a table holds valid UTF-8 without NUL");
        }
    } else {
        check(!tableError.empty(), "a refused table has a reason");
    }
    return 0;
}
