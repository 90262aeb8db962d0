// Paths spooled in memory and, beyond the memory limit, in an unnamed file:
// read back whole and in order, in batches, however the bytes were cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Model/SWPathSpool.h"
#include "TestSupport.h"

namespace {

using Paths = std::vector<std::string>;

std::vector<Paths> batches(SWPathSpool& spool, size_t size) {
    std::vector<Paths> result;
    spool.forEachBatch(size, [&](const Paths& batch) { result.push_back(batch); });
    return result;
}

TEST(SWPathSpool, PathsComeBackInOrderInBatchesWhetherKeptOrWrittenOut) {
    ASSERT_TRUE(SWTest::insideDevice());
    Paths paths;
    for (int i = 0; i < 25; ++i) paths.push_back("/var/mobile/f" + std::to_string(i) + (i % 5 == 0 ? "\nx" : ""));
    for (size_t limit : {size_t{1} << 20, size_t{16}, size_t{1}}) {
        SCOPED_TRACE(limit);
        SWPathSpool spool(limit);
        EXPECT_TRUE(spool.empty());
        // Bytes arrive cut anywhere, as a pipe hands them over; an empty
        // path is no path.
        std::string bytes;
        for (const auto& path : paths) bytes += path + '\0' + (path.size() % 3 == 0 ? std::string(1, '\0') : "");
        bytes.pop_back();  // the last path may lack its end
        for (size_t pos = 0; pos < bytes.size(); pos += 7) spool.append(std::string_view(bytes).substr(pos, 7));
        EXPECT_FALSE(spool.empty());
        EXPECT_EQ(spool.spilled(), limit < bytes.size());
        EXPECT_EQ(spool.all(), paths);

        auto inTens = batches(spool, 10);
        ASSERT_EQ(inTens.size(), 3u);
        EXPECT_EQ(inTens[0], Paths(paths.begin(), paths.begin() + 10));
        EXPECT_EQ(inTens[2], Paths(paths.begin() + 20, paths.end()));
        spool.add("/after");
        EXPECT_EQ(spool.all().back(), "/after");
    }
}

TEST(SWPathSpool, AnEmptySpoolHandsOutNothing) {
    SWPathSpool spool;
    EXPECT_TRUE(batches(spool, 10).empty());
    spool.append(std::string_view("\0\0", 2));
    EXPECT_TRUE(batches(spool, 10).empty());
}

}  // namespace
