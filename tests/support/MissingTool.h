#pragma once
// A device tool taken away for a test's length: its script is removed from
// the device's /bin and written back when the object goes away. Only inside
// a device.

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "Foundation/NSFileManager.h"

namespace SWTest {

class MissingTool {
public:
    explicit MissingTool(const std::string& name) : path_("/bin/" + name) {
        script_ = NSFileManager::contentsAtPath(path_);
        EXPECT_TRUE(script_.has_value()) << path_;
        unlink(path_.c_str());
    }
    ~MissingTool() {
        if (script_) NSFileManager::writeAtomically(path_, *script_, 0755);
    }
    MissingTool(const MissingTool&) = delete;
    MissingTool& operator=(const MissingTool&) = delete;

protected:
    std::string path_;
    std::optional<std::string> script_;
};

}  // namespace SWTest
