#pragma once
// A logger that hands every operation to several loggers, in their order.
//
// It keeps no state of its own beyond the list, so it takes no lock: each
// logger it calls guards itself, and no lock is held while calling from one
// logger into another.

#include <functional>
#include <vector>

#include "Services/SWLogger.h"

class SWCompoundLogger : public SWLogger {
public:
    // The loggers are not owned and must outlive the compound (the shared
    // loggers live until the process ends).
    explicit SWCompoundLogger(std::vector<std::reference_wrapper<SWLogger>> loggers) : loggers_(std::move(loggers)) {}

    const std::vector<std::reference_wrapper<SWLogger>>& loggers() const { return loggers_; }

    // Every logger is asked, even after one answered NO; YES when all said YES.
    bool open() override;
    bool close() override;
    void flush() override;
    void clear() override;
    void log(std::string_view text) override;
    void log(std::string_view text, NSUInteger lineIndex) override;

private:
    const std::vector<std::reference_wrapper<SWLogger>> loggers_;
};
