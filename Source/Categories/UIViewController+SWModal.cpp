#include "Categories/UIViewController+SWModal.h"

#include <algorithm>
#include <map>

#include "Dispatch/Dispatch.h"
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

bool platformTakesCompletions() { return  UIViewController::respondsToSelector("presentViewController:animated:completion:"); }

// How long the older modal calls' animation is taken to last: what follows
// a presentation or dismissal without a completion of its own waits as long.
constexpr double kOlderModalAnimationSeconds = 0.4;

// Runs the block once the older call's animation is taken to be over: 0.4 s
// later on the main queue when animated, at once otherwise.
void afterOlderModalCall(bool animated, std::function<void()> block) {
    if (!animated) {
        block();
        return;
    }
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kOlderModalAnimationSeconds * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), std::move(block));
}

}  // namespace

void SWPresentViewController(UIViewController& self, std::shared_ptr<UIViewController> controller, bool animated,
                             Completion completion) {
    if (platformTakesCompletions()) {
        self.presentViewController(std::move(controller), animated, std::move(completion));
        return;
    }
    std::weak_ptr<UIResponder> presenter = self.weak_from_this();
    std::weak_ptr<UIResponder> presented = controller ? controller->weak_from_this() : std::weak_ptr<UIResponder>();
    self.presentModalViewController(std::move(controller), animated);
    afterOlderModalCall(animated, [presenter, presented, completion = std::move(completion)] {
        auto shownBy = std::dynamic_pointer_cast<UIViewController>(presenter.lock());
        auto shown = std::dynamic_pointer_cast<UIViewController>(presented.lock());
        // Only what the platform did present has a presenter (it refuses a
        // presenter outside a window or one that presents already).
        if (shown && shownBy && SWPresentedViewController(*shownBy) == shown.get())
            setSWPresentingViewController(*shown, shownBy.get());
        if (completion) completion();
    });
}

void SWDismissViewController(UIViewController& self) { SWDismissViewControllerAnimated(self, true); }

void SWDismissViewControllerAnimated(UIViewController& self, bool animated, Completion completion) {
    if (platformTakesCompletions()) {
        self.dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    // The chain presented from the receiver, taken before the call: once
    // the older call has run, the platform no longer answers it, and the
    // recorded presenters of the screens that went must not outlive their
    // going. When the receiver presents nothing it is itself what goes.
    std::vector<std::weak_ptr<UIResponder>> going;
    for (UIViewController* c = SWPresentedViewController(self); c; c = SWPresentedViewController(*c)) {
        going.push_back(c->weak_from_this());
    }
    if (going.empty() && SWPresentingViewController(self)) going.push_back(self.weak_from_this());
    self.dismissModalViewControllerAnimated(animated);
    afterOlderModalCall(animated, [going = std::move(going), completion = std::move(completion)] {
        for (const auto& weak : going)
            if (auto c = std::dynamic_pointer_cast<UIViewController>(weak.lock())) setSWPresentingViewController(*c, nullptr);
        if (completion) completion();
    });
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
    SWDismissViewControllerAnimated(*chain.front(), true, std::move(completion));
}

}  // namespace UIViewControllerSWModal
