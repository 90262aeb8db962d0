#pragma once
// Byte counts as the user reads them: "1.50 KiB", "1,024.00 GiB", in the
// device's locale.

#include <cstdint>
#include <string>

#include "Foundation/NSObjCRuntime.h"

namespace NSStringByteFormatter {

// Unit numbers: 0 chooses the unit, 1 "B", 2 "KiB", 3 "MiB", 4 "GiB" (any
// other number also chooses). The chosen unit is the largest up to "GiB" that
// leaves a value of at least 1, so a tebibyte and more read in GiB.
std::string humanReadableStringFromBytes(std::uint64_t bytes);  // 2 digits, unit chosen
std::string humanReadableStringFromBytes(std::uint64_t bytes, NSUInteger fractionalDigits, NSUInteger unit);
std::string humanReadableStringFromBytes(std::uint64_t bytes, NSUInteger fractionalDigits, NSUInteger unit,
                                         bool printUnit);

}  // namespace NSStringByteFormatter
