#pragma once
// A text of an item that one thread may set while others read it (a title
// set again when the language changes, while a screen is being filled).

#include <mutex>
#include <optional>
#include <string>
#include <utility>

class SWGuardedText {
public:
    std::optional<std::string> get() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    void set(std::optional<std::string> text) {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> text_;
};
