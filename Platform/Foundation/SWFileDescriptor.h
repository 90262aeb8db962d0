#pragma once
// A file descriptor with a single owner: closed when the object goes away.

#include <utility>

class SWFileDescriptor {
public:
    SWFileDescriptor() = default;
    explicit SWFileDescriptor(int fd) : fd_(fd) {}
    ~SWFileDescriptor() { reset(); }
    SWFileDescriptor(SWFileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    SWFileDescriptor& operator=(SWFileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    SWFileDescriptor(const SWFileDescriptor&) = delete;
    SWFileDescriptor& operator=(const SWFileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }
    void reset(int fd = -1);
    // Hands the descriptor over to the caller, who closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};
