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

#include "Foundation/NSString.h"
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

// Valid UTF-8 without NUL, which the form refuses.
bool isValidText(const std::string& text) {
    return NSString::isValidUTF8(text) && text.find('\0') == std::string::npos;
}

void checkValue(const PlistValue& value, int depth) {
    switch (value.type()) {
        case PlistValue::Type::String:
            check(isValidText(value.stringValue()), "a text is valid UTF-8 without NUL");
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
                check(isValidText(key), "a key is valid UTF-8 without NUL");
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
            check(isValidText(key) && isValidText(text), "a table holds valid UTF-8 without NUL");
        }
    } else {
        check(!tableError.empty(), "a refused table has a reason");
    }
    return 0;
}
