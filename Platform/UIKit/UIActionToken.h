#pragma once
// Keeps one target-action registration (of a control or a gesture
// recognizer) alive: destroying or resetting the token removes the action,
// so an action can never run after its owner is gone. Movable, not copyable;
// a token may outlive the object it registered with.

#include <memory>

class UIActionToken {
public:
    // What a registration list keeps per action; the token marks it removed.
    struct Entry {
        virtual ~Entry() = default;
        bool removed = false;
    };

    UIActionToken() = default;
    explicit UIActionToken(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    ~UIActionToken() { reset(); }
    UIActionToken(UIActionToken&& other) noexcept : entry_(std::move(other.entry_)) { other.entry_.reset(); }
    UIActionToken& operator=(UIActionToken&& other) noexcept {
        if (this != &other) {
            reset();
            entry_ = std::move(other.entry_);
            other.entry_.reset();
        }
        return *this;
    }
    UIActionToken(const UIActionToken&) = delete;
    UIActionToken& operator=(const UIActionToken&) = delete;

    void reset() {
        if (auto entry = entry_.lock()) entry->removed = true;
        entry_.reset();
    }
    bool isRegistered() const {
        auto entry = entry_.lock();
        return entry && !entry->removed;
    }

private:
    std::weak_ptr<Entry> entry_;
};
