#include "UIKit/UIAppearance.h"

#include <algorithm>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIView.h"

namespace {

struct Proxy {
    UIViewClass viewClass;
    std::vector<UIViewClass> containers;
    std::vector<std::pair<std::string, std::function<void(UIView&)>>> setters;
};

std::vector<Proxy>& proxies() {
    static auto* list = new std::vector<Proxy>();
    return *list;
}

// Whether the view lies inside views of the containers, innermost first,
// each further out than the one before.
bool isContained(const UIView& view, const std::vector<UIViewClass>& containers) {
    const UIView* at = view.superview();
    for (const auto& container : containers) {
        while (at && !container.isKindOf(*at)) at = at->superview();
        if (!at) return false;
        at = at->superview();
    }
    return true;
}

}  // namespace

void UIAppearanceRegistry::record(const UIViewClass& viewClass, const std::vector<UIViewClass>& containers,
                                  std::string key, std::function<void(UIView&)> setter) {
    auto& list = proxies();
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Proxy& p) { return p.viewClass == viewClass && p.containers == containers; });
    if (it == list.end()) {
        list.push_back({viewClass, containers, {}});
        // Fewer containers first; the order of setting among equals.
        std::stable_sort(list.begin(), list.end(),
                         [](const Proxy& a, const Proxy& b) { return a.containers.size() < b.containers.size(); });
        it = std::find_if(list.begin(), list.end(),
                          [&](const Proxy& p) { return p.viewClass == viewClass && p.containers == containers; });
    }
    for (auto& entry : it->setters) {
        if (entry.first == key) {
            entry.second = std::move(setter);
            return;
        }
    }
    it->setters.emplace_back(std::move(key), std::move(setter));
}

void UIAppearanceRegistry::applyTo(UIView& view) {
    if (proxies().empty()) return;
    // A setter may touch the registry (a view that sets up its own parts):
    // apply from a copy.
    auto list = proxies();
    for (const auto& proxy : list) {
        if (!proxy.viewClass.isKindOf(view) || !isContained(view, proxy.containers)) continue;
        for (const auto& entry : proxy.setters) entry.second(view);
    }
}

void UIAppearanceRegistry::resetForTesting() {
    proxies().clear();
    UIBarButtonItem::resetAppearance();
}
