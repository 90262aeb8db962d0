#pragma once
// A dictionary from text keys that hands out its entries in the order they
// were first stored, so that whatever walks it (a composite's states, the
// application of its changes) does the same on every run.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

template <class Value>
class SWOrderedDictionary {
public:
    using Entry = std::pair<std::string, Value>;

    // Stores the value; a key already present keeps its place.
    void setObject(Value value, const std::string& key) {
        auto [found, inserted] = index_.try_emplace(key, entries_.size());
        if (inserted) {
            entries_.emplace_back(key, std::move(value));
        } else {
            entries_[found->second].second = std::move(value);
        }
    }

    // The value under the key, or nullptr.
    const Value* objectForKey(const std::string& key) const {
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : &entries_[found->second].second;
    }

    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};
