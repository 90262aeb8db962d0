#pragma once
// Blocking the calling thread for a while, on the replaceable clock
// (Foundation/SWClock.h). The device actions wait between their tools (10 s
// before the home screen is killed, 3 s between an icon-cache rebuild and a
// respring), and the application delegate for a run to stop when the
// background allowance runs out; on the system clock that is real time, on a manual clock the
// sleeper wakes once a test has advanced the clock far enough. Tests that
// drive the caller on their own thread replace the wait itself instead.

#include <functional>

#include "Foundation/SWClock.h"

// Returns when the clock has moved on by seconds (at once for 0 or less).
void SWSleepForTimeInterval(NSTimeInterval seconds);

// Replaces what SWSleepForTimeInterval does; nullptr goes back to the clock.
using SWSleepFunction = std::function<void(NSTimeInterval seconds)>;
void SWSetSleepFunctionForTesting(SWSleepFunction function);

// Installs a replacement for the life of the object.
class SWScopedSleepFunction {
public:
    explicit SWScopedSleepFunction(SWSleepFunction function) { SWSetSleepFunctionForTesting(std::move(function)); }
    ~SWScopedSleepFunction() { SWSetSleepFunctionForTesting(nullptr); }
    SWScopedSleepFunction(const SWScopedSleepFunction&) = delete;
    SWScopedSleepFunction& operator=(const SWScopedSleepFunction&) = delete;
};
