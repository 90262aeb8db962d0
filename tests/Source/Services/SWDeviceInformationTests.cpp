// The device classes from the model tables, on pretended hardware.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Device/DeviceHardware.h"
#include "PretendModel.h"
#include "Services/SWDeviceInformation.h"

namespace {

using SWTest::PretendModel;

// Every known identifier, written out one by one so that a slip in the
// program's ranges shows.
const std::vector<std::string> kScale1 = {"iPad1,1", "iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4", "iPad2,5",
                                          "iPad2,6", "iPad2,7", "iPhone1,1", "iPhone1,2", "iPhone2,1", "iPod1,1",
                                          "iPod2,1", "iPod3,1"};
// Identifiers expected to report scale 2; listed one by one rather than as ranges.
const std::vector<std::string> kScale2 = {
    "iPad3,1",   "iPad3,2",   "iPad3,3",   "iPad3,4",   "iPad3,5",    "iPad3,6",    "iPad4,1",    "iPad4,2",
    "iPad4,3",   "iPad4,4",   "iPad4,5",   "iPad4,6",   "iPad4,7",    "iPad4,8",    "iPad4,9",    "iPad5,1",
    "iPad5,2",   "iPad5,3",   "iPad5,4",   "iPad6,3",   "iPad6,4",    "iPad6,7",    "iPad6,8",    "iPad6,11",
    "iPad6,12",  "iPad7,1",   "iPad7,2",   "iPad7,3",   "iPad7,4",    "iPad7,5",    "iPad7,6",    "iPad7,11",
    "iPad7,12",  "iPad8,1",   "iPad8,2",   "iPad8,3",   "iPad8,4",    "iPad8,5",    "iPad8,6",    "iPad8,7",
    "iPad8,8",   "iPad11,1",  "iPad11,2",  "iPad11,3",  "iPad11,4",   "iPhone3,1",  "iPhone3,2",  "iPhone3,3",
    "iPhone4,1", "iPhone5,1", "iPhone5,2", "iPhone5,3", "iPhone5,4",  "iPhone6,1",  "iPhone6,2",  "iPhone7,2",
    "iPhone8,1", "iPhone8,4", "iPhone9,1", "iPhone9,3", "iPhone10,1", "iPhone10,4", "iPhone11,8", "iPhone12,1",
    "iPod4,1",   "iPod5,1",   "iPod7,1",   "iPod9,1"};
// Identifiers expected to report scale 3.
const std::vector<std::string> kScale3 = {"iPhone7,1",  "iPhone8,2",  "iPhone9,2",  "iPhone9,4",  "iPhone10,2",
                                          "iPhone10,3", "iPhone10,5", "iPhone10,6", "iPhone11,2", "iPhone11,4",
                                          "iPhone11,6", "iPhone12,3", "iPhone12,5"};
// The only known identifiers for which is4inchDevice answers 1; every other known model answers 0.
// A set, so membership is a count lookup.
const std::set<std::string> kFourInch = {"iPhone5,1", "iPhone5,2", "iPhone5,3", "iPhone5,4", "iPhone6,1",
                                         "iPhone6,2", "iPhone8,4", "iPod5,1",   "iPod7,1",   "iPod9,1"};

// Checks one identifier against every query while `pretend` is alive. Exactly one of the three
// scale flags is 1, the one matching scale. isiPad follows the "iPad" prefix. The answers are the
// integers 1u and 0u, not bools, because unknown models get the third value SWDeviceAnswerUnknown.
void expectKnown(const std::string& model, uint64_t scale) {
    SCOPED_TRACE(model);
    PretendModel pretend(model);
    EXPECT_EQ(SWDeviceInformation::hardwareString(), model);
    EXPECT_TRUE(SWDeviceInformation::isKnownDevice());
    EXPECT_EQ(SWDeviceInformation::screenScale(), scale);
    EXPECT_EQ(SWDeviceInformation::isNonRetinaDevice(), scale == 1 ? 1u : 0u);
    EXPECT_EQ(SWDeviceInformation::isRetina2xDevice(), scale == 2 ? 1u : 0u);
    EXPECT_EQ(SWDeviceInformation::isRetina3xDevice(), scale == 3 ? 1u : 0u);
    EXPECT_EQ(SWDeviceInformation::is4inchDevice(), kFourInch.count(model) ? 1u : 0u);
    EXPECT_EQ(SWDeviceInformation::isiPad(), model.starts_with("iPad") ? 1u : 0u);
}

// 14 + 68 + 13 = 95; the count check fails if an identifier is dropped from or added to the lists
// without the total being updated.
TEST(SWDeviceInformation, EveryKnownModel) {
    EXPECT_EQ(kScale1.size() + kScale2.size() + kScale3.size(), 95u);
    for (const auto& model : kScale1) expectKnown(model, 1);
    for (const auto& model : kScale2) expectKnown(model, 2);
    for (const auto& model : kScale3) expectKnown(model, 3);
}

// Unknown identifiers report scale 0 and unknown for the other flags, but isiPad still answers
// from the prefix: "iPad2,8" and "iPad13,1" give 1. Matching is exact: the lower-case "iphone5,2",
// a trailing space and the empty string are all unknown.
TEST(SWDeviceInformation, UnknownModelsAnswerUnknownButStillTellAnIPad) {
    const struct {
        const char* model;
        uint64_t iPad;
    } cases[] = {
        {"iPhone13,2", 0}, {"iPhone5,5", 0}, {"iPhone12,2", 0}, {"iPad2,8", 1}, {"iPad13,1", 1},
        {"iPod8,1", 0},    {"iphone5,2", 0}, {"iPhone5,2 ", 0}, {"", 0},        {"AppleTV5,3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        PretendModel pretend(c.model);
        EXPECT_FALSE(SWDeviceInformation::isKnownDevice());
        EXPECT_EQ(SWDeviceInformation::screenScale(), 0u);
        EXPECT_EQ(SWDeviceInformation::is4inchDevice(), SWDeviceAnswerUnknown);
        EXPECT_EQ(SWDeviceInformation::isNonRetinaDevice(), SWDeviceAnswerUnknown);
        EXPECT_EQ(SWDeviceInformation::isRetina2xDevice(), SWDeviceAnswerUnknown);
        EXPECT_EQ(SWDeviceInformation::isRetina3xDevice(), SWDeviceAnswerUnknown);
        EXPECT_EQ(SWDeviceInformation::isiPad(), c.iPad);
    }
}

// resetForTesting is needed after clearing the hardware, or a previously read identifier would
// still answer. With no hardware, isiPad answers 0, not unknown.
TEST(SWDeviceInformation, NoHardwareListIsAnUnknownModel) {
    SWSetDeviceHardwareForTesting(std::nullopt);
    SWDeviceInformation::resetForTesting();
    // On the host there is no device: no identifier, nothing known.
    EXPECT_EQ(SWDeviceInformation::hardwareString(), "");
    EXPECT_EQ(SWDeviceInformation::screenScale(), 0u);
    EXPECT_EQ(SWDeviceInformation::is4inchDevice(), SWDeviceAnswerUnknown);
    EXPECT_EQ(SWDeviceInformation::isiPad(), 0u);
}

// The first queries read and keep "iPhone5,2". Replacing the hardware afterwards, without
// resetForTesting, changes none of the later answers, so the order of these steps is what the test
// is about.
TEST(SWDeviceInformation, TheIdentifierIsReadOnceAndKnownAnswersStay) {
    PretendModel pretend("iPhone5,2");
    EXPECT_EQ(SWDeviceInformation::is4inchDevice(), 1u);
    EXPECT_EQ(SWDeviceInformation::screenScale(), 2u);
    // The hardware does not change under a running process.
    SWDeviceHardwareInfo other;
    other.machine = "iPad6,11";
    SWSetDeviceHardwareForTesting(other);
    EXPECT_EQ(SWDeviceInformation::hardwareString(), "iPhone5,2");
    EXPECT_EQ(SWDeviceInformation::is4inchDevice(), 1u);
    EXPECT_EQ(SWDeviceInformation::isiPad(), 0u);
}

}  // namespace
