#include "Dispatch/Dispatch.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/NSException.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWClock.h"

struct dispatch_queue_s {
    explicit dispatch_queue_s(std::string l) : label(std::move(l)) {}
    virtual ~dispatch_queue_s() = default;
    virtual void push(dispatch_block_t block) = 0;
    // Whether a block run by this queue on the calling thread would have to
    // wait for the block that is running now (serial queues, the main queue).
    virtual bool isSerial() const = 0;

    const std::string label;
};

namespace {

// The queue whose block runs on this thread, for dispatch_sync's check.
thread_local const dispatch_queue_s* tCurrentQueue = nullptr;

void runBlock(const dispatch_queue_s* queue, const dispatch_block_t& block) {
    const dispatch_queue_s* outer = tCurrentQueue;
    tCurrentQueue = queue;
    block();
    tCurrentQueue = outer;
}

class MainQueue : public dispatch_queue_s {
public:
    MainQueue() : dispatch_queue_s("com.apple.main-thread") {}

    void push(dispatch_block_t block) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            blocks_.push_back(std::move(block));
        }
        NSRunLoop::mainRunLoop().wakeUp();
    }

    bool isSerial() const override { return true; }

    bool drain() {
        std::deque<dispatch_block_t> pending;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            pending.swap(blocks_);
        }
        for (auto& block : pending) runBlock(this, block);
        return !pending.empty();
    }

private:
    std::mutex mutex_;
    std::deque<dispatch_block_t> blocks_;
};

// Makes the pools' worker threads. Linux gives a new thread the nice value of
// the thread that made it, and a worker only ever raises its own: a worker
// made by whichever thread pushed a block would, when that was a background
// worker, run high-priority blocks at background priority for the rest of
// its life. So one thread, made together with the queues (by the main thread
// in practice), makes every worker.
class WorkerStarter {
public:
    WorkerStarter() { std::thread([this] { run(); }).detach(); }

    void start(std::function<void()> body) {
        std::lock_guard<std::mutex> guard(mutex_);
        pending_.push_back(std::move(body));
        ready_.notify_one();
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !pending_.empty(); });
            std::function<void()> body = std::move(pending_.front());
            pending_.pop_front();
            lock.unlock();
            std::thread(std::move(body)).detach();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> pending_;
};

// Never destroyed, like the queues whose workers it makes.
WorkerStarter& workerStarter() {
    static WorkerStarter* starter = new WorkerStarter;
    return *starter;
}

// A concurrent queue over a pool of worker threads. A worker is started
// whenever more blocks wait than idle workers, so a block that waits for
// another block of the same queue never starves it (up to a generous cap);
// idle workers leave after a while.
class GlobalQueue : public dispatch_queue_s {
public:
    GlobalQueue(std::string label, int niceIncrement) : dispatch_queue_s(std::move(label)), nice_(niceIncrement) {}

    void push(dispatch_block_t block) override {
        std::lock_guard<std::mutex> guard(mutex_);
        blocks_.push_back(std::move(block));
        if (static_cast<size_t>(idle_) >= blocks_.size() || threads_ >= kMaxThreads) {
            ready_.notify_one();
            return;
        }
        ++threads_;
        workerStarter().start([this] { work(); });
    }

    bool isSerial() const override { return false; }

private:
    static constexpr int kMaxThreads = 64;

    void work() {
        // Lower priorities run with a higher nice value than the starter's.
        // Raising one's own nice value needs no privilege; nothing here ever
        // lowers it.
        if (nice_ > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + nice_);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (blocks_.empty()) {
                ++idle_;
                bool got = ready_.wait_for(lock, std::chrono::seconds(10), [this] { return !blocks_.empty(); });
                --idle_;
                if (!got) {
                    --threads_;
                    return;
                }
            }
            dispatch_block_t block = std::move(blocks_.front());
            blocks_.pop_front();
            lock.unlock();
            runBlock(this, block);
            block = nullptr;  // the block's captures die outside the lock
            lock.lock();
        }
    }

    const int nice_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<dispatch_block_t> blocks_;
    int threads_ = 0;
    int idle_ = 0;
};

// A serial queue drains itself on the default global queue: one drain at a
// time, which keeps the blocks in order and never runs two at once.
class SerialQueue : public dispatch_queue_s, public std::enable_shared_from_this<SerialQueue> {
public:
    explicit SerialQueue(std::string label) : dispatch_queue_s(std::move(label)) {}

    void push(dispatch_block_t block) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            blocks_.push_back(std::move(block));
            if (draining_) return;
            draining_ = true;
        }
        // The drain keeps the queue alive until its last block has run.
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                       [self = shared_from_this()] { self->drain(); });
    }

    bool isSerial() const override { return true; }

private:
    void drain() {
        for (;;) {
            dispatch_block_t block;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                if (blocks_.empty()) {
                    draining_ = false;
                    return;
                }
                block = std::move(blocks_.front());
                blocks_.pop_front();
            }
            runBlock(this, block);
        }
    }

    std::mutex mutex_;
    std::deque<dispatch_block_t> blocks_;
    bool draining_ = false;
};

