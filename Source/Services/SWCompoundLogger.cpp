/*
 * Forwards each logging call to every logger in loggers_, in order; open and close answer true
 * only when every logger succeeded.
 */
#include "Services/SWCompoundLogger.h"

bool SWCompoundLogger::open() {
    bool all = true;
    // The call stands before && all, so one logger's failure never skips the loggers after it.
    for (SWLogger& logger : loggers_) all = logger.open() && all;
    return all;
}

bool SWCompoundLogger::close() {
    bool all = true;
    for (SWLogger& logger : loggers_) all = logger.close() && all;
    return all;
}

void SWCompoundLogger::flush() {
    for (SWLogger& logger : loggers_) logger.flush();
}

void SWCompoundLogger::clear() {
    for (SWLogger& logger : loggers_) logger.clear();
}

void SWCompoundLogger::log(std::string_view text) {
    for (SWLogger& logger : loggers_) logger.log(text);
}

void SWCompoundLogger::log(std::string_view text, NSUInteger lineIndex) {
    for (SWLogger& logger : loggers_) logger.log(text, lineIndex);
}
