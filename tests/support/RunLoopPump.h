#pragma once
// Driving the main run loop from tests, without sleeping.

#include <functional>

namespace SWTest {

// Runs passes of the main run loop until one finds nothing to do. Never
// waits, so timers fire only when the (manual) clock has reached them.
void pumpMainRunLoop();

// Runs the main run loop until done() answers true, waiting for work that
// other threads post to it; gives up after realSeconds of real time (which
// only a broken test reaches). Answers done(). Use it with the system clock.
bool runMainRunLoopUntil(const std::function<bool()>& done, double realSeconds = 20);

}  // namespace SWTest
