#include "Foundation/SWSmallestNames.h"

#include <algorithm>

void SWSmallestNames::offer(std::string_view name) {
    ++offered_;
    if (heap_.size() < limit_) {
        heap_.emplace_back(name);
        std::push_heap(heap_.begin(), heap_.end());
        return;
    }
    if (heap_.empty() || !(name < heap_.front())) return;
    std::pop_heap(heap_.begin(), heap_.end());
    heap_.back().assign(name);
    std::push_heap(heap_.begin(), heap_.end());
}

std::vector<std::string> SWSmallestNames::takeSorted() {
    std::sort_heap(heap_.begin(), heap_.end());
    std::vector<std::string> names = std::move(heap_);
    heap_.clear();
    offered_ = 0;
    return names;
}
