#include "Foundation/SWSleep.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

std::mutex gMutex;
SWSleepFunction gReplacement;

void sleepOnClock(NSTimeInterval seconds) {
    auto clock = SWClock::current();
    const int64_t deadline = clock->nanoseconds() + SWNanosecondsFromInterval(seconds);
    // The observer may still run after it was removed (the clock calls a copy
    // outside its lock), so what it touches is shared with it.
    struct Wake {
        std::mutex mutex;
        std::condition_variable cv;
    };
    auto wake = std::make_shared<Wake>();
    uint64_t token = SWClock::addAdvanceObserver([wake] {
        std::lock_guard<std::mutex> guard(wake->mutex);
        wake->cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(wake->mutex);
        // A clock replaced meanwhile has its own timeline: the sleeper then
        // stops waiting rather than compare against a foreign deadline.
        while (SWClock::current() == clock && clock->nanoseconds() < deadline) clock->waitUntil(wake->cv, lock, deadline);
    }
    SWClock::removeAdvanceObserver(token);
}

}  // namespace

void SWSleepForTimeInterval(NSTimeInterval seconds) {
    if (!(seconds > 0)) return;
    SWSleepFunction replacement;
    {
        std::lock_guard<std::mutex> guard(gMutex);
        replacement = gReplacement;
    }
    if (replacement) {
        replacement(seconds);
        return;
    }
    sleepOnClock(seconds);
}

void SWSetSleepFunctionForTesting(SWSleepFunction function) {
    std::lock_guard<std::mutex> guard(gMutex);
    gReplacement = std::move(function);
}
