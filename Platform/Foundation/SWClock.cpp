#include "Foundation/SWClock.h"

#include <atomic>
#include <chrono>
#include <map>
#include <vector>

namespace {

class SWSystemClock : public SWClock {
public:
    int64_t nanoseconds() const override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t deadline) override {
        std::chrono::steady_clock::time_point when{std::chrono::nanoseconds(deadline)};
        cv.wait_until(lock, when);
    }
};

struct ClockState {
    std::mutex mutex;
    std::shared_ptr<SWClock> clock = std::make_shared<SWSystemClock>();
    std::map<uint64_t, SWClock::Observer> observers;
    uint64_t nextToken = 1;
};

// Never destroyed: worker threads may still ask for the time while the
// process exits.
ClockState& state() {
    static ClockState* s = new ClockState;
    return *s;
}

}  // namespace

std::shared_ptr<SWClock> SWClock::current() {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.clock;
}

void SWClock::setCurrent(std::shared_ptr<SWClock> clock) {
    auto& s = state();
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        s.clock = clock ? std::move(clock) : std::make_shared<SWSystemClock>();
    }
    notifyAdvanceObservers();
}

uint64_t SWClock::addAdvanceObserver(Observer observer) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    uint64_t token = s.nextToken++;
    s.observers.emplace(token, std::move(observer));
    return token;
}

void SWClock::removeAdvanceObserver(uint64_t token) {
    auto& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.observers.erase(token);
}

void SWClock::notifyAdvanceObservers() {
    auto& s = state();
    std::vector<Observer> observers;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        for (auto& [token, observer] : s.observers) observers.push_back(observer);
    }
    // Called without the lock: an observer may ask for the time or schedule.
    for (auto& observer : observers) observer();
}

SWManualClock::SWManualClock(int64_t startNanoseconds) : now_(startNanoseconds) {}

int64_t SWManualClock::nanoseconds() const { return now_.load(); }

void SWManualClock::waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t deadline) {
    // Time only moves through advance(), whose observers notify the cv.
    if (now_.load() < deadline) cv.wait(lock);
}

void SWManualClock::advance(NSTimeInterval seconds) { advanceNanoseconds(SWNanosecondsFromInterval(seconds)); }

void SWManualClock::advanceNanoseconds(int64_t nanoseconds) {
    if (nanoseconds > 0) now_.fetch_add(nanoseconds);
    notifyAdvanceObservers();
}

SWScopedManualClock::SWScopedManualClock()
    : clock_(std::make_shared<SWManualClock>()), previous_(SWClock::current()) {
    SWClock::setCurrent(clock_);
}

SWScopedManualClock::~SWScopedManualClock() { SWClock::setCurrent(previous_); }
