#pragma once
// The one road by which the touch interface presents and dismisses screens
// modally. Besides the plain forms, it can close a whole chain of screens
// presented one over the other at once: from iOS 7 a picture of the window
// covers the screens in between while the chain goes, so that they do not
// flash on their way out.
//
// Below iOS 5 the platform has neither the calls that take a completion nor
// a presented controller's presenter. The older modal calls are used then,
// and what would have been the completion runs 0.4 s later on the main
// queue when animated, before the call returns otherwise; a presentation
// records its presenter here at that moment (not owned: a presenter that
// goes simply stops being answered), and a dismissal clears the records of
// every screen that went with it. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "UIKit/UIViewController.h"

namespace UIViewControllerSWModal {

using Completion = std::function<void()>;

void SWPresentViewController(UIViewController& self, std::shared_ptr<UIViewController> controller, bool animated,
                             Completion completion = nullptr);
// Animated.
void SWDismissViewController(UIViewController& self);
void SWDismissViewControllerAnimated(UIViewController& self, bool animated, Completion completion = nullptr);
// Closes the whole chain that self belongs to from its root presenter,
// animated; the completion runs once it has gone.
void SWDismissViewControllerHierarchy(UIViewController& self, Completion completion = nullptr);

// The controller that presents self (nullptr when none).
UIViewController* SWPresentingViewController(const UIViewController& self);
// Records the presenter where the platform does not (see above).
void setSWPresentingViewController(UIViewController& self, UIViewController* presenter);
// What self presents (nullptr when nothing).
UIViewController* SWPresentedViewController(const UIViewController& self);
// The chain of presenters from the root presenter (first) down to self
// (last); self alone when nothing presents it.
std::vector<std::shared_ptr<UIViewController>> presentationHierarchy(UIViewController& self);
// The first of presentationHierarchy: self when nothing presents it.
std::shared_ptr<UIViewController> SWRootPresentingViewController(UIViewController& self);

}  // namespace UIViewControllerSWModal
