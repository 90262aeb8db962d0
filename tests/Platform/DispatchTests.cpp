/*
 * Tests of the dispatch and run loop layer: main queue blocks run only on the main thread when the
 * main run loop is pumped, global queues per priority run on workers under fixed labels, serial
 * queues run one block at a time in order, dispatch_sync refuses to wait for itself, and
 * dispatch_once runs its block once. Results made on other threads come back through promises read
 * with await. The DispatchAfter and RunLoopTimers fixtures hold an SWScopedManualClock per test,
 * so timed work becomes due only when a test calls advance.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSException.h"
#include "Foundation/NSRunLoop.h"
#include "RunLoopPump.h"

namespace {

using namespace std::chrono_literals;

// Waits for a worker's answer; the limit is only there to end a broken test.
template <typename T>
T await(std::future<T>& future) {
    // A future not ready after 20 seconds is recorded as a failure; get() then returns the value
    // or rethrows what the worker stored.
    if (future.wait_for(20s) != std::future_status::ready) ADD_FAILURE() << "worker never answered";
    return future.get();
}

TEST(DispatchMainQueue, RunsOnlyWhenTheMainRunLoopRunsInOrderOnTheMainThread) {
    std::vector<int> order;
    bool onMain = true;
    // Queued from the main thread while the loop is not running: nothing runs until
    // pumpMainRunLoop, then all three run in submission order.
    for (int i = 0; i < 3; ++i)
        dispatch_async(dispatch_get_main_queue(), [&, i] {
            order.push_back(i);
            onMain = onMain && NSThread::isMainThread();
        });
    EXPECT_TRUE(order.empty());
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onMain);
}

TEST(DispatchMainQueue, BlocksAddedByABlockWaitForTheNextPass) {
    int runs = 0;
    dispatch_async(dispatch_get_main_queue(), [&] {
        ++runs;
        dispatch_async(dispatch_get_main_queue(), [&] { ++runs; });
    });
    // With a timeout of 0 each runMode is one pass: the first runs the outer block, the second the
    // block it queued, and the third finds nothing and returns false.
    EXPECT_TRUE(NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, 0));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, 0));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, 0));
}

TEST(DispatchMainQueue, WorkerBlocksReachTheMainThread) {
    std::atomic<bool> done{false};
    // A high-priority worker hands the block to the main queue; done turns true only if the block
    // ran on the main thread while the loop ran.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [&] {
        dispatch_async(dispatch_get_main_queue(), [&] { done = NSThread::isMainThread(); });
    });
    EXPECT_TRUE(SWTest::runMainRunLoopUntil([&] { return done.load(); }));
}

TEST(DispatchGlobalQueues, FourPrioritiesWithTheirLabels) {
    struct Case {
        long priority;
        const char* label;
    } cases[] = {
        {DISPATCH_QUEUE_PRIORITY_HIGH, "com.apple.root.high-priority"},
        {DISPATCH_QUEUE_PRIORITY_DEFAULT, "com.apple.root.default-priority"},
        {DISPATCH_QUEUE_PRIORITY_LOW, "com.apple.root.low-priority"},
        {DISPATCH_QUEUE_PRIORITY_BACKGROUND, "com.apple.root.background-priority"},
        {7, "com.apple.root.default-priority"},
    };
    // Each priority must give the same queue object on every call, under its label; 7, which is
    // not one of the four, gets the default-priority queue.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto queue = dispatch_get_global_queue(c.priority, 0);
        EXPECT_STREQ(dispatch_queue_get_label(queue), c.label);
        EXPECT_EQ(queue, dispatch_get_global_queue(c.priority, 0));
        std::promise<bool> ran;
        auto future = ran.get_future();
        std::string current;
        dispatch_async(queue, [&] {
            // A block can tell which queue it runs on.
            current = dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL);
            // set_value comes after current is written, so reading current after await sees the
            // label.
            ran.set_value(!NSThread::isMainThread());
        });
        EXPECT_TRUE(await(future));
        EXPECT_EQ(current, c.label);
    }
    // LOW is -2, as in the platform's dispatch API.
    EXPECT_EQ(DISPATCH_QUEUE_PRIORITY_LOW, -2);
    EXPECT_STREQ(dispatch_queue_get_label(dispatch_get_main_queue()), "com.apple.main-thread");
    // On the main thread the current queue's label is the main queue's.
    EXPECT_STREQ(dispatch_queue_get_label(DISPATCH_CURRENT_QUEUE_LABEL), "com.apple.main-thread");
}

TEST(DispatchGlobalQueues, BlocksThatWaitForEachOtherAllRun) {
    // Twelve blocks that each wait until all twelve have started: a pool
    // that held back workers while others block would never finish.
    constexpr int kBlocks = 12;
    std::mutex mutex;
    std::condition_variable cv;
    int started = 0;
    std::promise<void> finished;
    std::atomic<int> done{0};
    for (int i = 0; i < kBlocks; ++i)
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_LOW, 0), [&] {
            std::unique_lock<std::mutex> lock(mutex);
            ++started;
            cv.notify_all();
            cv.wait(lock, [&] { return started == kBlocks; });
            // The test may end as soon as it hears of the last block: let go
            // of its mutex first.
            lock.unlock();
            // done is counted outside the lock; only the block that brings it to twelve fulfils
            // the promise, so it is set once.
            if (++done == kBlocks) finished.set_value();
        });
    auto future = finished.get_future();
    await(future);
    EXPECT_EQ(done.load(), kBlocks);
}

TEST(DispatchGlobalQueues, WorkersKeepTheirQueuesPriorityWhoeverAsksForThem) {
    // A background block pushes blocks that keep each other waiting, so the
    // high-priority pool must start new workers while a background worker
    // asks; none of them may take over that worker's nice value.
    constexpr size_t kBlocks = 6;
    // Every high-priority block must read this same value, the one the test thread reads before
    // anything runs.
    const int base = getpriority(PRIO_PROCESS, 0);
    struct Shared {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<int> niceValues;
        std::promise<std::vector<int>> allStarted;
    };
    auto shared = std::make_shared<Shared>();  // the blocks may outlive the test
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0), [shared] {
        for (size_t i = 0; i < kBlocks; ++i)
            dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [shared] {
                std::unique_lock<std::mutex> lock(shared->mutex);
                shared->niceValues.push_back(getpriority(PRIO_PROCESS, 0));
                // The sixth block to record wakes the waiting ones and fulfils allStarted with a
                // copy of all six values.
                if (shared->niceValues.size() == kBlocks) {
                    shared->cv.notify_all();
                    shared->allStarted.set_value(shared->niceValues);
                }
                shared->cv.wait(lock, [&] { return shared->niceValues.size() == kBlocks; });
            });
    });
    auto future = shared->allStarted.get_future();
    EXPECT_EQ(await(future), std::vector<int>(kBlocks, base));
}

TEST(DispatchSerialQueue, RunsOneAtATimeInOrderAndOutlivesItsCreator) {
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::promise<void> finished;
    {
        // Created in an inner scope, so the 200 blocks run after the test has let go of its
        // handle.
        auto queue = dispatch_queue_create("com.fernhollow.imageLoadQueue", DISPATCH_QUEUE_SERIAL);
        EXPECT_STREQ(dispatch_queue_get_label(queue), "com.fernhollow.imageLoadQueue");
        for (int i = 0; i < 200; ++i)
            dispatch_async(queue, [&, i] {
                // inside counts blocks running at once; finding it above 0 on entry means two
                // blocks overlapped.
                if (inside.fetch_add(1) != 0) overlapped = true;
                order.push_back(i);
                inside.fetch_sub(1);
                // The last block signals; the queue being serial, every earlier block has already
                // run.
                if (i == 199) finished.set_value();
            });
    }  // the queue's last owner is gone; its work still runs
    auto future = finished.get_future();
    await(future);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped.load());
}

TEST(DispatchSync, WaitsForTheBlockAndRefusesItsOwnQueue) {
    auto queue = dispatch_queue_create("sync", DISPATCH_QUEUE_SERIAL);
    int value = 0;
    // dispatch_sync returns only after its block has run, so value is already 1.
    dispatch_sync(queue, [&] { value = 1; });
    EXPECT_EQ(value, 1);

    std::promise<std::string> raised;
    dispatch_async(queue, [&] {
        try {
            // Called from a block on that same serial queue, dispatch_sync must throw instead of
            // waiting; an empty string means it returned.
            dispatch_sync(queue, [] {});
            raised.set_value("");
        } catch (const NSException& e) {
            raised.set_value(e.name());
        }
    });
    auto future = raised.get_future();
    EXPECT_EQ(await(future), NSInternalInconsistencyException);

    // The main queue from the main thread would wait for itself; from a
    // worker it waits for the main run loop.
    EXPECT_THROW(dispatch_sync(dispatch_get_main_queue(), [] {}), NSException);
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        // From a worker, dispatch_sync blocks that worker until the main run loop runs the block,
        // which runMainRunLoopUntil keeps doing.
        dispatch_sync(dispatch_get_main_queue(), [&] { ranOnMain = NSThread::isMainThread(); });
        returned = true;
    });
    EXPECT_TRUE(SWTest::runMainRunLoopUntil([&] { return returned.load(); }));
    EXPECT_TRUE(ranOnMain.load());
}

TEST(DispatchOnce, RunsOnceAcrossThreads) {
    dispatch_once_t once;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    // Eight threads race on one flag, and a ninth call after they are joined; the block must have
    // run once in all.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { dispatch_once(&once, [&] { ++runs; }); });
    for (auto& t : threads) t.join();
    dispatch_once(&once, [&] { ++runs; });
    EXPECT_EQ(runs.load(), 1);
}

class DispatchAfter : public ::testing::Test {
protected:
    // A fresh manual clock per test: time stands still except when the test advances it.
    SWScopedManualClock clock;
};

TEST_F(DispatchAfter, MainQueueBlockWaitsForTheClock) {
    bool ran = false;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 2 * NSEC_PER_SEC), dispatch_get_main_queue(), [&] { ran = true; });
    SWTest::pumpMainRunLoop();
    EXPECT_FALSE(ran);
    // 1.999 seconds is still short of the 2-second deadline; the extra 0.001 reaches it exactly.
    clock.advance(1.999);
    SWTest::pumpMainRunLoop();
    EXPECT_FALSE(ran);
    clock.advance(0.001);
    SWTest::pumpMainRunLoop();
    EXPECT_TRUE(ran);
}

TEST_F(DispatchAfter, DueBlocksReachTheirQueuesInDeadlineOrder) {
    std::vector<int> order;
    auto main = dispatch_get_main_queue();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 3 * NSEC_PER_SEC), main, [&] { order.push_back(3); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 1 * NSEC_PER_SEC), main, [&] { order.push_back(1); });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 2 * NSEC_PER_SEC), main, [&] { order.push_back(2); });
    // A block at DISPATCH_TIME_FOREVER never becomes due, so 99 never appears even ten seconds on.
    dispatch_after(DISPATCH_TIME_FOREVER, main, [&] { order.push_back(99); });
    // One advance passes all three deadlines; the blocks must reach the queue as 1, 2, 3, not in
    // submission order 3, 1, 2.
    clock.advance(10);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(DispatchAfter, DueBlockIsOnItsQueueWheneverAdvanceReturns) {
    // Each new block wakes the thread that waits for deadlines; when that
    // thread takes the due block just before the advance looks, the advance
    // must still not return before the block is on the main queue. The race
    // is narrow, so it is run many times.
    int missed = 0;
    for (int i = 0; i < 20000; ++i) {
        bool ran = false;
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC), dispatch_get_main_queue(), [&] { ran = true; });
        clock.advance(1);
        SWTest::pumpMainRunLoop();
        // A block that arrives late counts as a miss.
        if (!ran) {
            ++missed;
            // Let the late block run before its captures go out of scope.
            SWTest::runMainRunLoopUntil([&] { return ran; });
        }
    }
    EXPECT_EQ(missed, 0);
}

TEST_F(DispatchAfter, WorkerQueueBlockRunsOnceTheClockArrives) {
    std::promise<bool> ran;
    auto future = ran.get_future();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 5 * NSEC_PER_SEC),
                   dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_BACKGROUND, 0),
                   [&] { ran.set_value(!NSThread::isMainThread()); });
    // wait_for(0s) only looks: before the advance the block must not have run.
    EXPECT_EQ(future.wait_for(0s), std::future_status::timeout);
    clock.advance(5);
    EXPECT_TRUE(await(future));
}

class RunLoopTimers : public ::testing::Test {
protected:
    SWScopedManualClock clock;
};

TEST_F(RunLoopTimers, OneShotFiresOnceWhenDue) {
    int fired = 0;
    // Due at 10 seconds; nine one-second steps leave it unfired and still valid.
    auto timer = NSTimer::scheduledTimerWithTimeInterval(10, false, [&](NSTimer&) { ++fired; });
    for (int second = 1; second < 10; ++second) {
        clock.advance(1);
        SWTest::pumpMainRunLoop();
    }
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(timer->isValid());
    clock.advance(1);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(fired, 1);
    // A one-shot timer is invalid after firing, and later time does not fire it again.
    EXPECT_FALSE(timer->isValid());
    clock.advance(100);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTimers, RepeatingTimerKeepsItsRhythmAndSkipsMissedBeats) {
    std::vector<double> firedAt;
    double start = clock.clock().now();
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.5, true,
                                                         [&](NSTimer&) { firedAt.push_back(clock.clock().now() - start); });
    for (int i = 0; i < 4; ++i) {
        clock.advance(0.5);
        SWTest::pumpMainRunLoop();
    }
    // Each advance lands on a beat, so the firings fall exactly on the half-seconds.
    EXPECT_EQ(firedAt, (std::vector<double>{0.5, 1.0, 1.5, 2.0}));

    // Late by more than two beats: one firing, and the next beat stays on
    // the half-second grid.
    clock.advance(1.2);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(firedAt.size(), 5u);
    EXPECT_NEAR(timer->fireDate() - start, 3.5, 1e-9);
    clock.advance(0.3);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(firedAt.size(), 6u);
    timer->invalidate();
}

TEST_F(RunLoopTimers, InvalidatedFromItsOwnBlockAndFromOutside) {
    int countdown = 3;
    // Only a weak_ptr is kept, so whether the timer stays alive depends on the run loop's
    // reference alone.
    std::weak_ptr<NSTimer> weak = NSTimer::scheduledTimerWithTimeInterval(1, true, [&](NSTimer& timer) {
        // Invalidates itself on the third firing; the three later seconds fire nothing.
        if (--countdown == 0) timer.invalidate();
    });
    for (int i = 0; i < 6; ++i) {
        clock.advance(1);
        SWTest::pumpMainRunLoop();
    }
    EXPECT_EQ(countdown, 0);
    EXPECT_TRUE(weak.expired());  // the run loop let go of it

    int fired = 0;
    auto other = NSTimer::scheduledTimerWithTimeInterval(1, true, [&](NSTimer&) { ++fired; });
    // Invalidated before any time passes, so it never fires.
    other->invalidate();
    clock.advance(5);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(fired, 0);
}

TEST_F(RunLoopTimers, FireRunsNowAndEndsAOneShotTimer) {
    int fired = 0;
    auto repeating = NSTimer::scheduledTimerWithTimeInterval(1, true, [&](NSTimer&) { ++fired; });
    // fire() runs the block at once, without the clock; a repeating timer stays valid.
    repeating->fire();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(repeating->isValid());
    // Not scheduled on the run loop, yet fire still runs it, and a one-shot timer is then invalid.
    auto once = NSTimer::timerWithTimeInterval(1, false, [&](NSTimer&) { ++fired; });
    once->fire();
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(once->isValid());
    repeating->invalidate();
}

TEST_F(RunLoopTimers, RunUntilDateReturnsWhenTheClockGetsThere) {
    int fired = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [&](NSTimer&) { ++fired; });
    double until = clock.clock().now() + 3;
    // Another thread moves the clock in steps; the loop waits for it.
    std::thread mover([this] {
        for (int i = 0; i < 6; ++i) clock.advance(0.5);
    });
    NSRunLoop::mainRunLoop().runUntilDate(until);
    mover.join();
    EXPECT_GE(clock.clock().now(), until);
    SWTest::pumpMainRunLoop();
    // How many of the three due firings happen before the loop returns depends on how the mover's
    // steps fall between passes, hence 1 to 3.
    EXPECT_GE(fired, 1);
    EXPECT_LE(fired, 3);
    timer->invalidate();
}

}  // namespace


