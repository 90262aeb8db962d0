#include "UIKit/UIAppearance.h"

#include <algorithm>
#include <memory>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIView.h"

namespace {

struct Proxy {
    UIViewClass viewClass;
    std::vector<UIViewClass> containers;
    std::vector<std::pair<std::string, std::function<void(UIView&)>>> setters;
};

// Each proxy is shared and never changed once in the list (a change puts a
// changed copy in its place), so that a view taking the proxies copies the
// list's pointers, not every setter.
using ProxyList = std::vector<std::shared_ptr<const Proxy>>;

ProxyList& proxies() {
    static auto* list = new ProxyList();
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
    auto same = [&](const std::shared_ptr<const Proxy>& p) {
        return p->viewClass == viewClass && p->containers == containers;
    };
    auto it = std::find_if(list.begin(), list.end(), same);
    if (it == list.end()) {
        list.push_back(std::make_shared<const Proxy>(Proxy{viewClass, containers, {}}));
        // Fewer containers first; the order of setting among equals.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
            return a->containers.size() < b->containers.size();
        });
        it = std::find_if(list.begin(), list.end(), same);
    }
    auto changed = std::make_shared<Proxy>(**it);
    auto entry = std::find_if(changed->setters.begin(), changed->setters.end(),
                              [&](const auto& e) { return e.first == key; });
    if (entry != changed->setters.end()) {
        entry->second = std::move(setter);
    } else {
        changed->setters.emplace_back(std::move(key), std::move(setter));
    }
    *it = std::move(changed);
}

void UIAppearanceRegistry::applyTo(UIView& view) {
    if (proxies().empty()) return;
    // A setter may touch the registry (a view that sets up its own parts):
    // apply from a copy of the list, whose proxies stay as they are.
    ProxyList list = proxies();
    struct Applying {
        Applying() { ++gApplying; }
        ~Applying() { --gApplying; }
    } applying;
    for (const auto& proxy : list) {
        if (!proxy->viewClass.isKindOf(view) || !isContained(view, proxy->containers)) continue;
        for (const auto& entry : proxy->setters) {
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
