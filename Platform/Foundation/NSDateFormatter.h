#pragma once
// Date formatting with a fixed pattern (ICU's pattern letters, the same as
// the platform's) in the device's current locale and time zone, through ICU.
// The device's time zone is ICU's default zone (from TZ or /etc/localtime).

#include <chrono>
#include <string>

class NSDateFormatter {
public:
    NSDateFormatter();

    void setDateFormat(std::string pattern) { dateFormat_ = std::move(pattern); }
    void setLocaleIdentifier(std::string identifier) { localeIdentifier_ = std::move(identifier); }

    std::string stringFromDate(std::chrono::system_clock::time_point date) const;

private:
    std::string dateFormat_;
    std::string localeIdentifier_;
};
