// The model identifier as the device reports it.
#include <gtest/gtest.h>

#include "Services/SWDeviceInformation.h"

namespace {

TEST(SWDeviceInformationOnDevice, TheModelComesFromTheDevice) {
    EXPECT_EQ(SWDeviceInformation::hardwareString(), "iPad6,11");
    EXPECT_EQ(SWDeviceInformation::screenScale(), 2u);
    EXPECT_EQ(SWDeviceInformation::isiPad(), 1u);
    EXPECT_EQ(SWDeviceInformation::is4inchDevice(), 0u);
}

}  // namespace
