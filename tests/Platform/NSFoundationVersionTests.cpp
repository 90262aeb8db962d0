/*
 * Tests the mapping from an iOS version text to a Foundation version number. Each release is
 * placed between the pair of kSWFoundationVersion thresholds it must reach and stay under, and a
 * few threshold releases must map to exact numbers. Malformed or out-of-table texts must give no
 * number. The same table also decides which releases count as known, and how a minimum and maximum
 * threshold are written as a range of releases. A test can set the reported number, and must set
 * it back afterwards.
 */
#include <gtest/gtest.h>

#include "Foundation/NSFoundationVersion.h"

namespace {

struct VersionCase {
    const char* version;
    double atLeast;   // the largest threshold the version must reach
    double below;     // the next threshold it must stay under (0: none)
};

// Every iOS release must land between the right pair of thresholds.
const VersionCase kCases[] = {
    {"3.1.3", 0, kSWFoundationVersion_iOS_5_0},
    {"4.0", 0, kSWFoundationVersion_iOS_5_0},
    {"4.3.5", 0, kSWFoundationVersion_iOS_5_0},
    {"5.0", kSWFoundationVersion_iOS_5_0, kSWFoundationVersion_iOS_6_0},
    {"5.1.1", kSWFoundationVersion_iOS_5_0, kSWFoundationVersion_iOS_6_0},
    {"6.0", kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_7_0},
    {"6.1.6", kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_7_0},
    {"7.0", kSWFoundationVersion_iOS_7_0, kSWFoundationVersion_iOS_7_1},
    {"7.0.6", kSWFoundationVersion_iOS_7_0, kSWFoundationVersion_iOS_7_1},
    {"7.1", kSWFoundationVersion_iOS_7_1, kSWFoundationVersion_iOS_8_0},
    {"7.1.2", kSWFoundationVersion_iOS_7_1, kSWFoundationVersion_iOS_8_0},
    {"8.0", kSWFoundationVersion_iOS_8_0, kSWFoundationVersion_iOS_9_0},
    {"8.4.1", kSWFoundationVersion_iOS_8_0, kSWFoundationVersion_iOS_9_0},
    {"9.0", kSWFoundationVersion_iOS_9_0, kSWFoundationVersion_iOS_9_2},
    {"9.1", kSWFoundationVersion_iOS_9_0, kSWFoundationVersion_iOS_9_2},
    {"9.2", kSWFoundationVersion_iOS_9_2, kSWFoundationVersion_iOS_10_0},
    {"9.3.5", kSWFoundationVersion_iOS_9_2, kSWFoundationVersion_iOS_10_0},
    {"10.0", kSWFoundationVersion_iOS_10_0, kSWFoundationVersion_iOS_11_0},
    {"10.3.3", kSWFoundationVersion_iOS_10_0, kSWFoundationVersion_iOS_11_0},
    {"11.0", kSWFoundationVersion_iOS_11_0, kSWFoundationVersion_iOS_13_0},
    {"12.5.7", kSWFoundationVersion_iOS_11_0, kSWFoundationVersion_iOS_13_0},
    {"13.0", kSWFoundationVersion_iOS_13_0, 0},
    {"14.8", kSWFoundationVersion_iOS_13_0, 0},
    {"17.2", kSWFoundationVersion_iOS_13_0, 0},
    {"26", kSWFoundationVersion_iOS_13_0, 0},
};

// Every version in kCases must parse, must reach atLeast, and must stay under below when below is
// nonzero. Releases before 5.0 only have to stay under the 5.0 threshold.
TEST(NSFoundationVersion, EveryReleaseLiesOnTheRightSideOfEachThreshold) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.version);
        // The result is optional, and the ASSERT ends the loop at the first text that fails to
        // parse.
        auto number = SWFoundationVersionForSystemVersion(c.version);
        ASSERT_TRUE(number.has_value());
        EXPECT_GE(*number, c.atLeast);
        if (c.below > 0) {
            EXPECT_LT(*number, c.below);
        }
    }
}

TEST(NSFoundationVersion, ThresholdReleasesMapExactly) {
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so these values must match
    // essentially exactly.
    EXPECT_DOUBLE_EQ(*SWFoundationVersionForSystemVersion("8.0"), 1140.11);
    EXPECT_DOUBLE_EQ(*SWFoundationVersionForSystemVersion("11.0"), 1444.12);
    EXPECT_DOUBLE_EQ(*SWFoundationVersionForSystemVersion("7.1"), 1047.25);
}

TEST(NSFoundationVersion, TextsThatAreNoVersion) {
    // Rejected are empty parts, stray dots, trailing letters, a sign and a too-large number. A
    // well-formed "1.0" is rejected too.
    for (const char* text : {"", "abc", "7.", ".1", "7.1.", "7..1", "7.1a", "1.0", "-5", "99999999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(SWFoundationVersionForSystemVersion(text).has_value());
    }
}

// What make-device accepts and names: releases the table knows, and ranges
// of them, as the three executables' profiles state theirs (make-device's
// own test checks the texts it names for each).
TEST(NSFoundationVersion, KnownReleasesAndTheProfilesRanges) {
    // Known releases run from 2.0 through the 18.x series here. A "13.x" wildcard is not a
    // release.
    for (const char* text : {"2.0", "7.1.2", "13.4", "18.0", "18.7"}) EXPECT_TRUE(SWIsKnownSystemVersion(text)) << text;
    for (const char* text : {"19.0", "99.9", "1.0", "", "13.x"}) EXPECT_FALSE(SWIsKnownSystemVersion(text)) << text;
    struct Case {
        double minimum, maximum;
        const char* text;
    } cases[] = {
        {kSWFoundationVersion_iOS_4_0, kSWFoundationVersion_iOS_6_0, "4.0 to 5.x"},
        {kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_8_0, "6.0 to 7.x"},
        {kSWFoundationVersion_iOS_8_0, 0, "8.0 to 18.x"},
        {0, kSWFoundationVersion_iOS_5_0, "2.0 to 4.x"},
        {3000, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SWSystemVersionRangeText(c.minimum, c.maximum), c.text) << c.minimum;
}

TEST(NSFoundationVersion, TestsCanSetTheNumber) {
    // The test sets -1 afterwards so that 992 is not left in place for later tests.
    SWSetFoundationVersionNumberForTesting(992.0);
    EXPECT_DOUBLE_EQ(NSFoundationVersionNumber(), 992.0);
    SWSetFoundationVersionNumberForTesting(-1);
}

}  // namespace
