#pragma once
// The platform's error object: a domain, a code and a small table of user
// information. Values are plain copies; an operation that can fail takes an
// optional out-parameter of type std::optional<NSError>*, as the device's
// NSError** parameters work.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSFilePathErrorKey = "NSFilePath";
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

class NSError {
public:
    using UserInfo = std::map<std::string, std::string>;

    NSError(std::string domain, int64_t code, UserInfo userInfo = {});

    // An error of the POSIX domain for an errno value, naming the path it
    // concerns (when one is given) and carrying the system's text for it.
    static NSError errorWithPOSIXCode(int code, const std::string& path = {});

    const std::string& domain() const { return domain_; }
    int64_t code() const { return code_; }
    const UserInfo& userInfo() const { return userInfo_; }

    // The description from the user information, or a generic text built
    // from the domain and the code, as the platform answers.
    std::string localizedDescription() const;

    bool operator==(const NSError&) const = default;

private:
    std::string domain_;
    int64_t code_;
    UserInfo userInfo_;
};

// Stores an error into an optional out-parameter; a null pointer means the
// caller did not ask.
inline void NSErrorAssign(std::optional<NSError>* out, NSError error) {
    if (out) *out = std::move(error);
}
