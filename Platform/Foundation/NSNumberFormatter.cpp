#include "Foundation/NSNumberFormatter.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include "Foundation/NSLocale.h"

NSNumberFormatter::NSNumberFormatter() : localeIdentifier_(NSLocale::currentLocaleIdentifier()) {}

void NSNumberFormatter::setNumberStyle(NSNumberFormatterStyle style) {
    style_ = style;
    minimumFractionDigits_ = 0;
    maximumFractionDigits_ = style == NSNumberFormatterDecimalStyle ? 3 : 0;
}

std::string NSNumberFormatter::stringFromNumber(double number) const {
    using namespace icu::number;
    // ICU accepts at most 999 fraction digits.
    const auto minimum = static_cast<int32_t>(std::min<NSUInteger>(minimumFractionDigits_, 999));
    const auto maximum = static_cast<int32_t>(std::clamp<NSUInteger>(maximumFractionDigits_, minimum, 999));
    LocalizedNumberFormatter formatter =
        NumberFormatter::withLocale(icu::Locale(localeIdentifier_.c_str()))
            .precision(Precision::minMaxFraction(minimum, maximum))
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .grouping(style_ == NSNumberFormatterDecimalStyle ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = formatter.formatDouble(number, status).toString(status);
    if (U_FAILURE(status)) return {};
    std::string result;
    text.toUTF8String(result);
    return result;
}
