#pragma once
// Number formatting in a locale, through ICU. Only the styles the system
// uses: no style (plain digits) and the decimal style (with the locale's
// grouping and decimal separators). Rounding is half-even, as on the platform.

#include <string>

#include "Foundation/NSObjCRuntime.h"

enum NSNumberFormatterStyle : NSUInteger {
    NSNumberFormatterNoStyle = 0,
    NSNumberFormatterDecimalStyle = 1,
};

class NSNumberFormatter {
public:
    // Formats in the device's current locale (NSLocale::currentLocaleIdentifier).
    NSNumberFormatter();

    // Also resets the fraction digits to the style's own (0 to 0 without a
    // style, 0 to 3 for the decimal style), as the platform does.
    void setNumberStyle(NSNumberFormatterStyle style);
    void setLocaleIdentifier(std::string identifier) { localeIdentifier_ = std::move(identifier); }
    void setMinimumFractionDigits(NSUInteger digits) { minimumFractionDigits_ = digits; }
    void setMaximumFractionDigits(NSUInteger digits) { maximumFractionDigits_ = digits; }

    std::string stringFromNumber(double number) const;

private:
    NSNumberFormatterStyle style_ = NSNumberFormatterNoStyle;
    std::string localeIdentifier_;
    NSUInteger minimumFractionDigits_ = 0;
    NSUInteger maximumFractionDigits_ = 0;
};
