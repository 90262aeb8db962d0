/*
 * Runs per-thread loops that fire timers and, on the main thread, also drain the main queue and
 * drive the interface. runMode alternates runPass, which does the work, with waitForWork, which
 * sleeps until the earliest timer, the poll interval, the caller's limit or a wake. The clock's
 * advance observer signals each loop's Wake, so a waiting loop notices when SWClock moves. Timers
 * and the wake flag share the Wake's mutex. run and runUntilDate call runMode until stop or the
 * date.
 */
#include "Foundation/NSRunLoop.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>

// The main thread is the one whose thread id equals the process id.
bool NSThread::isMainThread() { return gettid() == getpid(); }

namespace {

struct InterfaceStep {
    std::function<bool()> step;
    std::function<double()> pollInterval;
};

// Set once, on the main thread, before the main loop runs with it.
InterfaceStep& interfaceStep() {
    static auto* step = new InterfaceStep();
    return *step;
}

// Installed by dispatch while the program loads, before the main loop runs.
std::atomic<bool (*)()> gMainQueueStep{nullptr};

}  // namespace

void NSRunLoop::setInterfaceStep(std::function<bool()> step, std::function<double()> pollInterval) {
    interfaceStep() = {std::move(step), std::move(pollInterval)};
}

bool NSRunLoop::hasInterfaceStep() { return static_cast<bool>(interfaceStep().step); }

void NSRunLoop::setMainQueueStep(bool (*step)()) { gMainQueueStep.store(step, std::memory_order_release); }

struct NSRunLoopThreadHolder {
    // Held in a thread_local holder, so each secondary thread's loop is destroyed when that thread
    // exits.
    std::unique_ptr<NSRunLoop> loop{new NSRunLoop(false)};
};

NSRunLoop& NSRunLoop::mainRunLoop() {
    static NSRunLoop* loop = new NSRunLoop(true);
    return *loop;
}

NSRunLoop& NSRunLoop::currentRunLoop() {
    if (NSThread::isMainThread()) return mainRunLoop();
    thread_local NSRunLoopThreadHolder holder;
    return *holder.loop;
}

NSRunLoop::NSRunLoop(bool isMain) : isMain_(isMain) {
    // Captures wake_ by value rather than this.
    observerToken_ = SWClock::addAdvanceObserver([wake = wake_] { signal(*wake); });
}

NSRunLoop::~NSRunLoop() { SWClock::removeAdvanceObserver(observerToken_); }

void NSRunLoop::addTimer(const std::shared_ptr<NSTimer>& timer, const std::string&) {
    if (!timer || !timer->isValid()) return;
    {
        std::lock_guard<std::mutex> guard(wake_->mutex);
        // Adding the same timer twice keeps one entry. The wake makes a waiting loop recompute its
        // deadline with the new timer.
        if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
    }
    wakeUp();
}

void NSRunLoop::signal(Wake& wake) {
    std::lock_guard<std::mutex> guard(wake.mutex);
    // The flag stays set, so a signal that arrives before the loop waits is not lost: waitForWork
    // finds it and returns at once.
    wake.requested = true;
    wake.cv.notify_all();
}

void NSRunLoop::wakeUp() { signal(*wake_); }

// One pass of a run loop:
//   1. the blocks waiting on the main queue (main loop only);
//   2. the timers that are due, earliest first;
//   3. the interface (main loop only): input from the display host, the
//      animations that ended, layout and display.
bool NSRunLoop::runPass() {
    bool handled = false;
    if (isMain_) {
        bool (*drainMainQueue)() = gMainQueueStep.load(std::memory_order_acquire);
        handled = drainMainQueue && drainMainQueue();
    }

    // now is read once per pass, so a block that moves its timer to now or earlier waits for the
    // next pass.
    int64_t now = SWClock::current()->nanoseconds();
    std::vector<std::shared_ptr<NSTimer>> due;
    {
        std::lock_guard<std::mutex> guard(wake_->mutex);
        std::erase_if(timers_, [](const auto& t) { return !t->isValid(); });
        for (const auto& timer : timers_)
            if (timer->fireNanoseconds_.load() <= now) due.push_back(timer);
    }
    // Due timers run outside the lock, so a block may add timers or wake the loop. The stable sort
    // keeps insertion order among equal dates.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a->fireNanoseconds_.load() < b->fireNanoseconds_.load(); });
    for (const auto& timer : due) {
        if (!timer->isValid()) continue;
        if (timer->repeats_) {
            // A late repeating timer fires once and keeps its rhythm: the next
            // date is the first multiple of the interval after now.
            int64_t step = timer->intervalNanoseconds_;
            int64_t next = timer->fireNanoseconds_.load() + step;
            // Fire 100, step 30, now 200: next is 130, which is at most now, so it gains
            // ((200-130)/30+1)*30 = 90 and becomes 220.
            if (next <= now) next += ((now - next) / step + 1) * step;
            // Stored before the block runs, so a setFireDate inside the block overrides it.
            timer->fireNanoseconds_.store(next);
        }
        handled = true;
        timer->block_(*timer);
        // A one-shot timer is invalidated after its block, and the next pass's erase_if removes
        // it.
        if (!timer->repeats_) timer->invalidate();
    }
    if (isMain_ && interfaceStep().step && interfaceStep().step()) handled = true;
    return handled;
}

