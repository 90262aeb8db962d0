// "-clean" over files that the mobile user placed where root reads: a FIFO
// (which holds a blocking open for ever) or a sparse file of terabytes (whose
// claimed size cannot be reserved) in place of a container's metadata, the
// messages database or the global preferences. The clean must end normally,
// with the result it has when that file is merely damaged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSLocale.h"
#include "MobileContainerManager/MCMContainer.h"
#include "StepTestSupport.h"
#include "TestSupport.h"

using namespace StepTest;

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";
// Far more than a whole clean of the populated device takes.
constexpr int kTimeLimit = 120;

std::string metadataPath() {
    const auto& chrome = PopulatedDevice::shared().apps().at("com.google.chrome.ios");
    return canonical(*chrome.dataContainer) + "/" + kMCMMetadataFileName;
}
const std::string kDatabase = "/private/var/mobile/Library/SMS/sms.db";
std::string preferencesPath() { return canonical(kSWGlobalPreferencesPath); }

void damage(const std::string& path) {
    unlink(path.c_str());
    SWTest::writeFile(path, "neither a property list nor a database");
}

void makeFifo(const std::string& path) {
    unlink(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

void makeSparse(const std::string& path) {
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    // 8 TB claimed, nothing stored.
    EXPECT_EQ(ftruncate(fd, off_t{8} << 40), 0) << path;
    close(fd);
}

struct Outcome {
    std::vector<std::string> results;  // the result lines but the freed space
    std::set<std::string> disappeared;
};

// Cleans with every fixture file damaged but the one the placement makes
// hostile (none: all damaged). The fixture files are put back as they were
// before the device is looked at again (a snapshot would read the sparse
// giant whole).
Outcome cleanWith(const std::string& hostile, const std::function<void(const std::string&)>& place) {
    PopulatedDevice& device = PopulatedDevice::shared();
    auto differences = device.reset();
    EXPECT_TRUE(differences.empty()) << differences.front();
    clearDeviceToolCalls(DeviceImage("/"));
    std::vector<std::string> fixtures = {metadataPath(), kDatabase, preferencesPath()};
    Snapshot before = snapshot();
    // The originals wait beside their places, untouched.
    for (const auto& path : fixtures) {
        EXPECT_EQ(rename(path.c_str(), (path + ".held").c_str()), 0) << path;
        if (path == hostile) {
            place(path);
        } else {
            damage(path);
        }
    }
    auto result = SWTest::runProcess({kExecutable, "-clean", "-printresults"}, "", kTimeLimit);
    for (const auto& path : fixtures) {
        unlink(path.c_str());
        EXPECT_EQ(rename((path + ".held").c_str(), path.c_str()), 0) << path;
    }
    Snapshot after = snapshot();
    EXPECT_FALSE(result.timedOut) << "the clean hung";
    EXPECT_EQ(result.status, 0) << result.err;

    Outcome outcome;
    size_t start = 0;
    while (start < result.out.size()) {
        size_t end = result.out.find('\n', start);
        if (end == std::string::npos) end = result.out.size();
        std::string line = result.out.substr(start, end - start);
        for (const char* key : {"success=", "deleted=", "shouldrespring="}) {
            if (line.rfind(key, 0) == 0) outcome.results.push_back(line);
        }
        start = end + 1;
    }
    for (const auto& [path, state] : before) {
        if (!after.count(path)) outcome.disappeared.insert(path);
    }
    return outcome;
}

TEST(HostileFilesClean, EndsNormallyAsWithADamagedFile) {
    ASSERT_TRUE(SWTest::insideDevice());
    Outcome damaged = cleanWith("", nullptr);
    ASSERT_EQ(damaged.results.size(), 3u);
    EXPECT_EQ(damaged.results[0], "success=true");
    EXPECT_FALSE(damaged.disappeared.empty());

    struct Case {
        const char* name;
        std::string path;
        std::function<void(const std::string&)> place;
    };
    const Case cases[] = {
        {"a FIFO as a container's metadata", metadataPath(), makeFifo},
        {"a sparse 8 TB container metadata", metadataPath(), makeSparse},
        {"a FIFO as the messages database", kDatabase, makeFifo},
        {"a FIFO as the global preferences", preferencesPath(), makeFifo},
    };
    for (const auto& fixture : cases) {
        SCOPED_TRACE(fixture.name);
        Outcome hostile = cleanWith(fixture.path, fixture.place);
        EXPECT_EQ(hostile.results, damaged.results);
        EXPECT_EQ(hostile.disappeared, damaged.disappeared);
    }
}

}  // namespace
