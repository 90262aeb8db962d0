/*
 * Turns a double into locale text through ICU. The fraction digits are clamped first, then looked
 * up, together with locale and style, in a process-wide cache of ICU formatters, and the cached
 * formatter does the formatting. setNumberStyle resets the fraction digits, so any setter calls
 * for them must come after it.
 */
#include "Foundation/NSNumberFormatter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include "Foundation/NSLocale.h"

NSNumberFormatter::NSNumberFormatter() : localeIdentifier_(NSLocale::currentLocaleIdentifier()) {}

void NSNumberFormatter::setNumberStyle(NSNumberFormatterStyle style) {
    style_ = style;
    minimumFractionDigits_ = 0;
    maximumFractionDigits_ = style == NSNumberFormatterDecimalStyle ? 3 : 0;
}

namespace {

using Settings = std::tuple<std::string, NSNumberFormatterStyle, int32_t, int32_t>;

// Making an ICU formatter loads the locale's data and costs far more than
// formatting; lists format thousands of sizes with the same few settings.
// Formatters are immutable and safe to share between threads once made.
std::shared_ptr<const icu::number::LocalizedNumberFormatter> formatterFor(const Settings& settings) {
    static std::mutex mutex;
    static auto* cache = new std::map<Settings, std::shared_ptr<const icu::number::LocalizedNumberFormatter>>;
    std::lock_guard lock(mutex);
    if (auto found = cache->find(settings); found != cache->end()) return found->second;
    using namespace icu::number;
    const auto& [locale, style, minimum, maximum] = settings;
    auto formatter = std::make_shared<const LocalizedNumberFormatter>(
        NumberFormatter::withLocale(icu::Locale(locale.c_str()))
            .precision(Precision::minMaxFraction(minimum, maximum))
            .roundingMode(UNUM_ROUND_HALFEVEN)
            .grouping(style == NSNumberFormatterDecimalStyle ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF));
    // At 64 settings the whole map is dropped rather than one entry. Callers hold their own
    // shared_ptr, so a formatter in use stays alive.
    if (cache->size() >= 64) cache->clear();
    cache->emplace(settings, formatter);
    return formatter;
}

}  // namespace

std::string NSNumberFormatter::stringFromNumber(double number) const {
    // ICU accepts at most 999 fraction digits.
    const auto minimum = static_cast<int32_t>(std::min<NSUInteger>(minimumFractionDigits_, 999));
    // A maximum below the minimum is raised to it: minimum 4 and maximum 2 give 4 and 4.
    const auto maximum = static_cast<int32_t>(std::clamp<NSUInteger>(maximumFractionDigits_, minimum, 999));
    auto formatter = formatterFor({localeIdentifier_, style_, minimum, maximum});
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = formatter->formatDouble(number, status).toString(status);
    // A failed format yields an empty string, never partial text.
    if (U_FAILURE(status)) return {};
    std::string result;
    text.toUTF8String(result);
    return result;
}
