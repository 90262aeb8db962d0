/*
 * Keeps registrations as shared entries in a State that the centre owns and each token points to
 * only weakly, so a token can outlive its centre. A post copies the matching entries while holding
 * the lock, then calls them after releasing it. A token's reset clears the entry's flag first and
 * only then removes the entry, so a post that already copied the entry skips it.
 */
#include "Foundation/NSNotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

struct NSObserverToken::Entry {
    std::string name;
    const void* object = nullptr;
    NSNotificationCenter::Block block;
    // Cleared when the token goes; a post that copied the entry before then
    // checks it again just before calling.
    std::atomic<bool> active{true};
};

struct NSObserverToken::State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> entries;

    // Removes by pointer identity; a second call for the same entry finds nothing and does
    // nothing.
    void remove(const std::shared_ptr<Entry>& entry) {
        std::lock_guard lock(mutex);
        std::erase(entries, entry);
    }
};

NSObserverToken::NSObserverToken(NSObserverToken&& other) noexcept
    : state_(std::move(other.state_)), entry_(std::move(other.entry_)) {}

// Drops this token's own registration before taking over the other's; the self check stops a
// self-move from unregistering.
NSObserverToken& NSObserverToken::operator=(NSObserverToken&& other) noexcept {
    if (this != &other) {
        reset();
        state_ = std::move(other.state_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

// The flag is cleared before the entry leaves the list, so a post on another thread that copied it
// earlier sees it inactive. When the centre is gone, the weak lock fails and only the flag is
// cleared.
void NSObserverToken::reset() {
    if (!entry_) return;
    entry_->active = false;
    if (auto state = state_.lock()) state->remove(entry_);
    entry_.reset();
    state_.reset();
}

NSNotificationCenter::NSNotificationCenter() : state_(std::make_shared<NSObserverToken::State>()) {}

NSNotificationCenter::~NSNotificationCenter() = default;

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
    // Never destroyed: tokens held by other process-wide objects may be
    // released during exit, in any order.
    static NSNotificationCenter* center = new NSNotificationCenter();
    return *center;
}

NSObserverToken NSNotificationCenter::addObserverForName(const std::string& name, const void* object, Block block) {
    auto entry = std::make_shared<NSObserverToken::Entry>();
    entry->name = name;
    entry->object = object;
    entry->block = std::move(block);
    {
        std::lock_guard lock(state_->mutex);
        state_->entries.push_back(entry);
    }
    return NSObserverToken(state_, std::move(entry));
}

// An empty entry name matches every name, and a null entry object matches every sender: an entry
// ("A", nullptr) takes a post of "A" from any object but no post of "B".
void NSNotificationCenter::postNotification(const NSNotification& notification) {
    std::vector<std::shared_ptr<NSObserverToken::Entry>> matching;
    {
        std::lock_guard lock(state_->mutex);
        for (const auto& entry : state_->entries) {
            if (!entry->name.empty() && entry->name != notification.name()) continue;
            if (entry->object && entry->object != notification.object()) continue;
            matching.push_back(entry);
        }
    }
    // The lock is released here, so a block may post, register or reset tokens without deadlock.
    // Observers registered during this loop are not in matching and are first called on the next
    // post.
    for (const auto& entry : matching) {
        if (entry->active && entry->block) entry->block(notification);
    }
}
