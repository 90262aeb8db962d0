/*
 * Answers the fixed absolute paths of the data folder, the themes folder and the log file.
 */
#include "Services/SWConfig.h"

std::string SWConfig::appDataDirPath() { return "/var/mobile/Library/Sweepora/"; }

std::string SWConfig::themesDirPath() { return "/var/mobile/Library/Sweepora/Themes/"; }

std::string SWConfig::logFilePath() { return "/var/mobile/Library/Sweepora/junk.txt"; }
