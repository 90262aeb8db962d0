// "-clean" over files that the mobile user placed where root reads: a FIFO
// (which holds a blocking open for ever) or a sparse file of terabytes (whose
// claimed size cannot be reserved) in place of a container's metadata, the
// messages database or the global preferences, or a property list there
// shaped to overflow the stack, or to expand a small file into gigabytes or
// minutes of work. The clean must end normally, with the result it has when
// that file is merely damaged; "-printsettings", which reads the global
// preferences first as every command does, answers as with a damaged file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSLocale.h"
#include "HostilePropertyLists.h"
#include "MobileContainerManager/MCMContainer.h"
#include "StepTestSupport.h"
#include "TestSupport.h"

using namespace StepTest;

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";
// Far more than a whole clean of the populated device takes.
constexpr int kTimeLimit = 120;
// Far more than "-printsettings" takes.
constexpr int kPrintTimeLimit = 60;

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

// The same shapes as the global preferences (under the key the language
// settings read) and as a container's metadata (under its identifier's).
std::function<void(const std::string&)> writing(const std::string& bytes) {
    return [bytes](const std::string& path) {
        unlink(path.c_str());
        SWTest::writeFile(path, bytes);
    };
}
struct Shape {
    const char* name;
    std::function<std::string(const std::string& key)> bytes;
};
const Shape kShapes[] = {
    {"200,000 nested XML arrays", [](const std::string& key) { return SWHostilePlist::deeplyNestedXML(key, 200000); }},
    {"a 32 KiB text referenced 8,192 times",
     [](const std::string& key) { return SWHostilePlist::sharedTextArray(key, 32768, 8192); }},
    {"65,536 keys that are one 256 KiB text",
     [](const std::string& key) { return SWHostilePlist::sharedKeyDictionary(key, 262144, 65536); }},
};
const char* kLanguagesKey = "AppleLanguages";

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
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const auto& shape : kShapes) {
        all.push_back({shape.name, preferencesPath(), writing(shape.bytes(kLanguagesKey))});
        all.push_back({shape.name, metadataPath(), writing(shape.bytes(kMCMMetadataIdentifierKey))});
    }
    for (const auto& fixture : all) {
        SCOPED_TRACE(std::string(fixture.name) + " as " + fixture.path);
        Outcome hostile = cleanWith(fixture.path, fixture.place);
        EXPECT_EQ(hostile.results, damaged.results);
        EXPECT_EQ(hostile.disappeared, damaged.disappeared);
    }
}

// Every command reads the global preferences first; the language it names
// shows what was read. A guard well above a normal run's peak catches a
// list that expands as it is read, without measuring (the benchmarks do).
TEST(HostileFilesClean, PrintSettingsAnswersAsWithADamagedFile) {
    ASSERT_TRUE(SWTest::insideDevice());
    PopulatedDevice& device = PopulatedDevice::shared();
    auto differences = device.reset();
    EXPECT_TRUE(differences.empty()) << differences.front();
    const std::string path = preferencesPath();
    ASSERT_EQ(rename(path.c_str(), (path + ".held").c_str()), 0) << path;
    damage(path);
    auto damaged = SWTest::runProcess({kExecutable, "-printsettings"}, "", kTimeLimit);
    ASSERT_EQ(damaged.status, 0) << damaged.err;
    constexpr long kGuardKilobytes = 256 * 1024;
    std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
    // As large as a property list may be: a budget of a multiple of the
    // file's size alone would let it expand past a gigabyte.
    shapes.push_back({"20 MiB: a 1 MiB text referenced 1,250 times, padded", [](const std::string& key) {
                          return SWHostilePlist::paddedSharedTextArray(key, 1 << 20, 1250, 20 << 20);
                      }});
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        writing(shape.bytes(kLanguagesKey))(path);
        auto result = SWTest::runProcess({kExecutable, "-printsettings"}, "", kPrintTimeLimit);
        EXPECT_FALSE(result.timedOut) << "the reading stalled";
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, damaged.out);
        EXPECT_LT(result.peakKilobytes, damaged.peakKilobytes + kGuardKilobytes);
    }
    unlink(path.c_str());
    EXPECT_EQ(rename((path + ".held").c_str(), path.c_str()), 0) << path;
}

}  // namespace
