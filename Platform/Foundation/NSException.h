#pragma once
// The platform's exceptions: raised for programming errors only, with a name
// and the reason text the system gives.

#include <stdexcept>
#include <string>

inline constexpr const char* NSInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* NSInternalInconsistencyException = "NSInternalInconsistencyException";

class NSException : public std::logic_error {
public:
    NSException(std::string name, const std::string& reason) : std::logic_error(reason), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::string reason() const { return what(); }

private:
    std::string name_;
};
