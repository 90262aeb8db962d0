// The cleaning core run as the touch interface runs it: on the high-priority
// global queue, while a main-thread timer reads the counters and the running
// flag until the run has ended. Built with the thread sanitizer as well
// (scripts/test --tsan), where any unsynchronised access between the run and
// its readers is reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "CoreTestSupport.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Model/SWCore.h"
#include "RunLoopPump.h"
#include "Services/SWLogger.h"
#include "TestSupport.h"

using namespace CoreTest;

namespace {

// A tree of files in nested folders, enough for the run to take many timer
// ticks.
void plantTree(const std::string& root, int folders, int filesPerFolder) {
    for (int f = 0; f < folders; ++f) {
        std::string dir = root + "/d" + std::to_string(f) + "/sub";
        folder(dir);
        for (int i = 0; i < filesPerFolder; ++i) file(dir + "/f" + std::to_string(i), std::string(1 + i % 7, 'x'));
    }
}

// Folders' own times change when their entries are renamed; what must come
// back is every item with its kind, mode and content, and every file's time.
std::map<std::string, ItemState> withoutFolderTimes(std::map<std::string, ItemState> items) {
    for (auto& [path, state] : items) {
        if (S_ISDIR(state.mode)) state.mtimeNs = 0;
    }
    return items;
}

struct Readings {
    uint64_t ticks = 0;
    uint64_t lastCount = 0;
    uint64_t lastBytes = 0;
    bool monotonic = true;
    bool sawRunning = false;
};

// Starts the block on the high-priority queue as the cleanup screen does and
// polls from a main-thread timer until the worker has cleared its pending
// mark and the core's running flag is down.
Readings runPolled(SWCore& core, std::function<void()> block) {
    Readings readings;
    std::atomic<bool> pending{true};
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [&, block] {
        block();
        pending.store(false, std::memory_order_release);
    });
    bool ended = false;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.001, true, [&](NSTimer&) {
        ++readings.ticks;
        bool running = core.isRunning();
        readings.sawRunning = readings.sawRunning || running;
        uint64_t count = core.fileCount();
        uint64_t bytes = core.freedSpace();
        (void)core.stepCount();
        (void)core.humanReadableFreedSpace();
        if (running) {
            readings.monotonic = readings.monotonic && count >= readings.lastCount && bytes >= readings.lastBytes;
            readings.lastCount = count;
            readings.lastBytes = bytes;
        }
        if (!pending.load(std::memory_order_acquire) && !running) ended = true;
    });
    EXPECT_TRUE(SWTest::runMainRunLoopUntil([&] { return ended; }, 120));
    timer->invalidate();
    return readings;
}

class CorePolled : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        root = tmp / "t";
        plantTree(root, 20, 150);
    }
    void TearDown() override { (void)!chdir("/"); }

    SWTest::TemporaryDirectory tmp;
    std::string root;
    SWCore core{nullptr};
};

TEST_F(CorePolled, EveryModeRunsOnAWorkerWhileTheMainThreadReadsTheCounters) {
    const uint64_t files = 20 * 150;
    struct Case {
        const char* name;
        bool analyze;
        bool testMode;
    };
    for (const Case& c : {Case{"analysis", true, false}, Case{"test run", false, true}, Case{"deletion", false, false}}) {
        SCOPED_TRACE(c.name);
        core.setAnalyze(c.analyze);
        TestModeSettings settings(c.testMode);
        Readings readings = runPolled(core, [&] {
            core.run([&] { core.delFilesInFolderRecursive(root); }, &settings);
        });
        EXPECT_GT(readings.ticks, 0u);
        EXPECT_TRUE(readings.monotonic);
        EXPECT_EQ(core.fileCount(), files);
        EXPECT_FALSE(core.isRunning());
        size_t logged = 0;
        for (const auto& line : lines(logText())) logged += line.rfind(root + "/", 0) == 0;
        EXPECT_EQ(logged, files);
    }
}

TEST_F(CorePolled, RestoringAndRemovingBackupsWhilePolled) {
    const uint64_t files = 20 * 150;
    auto before = withoutFolderTimes(snapshot(root));
    core.setAnalyze(false);
    TestModeSettings testRun(true);
    runPolled(core, [&] {
        core.run(
            [&] {
                core.delr({root + "/d0", root + "/d1"});
                core.del({root + "/d2/sub/f0"});
            },
            &testRun);
    });
    EXPECT_EQ(core.fileCount(), 2 * (150 + 2) + 1);

    runPolled(core, [&] { core.restoreBackupFiles(); });
    EXPECT_EQ(core.fileCount(), 3u);
    EXPECT_EQ(withoutFolderTimes(snapshot(root)), before);

    runPolled(core, [&] { core.run([&] { core.delFilesInFolderRecursive(root); }, &testRun); });
    EXPECT_EQ(core.fileCount(), files);
    runPolled(core, [&] { core.removeBackupFiles(); });
    EXPECT_EQ(core.fileCount(), files);
    EXPECT_EQ(names(root).size(), 20u * 2);  // only the folders remain
}

}  // namespace
