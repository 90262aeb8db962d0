#pragma once
// The fixed data paths of the system.

#include <string>

class SWConfig {
public:
    SWConfig() = delete;

    static std::string appDataDirPath();  // "/var/mobile/Library/Sweepora/"
    static std::string themesDirPath();   // user theme folders
    static std::string logFilePath();     // the log of the last cleaning run
};
