#pragma once
// Run loops and timers. The main run loop belongs to the process's first
// thread; each pass runs the blocks waiting on the main dispatch queue and
// then the timers that are due. Time is the replaceable clock's
// (Foundation/SWClock.h), and dates are seconds on that clock's timeline
// (SWClock::current()->now() is "now").
//
// Modes are accepted for the platform's signatures, but a run loop here has
// one mode: every timer fires in every run.

#include <atomic>
#include <condition_variable>
#include <vector>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Foundation/SWClock.h"

inline constexpr const char* NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline constexpr const char* NSRunLoopCommonModes = "kCFRunLoopCommonModes";

class NSTimer;

class NSThread {
public:
    NSThread() = delete;
    // Whether the caller runs on the process's first thread.
    static bool isMainThread();
};

class NSRunLoop {
public:
    // The main thread's run loop; never destroyed.
    static NSRunLoop& mainRunLoop();
    // The calling thread's run loop, made on first use.
    static NSRunLoop& currentRunLoop();

    // The run loop keeps the timer until it is invalidated; callers keep a
    // weak reference at most.
    void addTimer(const std::shared_ptr<NSTimer>& timer, const std::string& mode);

    // Runs passes until the clock reaches the date; waits between passes.
    void runUntilDate(NSTimeInterval limitDate);

    // Runs one pass; when it found nothing to do, waits for work, a timer or
    // the date and runs another. Answers whether any block or timer ran. A
    // date in the past never waits, which is how tests pump the loop.
    bool runMode(const std::string& mode, NSTimeInterval beforeDate);

    // Runs until stop() is called.
    void run();
    void stop();

    // Makes a waiting pass look for work again (new blocks on the queue).
    void wakeUp();

    // The interface's step, run by every pass of the main run loop after
    // the blocks and the timers (UIKit installs it: input, animations,
    // layout, display). It answers whether it did anything that may have
    // queued more work. pollInterval answers how long, in seconds of real
    // time, a waiting pass may wait before the step must look for input
    // again or end an animation that has run its course; negative for no
    // limit.
    static void setInterfaceStep(std::function<bool()> step, std::function<double()> pollInterval);
    // Whether a step is installed (the layers install their own part of it
    // only where UIKit has not installed the whole).
    static bool hasInterfaceStep();

    // The main queue's step, run first by every pass of the main run loop
    // (dispatch installs it when it is loaded: the blocks waiting on the
    // main queue). It answers whether any block ran.
    static void setMainQueueStep(bool (*step)());

    ~NSRunLoop();
    NSRunLoop(const NSRunLoop&) = delete;
    NSRunLoop& operator=(const NSRunLoop&) = delete;

private:
    explicit NSRunLoop(bool isMain);
    friend class NSTimer;
    friend struct NSRunLoopThreadHolder;

    bool runPass();
    // Waits until the earlier of the next timer and the deadline (nanoseconds).
    void waitForWork(int64_t deadline);

    // Shared with the clock's observer, which may still be running while a
    // worker thread's run loop goes away.
    struct Wake {
        std::mutex mutex;  // also guards timers_
        std::condition_variable cv;
        bool requested = false;
    };

    static void signal(Wake& wake);

    const bool isMain_;
    std::shared_ptr<Wake> wake_ = std::make_shared<Wake>();
    std::vector<std::shared_ptr<NSTimer>> timers_;
    std::atomic<bool> stopRequested_{false};
    uint64_t observerToken_ = 0;
};

class NSTimer : public std::enable_shared_from_this<NSTimer> {
public:
    using Block = std::function<void(NSTimer&)>;

    // A timer that first fires interval seconds from now; a repeating one
    // then every interval seconds. Not scheduled yet.
    static std::shared_ptr<NSTimer> timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block);
    // The same, scheduled on the current run loop in the default mode.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats,
                                                                   Block block);

    // Runs the block now. A one-shot timer is invalidated afterwards; a
    // repeating one keeps its schedule.
    void fire();
    // Stops the timer for good; its run loop lets go of it.
    void invalidate();
    bool isValid() const { return valid_.load(); }

    NSTimeInterval timeInterval() const { return interval_; }
    NSTimeInterval fireDate() const;
    void setFireDate(NSTimeInterval date);

private:
    NSTimer(NSTimeInterval interval, bool repeats, Block block);
    friend class NSRunLoop;

    NSTimeInterval interval_;
    int64_t intervalNanoseconds_;
    bool repeats_;
    Block block_;
    std::atomic<bool> valid_{true};
    std::atomic<int64_t> fireNanoseconds_;
};
