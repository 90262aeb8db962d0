#pragma once
// Dispatch queues as the system uses them on the device: the main queue
// (drained by the main run loop), four global queues by priority, serial
// queues with labels, once-only blocks and delayed blocks.
//
// Every queue the platform hands out lives for the whole process: global and
// main queues are never destroyed, and a serial queue stays alive while it
// has work, even when its creator has dropped it. Delayed blocks wait on the
// replaceable clock (Foundation/SWClock.h): when a test advances a manual
// clock, the blocks that fall due are on their queues before advance returns.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct dispatch_queue_s;
using dispatch_queue_t = std::shared_ptr<dispatch_queue_s>;
using dispatch_block_t = std::function<void()>;

// Nanoseconds on the replaceable clock's timeline.
using dispatch_time_t = uint64_t;
inline constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
inline constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~0ULL;
inline constexpr int64_t NSEC_PER_SEC = 1'000'000'000;
inline constexpr int64_t NSEC_PER_MSEC = 1'000'000;
inline constexpr int64_t NSEC_PER_USEC = 1'000;

inline constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
inline constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = -32768;

// Only serial queues are made by dispatch_queue_create.
struct dispatch_queue_attr_s;
using dispatch_queue_attr_t = const dispatch_queue_attr_s*;
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_SERIAL = nullptr;

dispatch_queue_t dispatch_get_main_queue();

// One of the four global concurrent queues; an unknown priority gives the
// default one, as the device does. flags is reserved and ignored.
dispatch_queue_t dispatch_get_global_queue(long priority, unsigned long flags);

// A new serial queue: its blocks run one at a time, in the order given, on
// worker threads.
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);

// Given to dispatch_queue_get_label for the queue whose block runs on the
// calling thread.
inline const dispatch_queue_t DISPATCH_CURRENT_QUEUE_LABEL{};

// The label given at creation ("com.apple.main-thread" for the main queue,
// "com.apple.root.<priority>-priority" for the global ones). For
// DISPATCH_CURRENT_QUEUE_LABEL: the label of the queue whose block runs on
// this thread (the main queue's on the main thread outside any block); ""
// on another thread outside any block.
const char* dispatch_queue_get_label(const dispatch_queue_t& queue);

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block);

// Runs the block on the queue and returns when it has run. Called for the
// queue whose block is running on this thread (which would wait for itself
// for ever on the device) it raises NSInternalInconsistencyException.
void dispatch_sync(const dispatch_queue_t& queue, const dispatch_block_t& block);

// Adds the block to the queue once the clock reaches when
// (DISPATCH_TIME_FOREVER never comes).
void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block);

// when (DISPATCH_TIME_NOW for the clock's present) moved by delta nanoseconds.
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);

using dispatch_once_t = std::once_flag;
void dispatch_once(dispatch_once_t* predicate, const dispatch_block_t& block);

// For the main run loop: runs the blocks that were on the main queue when it
// was called (blocks they add wait for the next pass). Answers whether any
// block ran. Call only on the main thread.
bool SWDispatchDrainMainQueue();
