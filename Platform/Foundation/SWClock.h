#pragma once
// The clock that drives the run loop's timers and delayed dispatch blocks.
//
// It is monotonic and counts nanoseconds from an arbitrary origin. The
// process normally uses the system's steady clock; tests install a
// SWManualClock and advance it by hand, so that a 10-second countdown runs in
// microseconds and no test sleeps. Install the clock before scheduling work:
// deadlines taken on one clock mean nothing on another.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

using NSTimeInterval = double;  // seconds

class SWClock {
public:
    virtual ~SWClock() = default;

    // Nanoseconds on this clock's timeline.
    virtual int64_t nanoseconds() const = 0;
    NSTimeInterval now() const { return static_cast<NSTimeInterval>(nanoseconds()) / 1e9; }

    // Waits on cv (whose mutex lock holds) until the clock reaches deadline,
    // the cv is notified, or it wakes spuriously; callers re-check their
    // condition. A manual clock wakes its waiters through the advance
    // observers below, so waiters must notify their cv from one.
    virtual void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t deadline) = 0;

    // The clock in force, and its replacement (nullptr goes back to the
    // system's clock). Replacing it tells every advance observer.
    static std::shared_ptr<SWClock> current();
    static void setCurrent(std::shared_ptr<SWClock> clock);

    // Observers run synchronously on the thread that advanced (or replaced)
    // the clock, after the new time is visible. Waiters use them to look at
    // their deadlines again.
    using Observer = std::function<void()>;
    static uint64_t addAdvanceObserver(Observer observer);
    static void removeAdvanceObserver(uint64_t token);

protected:
    static void notifyAdvanceObservers();
};

inline int64_t SWNanosecondsFromInterval(NSTimeInterval seconds) {
    return static_cast<int64_t>(seconds * 1e9 + (seconds < 0 ? -0.5 : 0.5));
}

// A clock that only moves when told to.
class SWManualClock : public SWClock {
public:
    explicit SWManualClock(int64_t startNanoseconds = 1'000'000'000'000);

    int64_t nanoseconds() const override;
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t deadline) override;

    // Moves the time forward and lets every waiter look at its deadline:
    // delayed dispatch blocks that fall due are on their queues when this
    // returns. Negative steps are ignored; the clock never runs backwards.
    void advance(NSTimeInterval seconds);
    void advanceNanoseconds(int64_t nanoseconds);

private:
    std::atomic<int64_t> now_;
};

// Installs a manual clock for the life of the object and puts back the
// previous clock afterwards.
class SWScopedManualClock {
public:
    SWScopedManualClock();
    ~SWScopedManualClock();
    SWScopedManualClock(const SWScopedManualClock&) = delete;
    SWScopedManualClock& operator=(const SWScopedManualClock&) = delete;

    SWManualClock& clock() { return *clock_; }
    void advance(NSTimeInterval seconds) { clock_->advance(seconds); }

private:
    std::shared_ptr<SWManualClock> clock_;
    std::shared_ptr<SWClock> previous_;
};
