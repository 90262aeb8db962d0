#pragma once
// What the core's own sources share (SWCore.cpp: runs and counters;
// SWCore+Primitives.cpp; SWCore+Backups.cpp; SWCore+LogText.cpp) and nothing
// else includes.

#include <string>
#include <string_view>

#include "Model/SWCore.h"

namespace SWCoreLogText {

// The log file takes only UTF-8; a name that is not (Linux allows any
// bytes) is logged with its stray bytes replaced, so that it cannot make the
// logger drop the entries gathered with it.
void appendLoggable(std::string& out, std::string_view text);

}  // namespace SWCoreLogText

// Flushes the gathered log entries when a primitive or helper call ends, so
// that section titles that the steps write between calls keep their place.
class SWCore::LogBatch {
public:
    explicit LogBatch(SWCore& core) : core_(core) {}
    ~LogBatch() { core_.flushLog(); }

private:
    SWCore& core_;
};
