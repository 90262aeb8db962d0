#pragma once
// What device the program runs on: the hardware model identifier and, from
// fixed tables of identifiers, whether the device is an iPad, has a 4-inch
// screen and which screen scale it has. The image tools decide from these
// answers what may be removed, so a model missing from the tables answers
// "unknown" rather than a guess.

#include <cstdint>
#include <string>

// Answers of the device tests.
inline constexpr uint64_t SWDeviceAnswerNo = 0;
inline constexpr uint64_t SWDeviceAnswerYes = 1;
inline constexpr uint64_t SWDeviceAnswerUnknown = 2;

class SWDeviceInformation {
public:
    SWDeviceInformation() = delete;

    // The model identifier ("iPhone5,1"), read once; "" when the device
    // reports none.
    static std::string hardwareString();

    // Whether the identifier is in one of the screen-scale tables.
    static bool isKnownDevice();
    // 1 for an "iPad" identifier, else 0 (never unknown).
    static uint64_t isiPad();
    // 2 for an unknown model; otherwise 1 when the identifier is in the
    // 4-inch, scale-1, scale-2 or scale-3 table and 0 when not.
    static uint64_t is4inchDevice();
    static uint64_t isNonRetinaDevice();
    static uint64_t isRetina2xDevice();
    static uint64_t isRetina3xDevice();
    // 3, 2 or 1; 0 for an unknown model.
    static uint64_t screenScale();

    // Forgets the identifier and every kept answer, so that a test can
    // change the hardware (SWSetDeviceHardwareForTesting) and ask again.
    static void resetForTesting();
};
