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

// How deep proxies are being applied (a setter may add views to a window,
// which take their own proxies).
int gApplying = 0;

}  // namespace

bool UIAppearanceRegistry::applying() { return gApplying > 0; }

void UIAppearanceRegistry::markSet(UIView& view, std::string key) {
    auto& set = view.appearanceKeysSet_;
    if (std::find(set.begin(), set.end(), key) == set.end()) set.push_back(std::move(key));
}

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
    struct Applying {
        Applying() { ++gApplying; }
        ~Applying() { --gApplying; }
    } applying;
    for (const auto& proxy : list) {
        if (!proxy.viewClass.isKindOf(view) || !isContained(view, proxy.containers)) continue;
        for (const auto& entry : proxy.setters) {
            // The view's own value stays.
            const auto& set = view.appearanceKeysSet_;
            if (std::find(set.begin(), set.end(), entry.first) != set.end()) continue;
            entry.second(view);
        }
    }
}

void UIAppearanceRegistry::resetForTesting() {
    proxies().clear();
    UIBarButtonItem::resetAppearance();
}
