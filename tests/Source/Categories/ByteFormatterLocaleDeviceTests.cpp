// Byte counts in the locale the device's global preferences name.
#include <gtest/gtest.h>

#include "Categories/NSString+ByteFormatter.h"
#include "DeviceImage.h"
#include "Foundation/NSLocale.h"
#include "TestSupport.h"

namespace {

// Points the global preferences at one locale, then clears NSLocale's cache so the next lookup
// rereads the file; a failed ASSERT here returns only from this helper, so the loop goes on under
// the old locale.
void setDeviceLocale(const std::string& identifier) {
    DeviceImage device("/");
    PlistValue::Dictionary preferences{{"AppleLocale", identifier}, {"AppleLanguages", PlistValue::Array{"en"}}};
    ASSERT_TRUE(device.writePlist(kSWGlobalPreferencesPath, PlistValue(preferences)));
    NSLocale::resetCache();
    ASSERT_EQ(NSLocale::currentLocaleIdentifier(), identifier);
}

TEST(ByteFormatterLocale, SeparatorsFollowTheDeviceLocale) {
    ASSERT_TRUE(SWTest::insideDevice());
    using NSStringByteFormatter::humanReadableStringFromBytes;
    // 2^40 bytes print as 1024 GiB, large enough to show the grouping separator, while 1536 bytes
    // are 1.5 KiB and show the decimal one.
    const std::uint64_t tebibyte = 1024ull * 1024 * 1024 * 1024;
    struct Case {
        const char* locale;
        const char* kib;
        const char* tib;
    } cases[] = {
        {"de_DE", "1,50 KiB", "1.024,00 GiB"},
        {"fr_FR", "1,50 KiB", "1\u202f024,00 GiB"},
        {"en_GB", "1.50 KiB", "1,024.00 GiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        setDeviceLocale(c.locale);
        EXPECT_EQ(humanReadableStringFromBytes(1536), c.kib);
        EXPECT_EQ(humanReadableStringFromBytes(tebibyte), c.tib);
    }
}

}  // namespace
