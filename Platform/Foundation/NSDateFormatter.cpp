#include "Foundation/NSDateFormatter.h"

#include <memory>
#include <vector>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Foundation/NSLocale.h"

namespace {

// Making an ICU formatter loads the locale's calendar and pattern data, which
// costs far more than formatting a date, so each thread keeps the formatters
// it made (ICU's formatters may not be shared between threads), a few
// patterns and locales at most.
constexpr size_t kKeptFormatters = 8;

icu::SimpleDateFormat* keptFormatter(const std::string& pattern, const std::string& localeIdentifier) {
    struct Kept {
        std::string pattern;
        std::string localeIdentifier;
        std::unique_ptr<icu::SimpleDateFormat> formatter;
    };
    thread_local std::vector<Kept> kept;
    for (auto& entry : kept)
        if (entry.pattern == pattern && entry.localeIdentifier == localeIdentifier) return entry.formatter.get();
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                             icu::Locale(localeIdentifier.c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    if (kept.size() >= kKeptFormatters) kept.erase(kept.begin());
    kept.push_back({pattern, localeIdentifier, std::move(formatter)});
    return kept.back().formatter.get();
}

}  // namespace

NSDateFormatter::NSDateFormatter() : localeIdentifier_(NSLocale::currentLocaleIdentifier()) {}

std::string NSDateFormatter::stringFromDate(std::chrono::system_clock::time_point date) const {
    icu::SimpleDateFormat* formatter = keptFormatter(dateFormat_, localeIdentifier_);
    if (!formatter) return {};
    // The zone is looked up for every date: the device's may change.
    formatter->adoptTimeZone(icu::TimeZone::createDefault());
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(milliseconds), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}
