// Waiting on the replaceable clock, and replacing the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Foundation/SWSleep.h"

namespace {

// The manual clock moves only when the test advances it, so the sleeper's wake time shows how far
// the clock had to move.
TEST(SWSleep, WaitsOnTheManualClockUntilItHasMovedOnFarEnough) {
    SWScopedManualClock clock;
    SWSleepForTimeInterval(0);  // never waits
    // Nothing advances the clock yet, so a wait here would never end: returning at all shows that
    // zero and negative intervals do not wait.
    SWSleepForTimeInterval(-1);

    std::atomic<int64_t> started{0}, woke{0};
    std::atomic<bool> done{false};
    std::thread sleeper([&] {
        started = SWClock::current()->nanoseconds();
        SWSleepForTimeInterval(10);
        woke = SWClock::current()->nanoseconds();
        done = true;
    });
    // The clock moves half a second per turn, so at least twenty turns pass before the ten-second
    // sleep ends; yielding gives the sleeper a chance to see each step.
    while (!done) {
        clock.advance(0.5);
        std::this_thread::yield();
    }
    sleeper.join();
    // The difference is in nanoseconds and may exceed ten seconds, since the clock can move on
    // again before the sleeper reads it.
    EXPECT_GE(woke - started, int64_t{10} * 1000000000);
}

TEST(SWSleep, AReplacementTakesTheWait) {
    std::vector<NSTimeInterval> waits;
    {
        SWScopedSleepFunction replacement([&](NSTimeInterval seconds) { waits.push_back(seconds); });
        SWSleepForTimeInterval(10);
        SWSleepForTimeInterval(3);
        SWSleepForTimeInterval(0);
    }
    // The zero wait never reaches the replacement, so only 10 and 3 are recorded.
    EXPECT_EQ(waits, (std::vector<NSTimeInterval>{10, 3}));
}

}  // namespace
