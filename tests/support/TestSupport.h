#pragma once
// Helpers shared by the tests.

#include <string>
#include <vector>

namespace SWTest {

// A fresh, empty folder for one test, removed when the object goes away.
// Inside a device sandbox it lies under the device's /private/var/tmp.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& contents);

// Whether the test runs inside a device sandbox.
bool insideDevice();

// The source tree (for test data), from SWEEPORA_SOURCE_DIR or the build.
std::string sourceDir();

// Runs a program (no shell), capturing standard output and standard error
// separately. Answers the exit status, or 128 + signal. With a time limit
// (seconds, 0 for none) a program still running then is killed and the
// result says it timed out, so that a test of a hang fails instead of
// hanging.
struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
    bool timedOut = false;
    long peakKilobytes = 0;  // the program's largest resident size
};
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = "", int timeLimit = 0);

// The largest resident size this process has had so far, in bytes.
long peakResidentBytes();

}  // namespace SWTest
