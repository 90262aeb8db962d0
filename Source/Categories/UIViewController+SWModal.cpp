#include "Categories/UIViewController+SWModal.h"

#include <algorithm>
#include <map>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIWindow.h"

namespace UIViewControllerSWModal {

namespace {

using Key = std::weak_ptr<const UIResponder>;

// The recorded presenters, keyed by the presented controller. Neither side
// is owned; entries whose controller has gone are dropped on the next
// record.
std::map<Key, std::weak_ptr<UIResponder>, std::owner_less<Key>>& recordedPresenters() {
    static auto* presenters = new std::map<Key, std::weak_ptr<UIResponder>, std::owner_less<Key>>();
    return *presenters;
}

bool platformKeepsPresenter() { return UIViewController::respondsToSelector("presentingViewController"); }

}  // namespace

void SWPresentViewController(UIViewController& self, std::shared_ptr<UIViewController> controller, bool animated,
                             Completion completion) {
    self.presentViewController(std::move(controller), animated, std::move(completion));
}

void SWDismissViewController(UIViewController& self) { SWDismissViewControllerAnimated(self, true); }

void SWDismissViewControllerAnimated(UIViewController& self, bool animated, Completion completion) {
    self.dismissViewControllerAnimated(animated, std::move(completion));
}

UIViewController* SWPresentingViewController(const UIViewController& self) {
    if (platformKeepsPresenter()) return self.presentingViewController();
    auto& presenters = recordedPresenters();
    auto found = presenters.find(self.weak_from_this());
    if (found == presenters.end()) return nullptr;
    return dynamic_cast<UIViewController*>(found->second.lock().get());
}

void setSWPresentingViewController(UIViewController& self, UIViewController* presenter) {
    auto& presenters = recordedPresenters();
    std::erase_if(presenters, [](const auto& entry) { return entry.first.expired(); });
    if (presenter)
        presenters[self.weak_from_this()] = presenter->weak_from_this();
    else
        presenters.erase(self.weak_from_this());
}

UIViewController* SWPresentedViewController(const UIViewController& self) { return self.presentedViewController(); }

std::vector<std::shared_ptr<UIViewController>> presentationHierarchy(UIViewController& self) {
    std::vector<std::shared_ptr<UIViewController>> chain{self.sharedController()};
    for (UIViewController* presenter = SWPresentingViewController(self); presenter;
         presenter = SWPresentingViewController(*presenter)) {
        // A recorded chain that turns back on itself ends where it repeats.
        if (std::any_of(chain.begin(), chain.end(), [&](const auto& c) { return c.get() == presenter; })) break;
        chain.insert(chain.begin(), presenter->sharedController());
    }
    return chain;
}

std::shared_ptr<UIViewController> SWRootPresentingViewController(UIViewController& self) {
    return presentationHierarchy(self).front();
}

void SWDismissViewControllerHierarchy(UIViewController& self, Completion completion) {
    auto chain = presentationHierarchy(self);
    UIView* own = self.viewIfLoaded();
    UIWindow* window = own ? own->window() : nullptr;
    // With more than one screen above the root, those in between would show
    // for a moment as the top one slides away: a picture of the window as
    // it is now covers them until the whole chain has gone.
    if (chain.size() > 2 && window && NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0) {
        if (auto snapshot = window->snapshotViewAfterScreenUpdates(true)) {
            chain[1]->view()->addSubview(snapshot);
            completion = [snapshot, completion = std::move(completion)] {
                snapshot->removeFromSuperview();
                if (completion) completion();
            };
        }
    }
    chain.front()->dismissViewControllerAnimated(true, std::move(completion));
}

}  // namespace UIViewControllerSWModal
