#pragma once
// In-process notifications: a name, an optional sending object and optional
// user information, delivered synchronously to every matching observer on
// the thread that posts.
//
// An observer is registered with a block and gets a token back; the
// registration lasts exactly as long as the token, so an object that keeps
// its token in a member can never be called after it is gone. The centre
// never holds its own lock while it calls an observer: observers may post,
// register or drop their tokens from inside their block.

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "Foundation/PropertyList.h"

class NSNotification {
public:
    NSNotification(std::string name) : name_(std::move(name)) {}

    // The object is identified by its address; objectAs<T>() hands it back
    // only to a receiver that asks for the type it was posted as.
    template <class T>
    NSNotification(std::string name, T* object, PlistValue::Dictionary userInfo = {})
        : name_(std::move(name)), sender_(object), object_(object), userInfo_(std::move(userInfo)) {}

    const std::string& name() const { return name_; }
    const void* object() const { return sender_; }
    const PlistValue::Dictionary& userInfo() const { return userInfo_; }

    template <class T>
    T* objectAs() const {
        if (T* const* typed = std::any_cast<T*>(&object_)) return *typed;
        return nullptr;
    }

private:
    std::string name_;
    const void* sender_ = nullptr;
    std::any object_;
    PlistValue::Dictionary userInfo_;
};

class NSNotificationCenter;

// Keeps one registration alive; destroying or resetting it unregisters the
// observer. Movable, not copyable. A token may outlive its centre.
class NSObserverToken {
public:
    NSObserverToken() = default;
    ~NSObserverToken() { reset(); }
    NSObserverToken(NSObserverToken&& other) noexcept;
    NSObserverToken& operator=(NSObserverToken&& other) noexcept;
    NSObserverToken(const NSObserverToken&) = delete;
    NSObserverToken& operator=(const NSObserverToken&) = delete;

    // Unregisters now; afterwards the block is never called again, except by
    // a post already running on another thread.
    void reset();
    bool isRegistered() const { return entry_ != nullptr; }

private:
    friend class NSNotificationCenter;
    struct Entry;
    struct State;
    NSObserverToken(std::weak_ptr<State> state, std::shared_ptr<Entry> entry)
        : state_(std::move(state)), entry_(std::move(entry)) {}

    std::weak_ptr<State> state_;
    std::shared_ptr<Entry> entry_;
};

class NSNotificationCenter {
public:
    using Block = std::function<void(const NSNotification&)>;

    NSNotificationCenter();
    ~NSNotificationCenter();
    NSNotificationCenter(const NSNotificationCenter&) = delete;
    NSNotificationCenter& operator=(const NSNotificationCenter&) = delete;

    // The process-wide centre.
    static NSNotificationCenter& defaultCenter();

    // Calls block for every notification of that name (an empty name: of
    // every name) whose object is object (nullptr: from any sender).
    [[nodiscard]] NSObserverToken addObserverForName(const std::string& name, const void* object, Block block);

    // Delivers to the observers registered when the post starts, in the order
    // they registered, on the calling thread; returns when all have run.
    void postNotification(const NSNotification& notification);
    void postNotificationName(const std::string& name) { postNotification(NSNotification(name)); }
    template <class T>
    void postNotificationName(const std::string& name, T* object, PlistValue::Dictionary userInfo = {}) {
        postNotification(NSNotification(name, object, std::move(userInfo)));
    }

private:
    std::shared_ptr<NSObserverToken::State> state_;
};