struct Queues {
    std::shared_ptr<MainQueue> main = std::make_shared<MainQueue>();
    std::shared_ptr<GlobalQueue> high = std::make_shared<GlobalQueue>("com.apple.root.high-priority", 0);
    std::shared_ptr<GlobalQueue> normal = std::make_shared<GlobalQueue>("com.apple.root.default-priority", 0);
    std::shared_ptr<GlobalQueue> low = std::make_shared<GlobalQueue>("com.apple.root.low-priority", 5);
    std::shared_ptr<GlobalQueue> background = std::make_shared<GlobalQueue>("com.apple.root.background-priority", 10);
};

// Never destroyed: detached workers may still be running blocks while the
// process exits.
Queues& queues() {
    static Queues* q = [] {
        workerStarter();  // made before any worker is needed, by the first caller
        return new Queues;
    }();
    return *q;
}

// Delayed blocks, ordered by deadline. One thread waits for the earliest on
// the clock in force; a manual clock's advance fires them synchronously.
class AfterTimer {
public:
    AfterTimer() {
        SWClock::addAdvanceObserver([this] {
            fireDue();
            std::lock_guard<std::mutex> guard(mutex_);
            changed_.notify_all();
        });
        std::thread([this] { wait(); }).detach();
    }

    void add(uint64_t deadline, dispatch_queue_t queue, dispatch_block_t block) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            entries_.emplace(deadline, Entry{std::move(queue), std::move(block)});
            changed_.notify_all();
        }
        fireDue();
    }

private:
    struct Entry {
        dispatch_queue_t queue;
        dispatch_block_t block;
    };

    std::vector<Entry> takeDue(uint64_t now) {
        std::vector<Entry> due;
        while (!entries_.empty() && entries_.begin()->first <= now) {
            due.push_back(std::move(entries_.begin()->second));
            entries_.erase(entries_.begin());
        }
        return due;
    }

    // Moves every entry that is due to its queue. One firing at a time: an
    // advance of the clock whose own firing finds the entries already taken
    // by the waiting thread still returns only once they are on their queues.
    void fireDue() {
        std::lock_guard<std::mutex> firing(firingMutex_);
        uint64_t now = static_cast<uint64_t>(SWClock::current()->nanoseconds());
        std::vector<Entry> due;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            due = takeDue(now);
        }
        for (auto& entry : due) entry.queue->push(std::move(entry.block));
    }

    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            auto clock = SWClock::current();
            uint64_t now = static_cast<uint64_t>(clock->nanoseconds());
            if (!entries_.empty() && entries_.begin()->first <= now) {
                lock.unlock();
                fireDue();
                lock.lock();
                continue;
            }
            if (entries_.empty()) {
                changed_.wait(lock);
            } else {
                clock->waitUntil(changed_, lock, static_cast<int64_t>(entries_.begin()->first));
            }
        }
    }

    std::mutex firingMutex_;  // taken before mutex_, never while holding it
    std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<uint64_t, Entry> entries_;
};

AfterTimer& afterTimer() {
    static AfterTimer* timer = new AfterTimer;
    return *timer;
}

}  // namespace

dispatch_queue_t dispatch_get_main_queue() { return queues().main; }

dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long) {
    auto& q = queues();
    switch (priority) {
        case DISPATCH_QUEUE_PRIORITY_HIGH: return q.high;
        case DISPATCH_QUEUE_PRIORITY_LOW: return q.low;
        case DISPATCH_QUEUE_PRIORITY_BACKGROUND: return q.background;
        default: return q.normal;
    }
}

dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t) {
    return std::make_shared<SerialQueue>(label ? label : "");
}

const char* dispatch_queue_get_label(const dispatch_queue_t& queue) {
    if (queue) return queue->label.c_str();
    if (tCurrentQueue) return tCurrentQueue->label.c_str();
    return NSThread::isMainThread() ? queues().main->label.c_str() : "";
}

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block) {
    if (queue && block) queue->push(std::move(block));
}

void dispatch_sync(const dispatch_queue_t& queue, const dispatch_block_t& block) {
    if (!queue || !block) return;
    const bool mainFromMain = queue == dispatch_get_main_queue() && NSThread::isMainThread();
    if ((queue.get() == tCurrentQueue && queue->isSerial()) || mainFromMain)
        throw NSException(NSInternalInconsistencyException, "dispatch_sync called on queue already owned by current thread");
    // A concurrent queue would run the block at once anyway: run it here.
    if (!queue->isSerial()) {
        runBlock(queue.get(), block);
        return;
    }
    std::promise<void> done;
    queue->push([&] {
        block();
        done.set_value();
    });
    done.get_future().wait();
}

void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block) {
    if (!queue || !block || when == DISPATCH_TIME_FOREVER) return;
    afterTimer().add(when, queue, std::move(block));
}

dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta) {
    if (when == DISPATCH_TIME_FOREVER) return when;
    int64_t base = when == DISPATCH_TIME_NOW ? SWClock::current()->nanoseconds() : static_cast<int64_t>(when);
    int64_t result = base + delta;
    return result <= 0 ? 1 : static_cast<dispatch_time_t>(result);
}

void dispatch_once(dispatch_once_t* predicate, const dispatch_block_t& block) { std::call_once(*predicate, block); }

bool SWDispatchDrainMainQueue() { return queues().main->drain(); }

namespace {

// The main run loop drains the main queue on every pass.
[[maybe_unused]] const bool kMainQueueStepInstalled = [] {
    NSRunLoop::setMainQueueStep(&SWDispatchDrainMainQueue);
    return true;
}();

}  // namespace
