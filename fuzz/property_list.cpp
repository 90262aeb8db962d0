// Property lists as the program reads them (XML and binary), and what it
// does with them: the typed conversions of the defaults, and writing a value
// back (the defaults, the preferences it stores) and reading it again, which
// must give the same value.
#include <cmath>
#include <cstdint>
#include <string>

#include "Foundation/NSObjectValue.h"
#include "Foundation/PropertyList.h"
#include "FuzzSupport.h"

namespace {

// Equal as stored values go: a real that is not a number equals itself, and
// the XML form keeps dates to the second only.
bool same(const PlistValue& a, const PlistValue& b, bool xml) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case PlistValue::Type::Date:
            if (!xml) return a == b;
            return std::fabs(a.dateValue().secondsSince2001 - b.dateValue().secondsSince2001) < 1.0;
        case PlistValue::Type::Real:
            return (std::isnan(a.realValue()) && std::isnan(b.realValue())) || a.realValue() == b.realValue();
        case PlistValue::Type::Array: {
            const auto& x = a.arrayValue();
            const auto& y = b.arrayValue();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (!same(x[i], y[i], xml)) return false;
            return true;
        }
        case PlistValue::Type::Dictionary: {
            const auto& x = a.dictionaryValue();
            const auto& y = b.dictionaryValue();
            if (x.size() != y.size()) return false;
            for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
                if (i->first != j->first || !same(i->second, j->second, xml)) return false;
            return true;
        }
        default: return a == b;
    }
}

void convertAll(const PlistValue& value) {
    (void)NSObjectValue::boolValue(value);
    (void)NSObjectValue::integerValue(value);
    (void)NSObjectValue::unsignedIntegerValue(value);
    (void)NSObjectValue::doubleValue(value);
    (void)NSObjectValue::stringValue(value);
    (void)value.numberValue();
    if (value.isArray()) {
        for (const auto& item : value.arrayValue()) convertAll(item);
    } else if (value.isDictionary()) {
        for (const auto& [key, item] : value.dictionaryValue()) convertAll(item);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string input(reinterpret_cast<const char*>(bytes), size);
    auto value = PlistValue::parse(input);
    if (!value) return 0;
    convertAll(*value);
    for (auto format : {PlistValue::Format::Binary, PlistValue::Format::XML}) {
        std::string written = value->serialize(format);
        auto again = PlistValue::parse(written);
        SW_FUZZ_CHECK(again.has_value(), format == PlistValue::Format::Binary ? "binary" : "XML");
        SW_FUZZ_CHECK(same(*value, *again, format == PlistValue::Format::XML),
                      value->serialize(PlistValue::Format::XML) + "\nread back as\n" +
                          again->serialize(PlistValue::Format::XML));
    }
    return 0;
}
