#include "Categories/NSString+ByteFormatter.h"

#include "Foundation/NSNumberFormatter.h"

namespace {
constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB"};
constexpr NSUInteger kLastUnit = 3;
}  // namespace

namespace NSStringByteFormatter {

std::string humanReadableStringFromBytes(std::uint64_t bytes) { return humanReadableStringFromBytes(bytes, 2, 0, true); }

std::string humanReadableStringFromBytes(std::uint64_t bytes, NSUInteger fractionalDigits, NSUInteger unit) {
    return humanReadableStringFromBytes(bytes, fractionalDigits, unit, true);
}

std::string humanReadableStringFromBytes(std::uint64_t bytes, NSUInteger fractionalDigits, NSUInteger unit,
                                         bool printUnit) {
    auto value = static_cast<double>(bytes);
    NSUInteger index = 0;
    if (unit >= 1 && unit <= kLastUnit + 1) {
        for (index = 0; index + 1 < unit; ++index) value /= 1024;
    } else if (bytes >= 1024) {
        value /= 1024;
        index = 1;
        while (value >= 1024 && index < kLastUnit) {
            value /= 1024;
            ++index;
        }
    }

    NSNumberFormatter formatter;
    formatter.setNumberStyle(NSNumberFormatterDecimalStyle);
    formatter.setMinimumFractionDigits(fractionalDigits);
    formatter.setMaximumFractionDigits(fractionalDigits);
    std::string text = formatter.stringFromNumber(value);
    if (printUnit) {
        text += ' ';
        text += kUnits[index];
    }
    return text;
}

}  // namespace NSStringByteFormatter
