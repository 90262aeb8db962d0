#include "RunLoopPump.h"

#include <chrono>

#include "Foundation/NSRunLoop.h"

namespace SWTest {

void pumpMainRunLoop() {
    while (NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, 0)) {
    }
}

bool runMainRunLoopUntil(const std::function<bool()>& done, double realSeconds) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        // Waits for posted blocks; the short limit only bounds a broken test.
        NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, SWClock::current()->now() + 0.05);
    }
    return true;
}

}  // namespace SWTest
