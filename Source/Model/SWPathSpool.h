#pragma once
// Paths gathered for a later pass, kept in the order they came. Up to a limit
// they stay in memory; beyond it they are written out to an unnamed file in
// the system's temporary folder, so that a list that grows with the device
// (what a search of "/" finds, the backups of a large test run) costs a fixed
// amount of memory. The file has no name, so nobody else can open, change or
// replace it, and it goes when the spool does. When no such file can be made
// the paths stay in memory: nothing is lost.

#include <cstddef>
#include <functional>
#include <sys/types.h>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/SWSafePath.h"

class SWPathSpool {
public:
    static constexpr size_t kDefaultMemoryLimit = 1 << 20;
    static constexpr size_t kDefaultBatchSize = 1000;

    explicit SWPathSpool(size_t memoryLimit = kDefaultMemoryLimit) : memoryLimit_(memoryLimit) {}
    SWPathSpool(SWPathSpool&&) = default;
    SWPathSpool& operator=(SWPathSpool&&) = default;

    // Paths separated (or ended) by NUL bytes, in pieces cut anywhere.
    void append(std::string_view bytes);
    // One path.
    void add(std::string_view path);

    bool empty() const { return empty_; }
    // Whether the paths are written out (for tests).
    bool spilled() const { return file_.valid(); }

    // Hands the paths out in their order, in batches of at most batchSize;
    // empty paths, and a last piece that no NUL ends, are left out. The spool can be read any number of times.
    void forEachBatch(size_t batchSize, const std::function<void(const std::vector<std::string>&)>& action);
    void forEachBatch(const std::function<void(const std::vector<std::string>&)>& action) {
        forEachBatch(kDefaultBatchSize, action);
    }
    std::vector<std::string> all();

private:
    bool spill();

    size_t memoryLimit_;
    std::string pending_;  // in memory, or not yet written out
    SWFileDescriptor file_;
    off_t written_ = 0;    // bytes in file_
    bool failed_ = false;  // no file could be made or written: the rest stays in pending_
    bool empty_ = true;
};