void NSRunLoop::waitForWork(int64_t deadline) {
    auto clock = SWClock::current();
    std::unique_lock<std::mutex> lock(wake_->mutex);
    // A wake since the last reset, including one during runPass, returns without sleeping so that
    // its work is handled first.
    if (wake_->requested) {
        wake_->requested = false;
        return;
    }
    for (const auto& timer : timers_)
        if (timer->isValid()) deadline = std::min(deadline, timer->fireNanoseconds_.load());
    if (isMain_ && interfaceStep().pollInterval) {
        // The display host's input arrives without waking the loop: look
        // again after the interval.
        double interval = interfaceStep().pollInterval();
        if (interval >= 0) deadline = std::min(deadline, clock->nanoseconds() + SWNanosecondsFromInterval(interval));
    }
    // A deadline that has already passed returns at once; the next runPass handles what is due.
    if (deadline <= clock->nanoseconds()) return;
    clock->waitUntil(wake_->cv, lock, deadline);
    // Cleared however the wait ended, timeout or signal.
    wake_->requested = false;
}

bool NSRunLoop::runMode(const std::string&, NSTimeInterval beforeDate) {
    // Dates too large for int64 nanoseconds, including the infinity from run(), become INT64_MAX:
    // a wait with no limit.
    int64_t limit = beforeDate >= static_cast<NSTimeInterval>(std::numeric_limits<int64_t>::max() / 1'000'000'000)
                        ? std::numeric_limits<int64_t>::max()
                        : SWNanosecondsFromInterval(beforeDate);
    {
        // Work that arrived before this pass is handled by it.
        std::lock_guard<std::mutex> guard(wake_->mutex);
        wake_->requested = false;
    }
    for (;;) {
        if (runPass()) return true;
        // Returns true as soon as a pass handled something, and false on stop or when the limit
        // passes with nothing done.
        if (stopRequested_.load() || SWClock::current()->nanoseconds() >= limit) return false;
        waitForWork(limit);
    }
}

void NSRunLoop::runUntilDate(NSTimeInterval limitDate) {
    while (!stopRequested_.load() && SWClock::current()->now() < limitDate) runMode(NSDefaultRunLoopMode, limitDate);
}

void NSRunLoop::run() {
    while (!stopRequested_.load()) runMode(NSDefaultRunLoopMode, std::numeric_limits<NSTimeInterval>::infinity());
    // Cleared so that a later run starts afresh; runUntilDate leaves the flag set.
    stopRequested_.store(false);
}

void NSRunLoop::stop() {
    stopRequested_.store(true);
    wakeUp();
}

NSTimer::NSTimer(NSTimeInterval interval, bool repeats, Block block)
    : interval_(interval), repeats_(repeats), block_(std::move(block)) {
    // As on the device, a repeating timer fires at most every 0.1 ms.
    if (repeats_ && interval_ < 0.0001) interval_ = 0.0001;
    // A negative one-shot interval becomes 0, so the timer is due on the first pass.
    if (interval_ < 0) interval_ = 0;
    intervalNanoseconds_ = SWNanosecondsFromInterval(interval_);
    // The first date counts from construction, not from addTimer.
    fireNanoseconds_.store(SWClock::current()->nanoseconds() + intervalNanoseconds_);
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block) {
    return std::shared_ptr<NSTimer>(new NSTimer(interval, repeats, std::move(block)));
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block) {
    auto timer = timerWithTimeInterval(interval, repeats, std::move(block));
    NSRunLoop::currentRunLoop().addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

void NSTimer::fire() {
    if (!isValid()) return;
    block_(*this);
    if (!repeats_) invalidate();
}

void NSTimer::invalidate() { valid_.store(false); }

NSTimeInterval NSTimer::fireDate() const { return static_cast<NSTimeInterval>(fireNanoseconds_.load()) / 1e9; }

void NSTimer::setFireDate(NSTimeInterval date) { fireNanoseconds_.store(SWNanosecondsFromInterval(date)); }
