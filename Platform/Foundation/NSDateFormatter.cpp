#include "Foundation/NSDateFormatter.h"

#include <memory>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/NSLocale.h"

NSDateFormatter::NSDateFormatter() : localeIdentifier_(NSLocale::currentLocaleIdentifier()) {}

std::string NSDateFormatter::stringFromDate(std::chrono::system_clock::time_point date) const {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(dateFormat_), icu::Locale(localeIdentifier_.c_str()),
                                    status);
    if (U_FAILURE(status)) return {};
    formatter.adoptTimeZone(icu::TimeZone::createDefault());
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    formatter.format(static_cast<UDate>(milliseconds), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}
