/*
 * Implements the base view controller: lazy loading of its view, the appearance state machine
 * (will/did appear and disappear, forwarded to children), the parent/child tree and its lookups,
 * and the safe-area and bar insets it pushes onto its view and scroll view. Every constructed
 * controller registers itself in a process-wide list, and the first construction installs the
 * window handlers, the memory-warning observer, the rotation observers and the status bar style
 * source. Transition coordinators queue blocks that the presentation and rotation code runs later,
 * first the animations and then the completions.
 */
#include "UIKit/UIViewController.h"

#include <algorithm>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/SWInterfacePlacement.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"

// UIViewController+StatusBar.cpp: the controllers choose the status bar's style.
void SWInstallStatusBarStyleSource();

namespace {

// The list is allocated once and never deleted, so it still exists when controllers are destroyed
// during program exit. It holds raw pointers, added by the constructor and erased by the
// destructor.
std::vector<UIViewController*>& live() {
    static auto* list = new std::vector<UIViewController*>();
    return *list;
}

// The window's part: its root controller's view fills it (below iOS 7 it
// leaves the status bar's strip; below iOS 8 it is turned for the
// interface inside the upright window), and the controller appears while the
// window is visible.
void installRootViewController(UIWindow& window, UIViewController* previous) {
    // The previous root is torn down only if its view sits directly in this window. A view that is
    // elsewhere, or out of the window because a presentation covers it, is left as it is.
    if (previous && previous->isViewLoaded() && previous->viewIfLoaded()->superview() == &window) {
        previous->beginAppearanceTransition(false, false);
        previous->viewIfLoaded()->removeFromSuperview();
        previous->endAppearanceTransition();
    }
    auto& root = window.rootViewController();
    if (!root) return;
    auto view = root->view();
    SWPlaceInterfaceView(*view, window);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // A hidden window does not tell its root it appears here; the visibility handler tells it when
    // the window is shown.
    bool shown = !window.isHidden();
    if (shown) root->beginAppearanceTransition(true, false);
    // Index 0 puts the root's view below whatever the window already holds, such as presented
    // views added on top.
    window.insertSubview(view, 0);
    if (shown) root->endAppearanceTransition();
}

void windowVisibilityChanged(UIWindow& window) {
    auto root = window.rootViewController();
    // Nothing is told unless the root's view is a direct subview of the window.
    if (!root || !root->isViewLoaded() || root->viewIfLoaded()->superview() != &window) return;
    // What the root presents appears and disappears with it.
    std::vector<UIViewController*> chain{root.get()};
    while (auto* next = chain.back()->presentedViewController()) chain.push_back(next);
    bool appearing = !window.isHidden();
    for (auto* controller : chain) {
        // Controllers whose views are not in this window, such as presenters covered by a
        // full-screen presentation, get no callbacks.
        if (controller->isViewLoaded() && controller->viewIfLoaded()->window() == &window) {
            controller->beginAppearanceTransition(appearing, false);
            controller->endAppearanceTransition();
        }
    }
}

// Memory warnings reach every controller; rotation is watched from the
// rotation source. Installed with the first controller.
void installObservers() {
    // Guards against repeated construction, so each handler and observer is installed only once
    // per process.
    static bool installed = false;
    if (installed) return;
    installed = true;
    UIWindow::setRootViewControllerHandler(installRootViewController);
    UIWindow::setVisibilityHandler(windowVisibilityChanged);
    static auto* memory = new NSObserverToken(NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationDidReceiveMemoryWarningNotification, nullptr, [](const NSNotification&) {
            for (auto* controller : UIViewController::liveControllers()) {
                // Holds a shared reference for the call, so the controller stays alive even if its
                // handler drops its other owners.
                auto keep = controller->sharedController();
                controller->didReceiveMemoryWarning();
            }
        }));
    (void)memory;
    SWInstallRotationObservers();
    SWInstallStatusBarStyleSource();
}

}  // namespace

// Null blocks are dropped and the call always returns true. The blocks only run when runAnimations
// or runCompletions is called.
bool UIViewControllerTransitionCoordinator::animateAlongsideTransition(Block animation, Block completion) {
    if (animation) animations_.push_back(std::move(animation));
    if (completion) completions_.push_back(std::move(completion));
    return true;
}

void UIViewControllerTransitionCoordinator::runAnimations() {
    // Moving the list out first lets a block register new blocks without disturbing this loop;
    // those wait for the next run. The clear gives the moved-from vector a defined empty state.
    auto list = std::move(animations_);
    animations_.clear();
    for (auto& block : list) block(*this);
}

void UIViewControllerTransitionCoordinator::runCompletions() {
    auto list = std::move(completions_);
    completions_.clear();
    for (auto& block : list) block(*this);
}

UIViewController::UIViewController() {
    // The observers are in place before the first controller is registered.
    installObservers();
    live().push_back(this);
}

UIViewController::~UIViewController() {
    // Unlinks the controller from every relation so that no other object keeps a dangling pointer
    // to it. The presenter's link is reset only if it still points here.
    std::erase(live(), this);
    for (auto& child : children_) child->parent_ = nullptr;
    if (presented_) presented_->presenting_ = nullptr;
    if (presenting_ && presenting_->presented_.get() == this) presenting_->presented_ = nullptr;
    if (view_ && view_->viewControllerResponder() == this) view_->setViewControllerResponder(nullptr);
    if (navigationItem_) navigationItem_->setChangeListener(nullptr);
}

std::vector<UIViewController*> UIViewController::liveControllers() { return live(); }

bool UIViewController::respondsToSelector(const std::string& selector) {
    // Answers by the running system version. For example, at the iOS 7 version
    // "preferredStatusBarStyle" is true; at the iOS 6 version "shouldAutorotate" is true but
    // "preferredStatusBarStyle" is false. Selectors not listed are always answered true.
    double version = NSFoundationVersionNumber();
    if (selector == "presentViewController:animated:completion:" || selector == "dismissViewControllerAnimated:completion:" ||
        selector == "presentingViewController" || selector == "presentedViewController" ||
        selector == "isBeingPresented" || selector == "isBeingDismissed")
        return version >= kSWFoundationVersion_iOS_5_0;
    if (selector == "shouldAutorotate" || selector == "supportedInterfaceOrientations" ||
        selector == "preferredStatusBarStyle")
        return version >= kSWFoundationVersion_iOS_6_0 &&
               (selector != "preferredStatusBarStyle" || version >= kSWFoundationVersion_iOS_7_0);
    if (selector == "viewWillTransitionToSize:withTransitionCoordinator:" || selector == "transitionCoordinator")
        return version >= kSWFoundationVersion_iOS_8_0;
    if (selector == "viewDidUnload" || selector == "viewWillUnload") return version < kSWFoundationVersion_iOS_6_0;
    if (selector == "shouldAutorotateToInterfaceOrientation:") return version < kSWFoundationVersion_iOS_8_0;
    if (selector == "willRotateToInterfaceOrientation:duration:" ||
        selector == "willAnimateRotationToInterfaceOrientation:duration:" ||
        selector == "didRotateFromInterfaceOrientation:")
        return true;
    if (selector == "additionalSafeAreaInsets") return version >= kSWFoundationVersion_iOS_11_0;
    if (selector == "edgesForExtendedLayout") return version >= kSWFoundationVersion_iOS_7_0;
    return true;
}

// ---- the view

std::shared_ptr<UIView> UIViewController::view() {
    if (!view_) {
        // The view is loaded lazily. Holding a reference keeps the controller alive through
        // overridden loadView and viewDidLoad. If loadView sets no view, a screen-sized one is
        // made, and the safe area is applied before viewDidLoad sees the view.
        auto self = retainSelf();
        loadView();
        if (!view_) setView(std::make_shared<UIView>(UIScreen::mainScreen().bounds()));
        applySafeAreaToView();
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    if (view_ == view) return;
    if (view_ && view_->viewControllerResponder() == this) view_->setViewControllerResponder(nullptr);
    view_ = std::move(view);
    if (view_) view_->setViewControllerResponder(this);
}

void UIViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    // The default view has no background color.
    view->setBackgroundColor(std::nullopt);
    setView(std::move(view));
}

void UIViewController::didReceiveMemoryWarning() {
    // Views of controllers off screen were let go before iOS 6 only; from
    // then on a view stays until its controller goes.
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0) return;
    // Even before iOS 6, the view is released only when it is out of any window and the controller
    // is not visible.
    if (!view_ || view_->window() || isVisible()) return;
    auto self = retainSelf();
    viewWillUnload();
    view_->removeFromSuperview();
    setView(nullptr);
    viewDidUnload();
}

// ---- appearance

std::vector<UIViewController*> UIViewController::childrenForAppearance() const {
    std::vector<UIViewController*> list;
    if (!view_) return list;
    // Children that are unloaded, or whose views live outside this controller's view, are not
    // forwarded appearance calls.
    for (auto& child : children_)
        if (child->isViewLoaded() && child->viewIfLoaded()->isDescendantOfView(view_.get())) list.push_back(child.get());
    return list;
}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto self = retainSelf();
    if (isAppearing) {
        // A second begin in the same direction is ignored, so nested transitions do not repeat
        // viewWillAppear. Appearing forces the view to load; disappearing does not.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Children are forwarded only when automatic forwarding is on; otherwise the subclass must
    // call them itself.
    if (shouldAutomaticallyForwardAppearanceMethods())
        for (auto* child : childrenForAppearance()) child->beginAppearanceTransition(isAppearing, animated);
}

void UIViewController::endAppearanceTransition() {
    auto self = retainSelf();
    // Uses the animated flag stored at begin. An end without a matching begin returns without
    // calling anything.
    bool animated = appearanceAnimated_;
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(animated);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(animated);
    } else {
        return;
    }
    if (shouldAutomaticallyForwardAppearanceMethods()) {
        // Children that began with this controller end with it, also when
        // their views have left it in between (a finished pop).
        for (auto& child : children_)
            if (child->appearance_ == Appearance::Appearing || child->appearance_ == Appearance::Disappearing)
                child->endAppearanceTransition();
    }
}

// ---- title, items, editing

void UIViewController::setTitle(const std::string& title) {
    title_ = title;
    // The navigation item is created on demand. The tab bar item is updated only if it already
    // exists, and the parent lays out again.
    navigationItem().setTitle(title);
    if (tabBarItem_) tabBarItem_->setTitle(title);
    if (parent_) parent_->childLayoutChanged();
}

UINavigationItem& UIViewController::navigationItem() {
    // A lazily created item takes the title current at creation.
    if (!navigationItem_) navigationItem_ = std::make_shared<UINavigationItem>(title_);
    return *navigationItem_;
}

UITabBarItem& UIViewController::tabBarItem() {
    if (!tabBarItem_) tabBarItem_ = std::make_shared<UITabBarItem>(title_, nullptr, 0);
    return *tabBarItem_;
}

void UIViewController::setTabBarItem(std::shared_ptr<UITabBarItem> item) {
    tabBarItem_ = std::move(item);
    if (parent_) parent_->childLayoutChanged();
}

void UIViewController::setToolbarItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    toolbarItems_ = std::move(items);
    if (parent_) parent_->childLayoutChanged();
}

std::shared_ptr<UIBarButtonItem> UIViewController::editButtonItem() {
    if (!editButtonItem_) {
        // The button's action captures a weak reference, because the controller owns the item and
        // the item owns the block; a strong capture would keep both alive.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        editButtonItem_ = std::make_shared<UIBarButtonItem>(
            editing_ ? "Done" : "Edit", editing_ ? UIBarButtonItemStyleDone : UIBarButtonItemStylePlain,
            [weak](UIBarButtonItem&) {
                if (auto self = std::static_pointer_cast<UIViewController>(weak.lock()))
                    self->setEditing(!self->isEditing(), true);
            });
        editButtonItem_->setPossibleTitles({"Edit", "Done"});
    }
    return editButtonItem_;
}

// The animated flag is ignored; only the edit button's title and style follow the state.
void UIViewController::setEditing(bool editing, bool) {
    editing_ = editing;
    if (editButtonItem_) {
        editButtonItem_->setTitle(editing ? "Done" : "Edit");
        editButtonItem_->setStyle(editing ? UIBarButtonItemStyleDone : UIBarButtonItemStylePlain);
    }
}

// ---- the controller tree

void UIViewController::addChildViewController(const std::shared_ptr<UIViewController>& child) {
    // Null, the controller itself and a current child are rejected. The loop below rejects any
    // ancestor, which would otherwise make the parent chain loop forever.
    if (!child || child.get() == this || child->parent_ == this) return;
    for (auto* p = parent_; p; p = p->parent_)
        if (p == child.get()) return;  // an ancestor cannot become a child
    // Keeps the child alive while it is removed from its old parent, whose vector may hold its
    // last owner.
    auto keep = child;
    if (child->parent_) child->removeFromParentViewController();
    child->movingToParent_ = true;
    child->willMoveToParentViewController(this);
    // willMove is called here; didMoveToParentViewController is left to the caller.
    children_.push_back(child);
    child->parent_ = this;
}

void UIViewController::removeFromParentViewController() {
    if (!parent_) return;
    auto self = retainSelf();
    UIViewController* parent = parent_;
    // The flag is set while the child leaves and didMove(nullptr) runs. After that, both moving
    // flags are cleared.
    movingFromParent_ = true;
    std::erase_if(parent->children_, [this](const auto& c) { return c.get() == this; });
    parent_ = nullptr;
    didMoveToParentViewController(nullptr);
    movingFromParent_ = false;
    movingToParent_ = false;
}

UIViewController* UIViewController::outermostAncestor() const {
    auto* c = const_cast<UIViewController*>(this);
    while (c->parent_) c = c->parent_;
    return c;
}

UINavigationController* UIViewController::navigationController() const {
    for (auto* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<UINavigationController*>(p)) return nav;
    return nullptr;
}

UITabBarController* UIViewController::tabBarController() const {
    for (auto* p = parent_; p; p = p->parent_)
        if (auto* tabs = dynamic_cast<UITabBarController*>(p)) return tabs;
    // A presented controller shows over its presenter's tab bar.
    if (auto* presenter = presentingViewController()) {
        if (auto* tabs = dynamic_cast<UITabBarController*>(presenter)) return tabs;
        return presenter->tabBarController();
    }
    return nullptr;
}

// ---- safe area

void UIViewController::setAdditionalSafeAreaInsets(UIEdgeInsets insets) {
    additionalSafeAreaInsets_ = insets;
    applySafeAreaToView();
}

void UIViewController::setBarInsets(UIEdgeInsets insets) {
    UIEdgeInsets old = barInsets_;
    barInsets_ = insets;
    applySafeAreaToView();
    // A container passes them on to its own child in its layout.
    if (!(old == insets) && view_) view_->setNeedsLayout();
    // The view, or a view's first subview (a web view's), when it scrolls.
    auto* scroll = dynamic_cast<UIScrollView*>(view_.get());
    // Containers leave their children's views to the children.
    if (!scroll && view_ && children_.empty() && !view_->subviews().empty())
        scroll = dynamic_cast<UIScrollView*>(view_->subviews().front().get());
    // No adjustment is made below iOS 7, when adjustment is turned off, or when no scroll view is
    // found.
    if (!scroll || !adjustsScrollViewInsets_ || NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0 ||
        scroll->contentInsetAdjustmentBehavior() == UIScrollViewContentInsetAdjustmentNever)
        return;
    UIEdgeInsets content = scroll->contentInset();
    // Only the change from the old bar insets is added, so inset the app set itself is kept.
    if (content == insets && old == insets) return;
    // The top test uses the inset before the change. For example: the old bar top is 0, the new
    // one is 64, the content inset top is 0 and the offset y is 0. Then atTop is true, content.top
    // becomes 64 and the offset becomes -64, so the first row stays just below the bar.
    bool atTop = scroll->contentOffset().y <= -content.top;
    content.top += insets.top - old.top;
    content.bottom += insets.bottom - old.bottom;
    scroll->setContentInset(content);
    UIEdgeInsets indicators = scroll->scrollIndicatorInsets();
    indicators.top += insets.top - old.top;
    indicators.bottom += insets.bottom - old.bottom;
    scroll->setScrollIndicatorInsets(indicators);
    if (atTop) scroll->setContentOffset({scroll->contentOffset().x, -content.top});
}

void UIViewController::applySafeAreaToView() {
    if (!view_) return;
    // The view's safe area is the sum of the bar insets and the additional insets, side by side.
    view_->setControllerSafeAreaInsets({barInsets_.top + additionalSafeAreaInsets_.top,
                                        barInsets_.left + additionalSafeAreaInsets_.left,
                                        barInsets_.bottom + additionalSafeAreaInsets_.bottom,
                                        barInsets_.right + additionalSafeAreaInsets_.right});
}

UITraitCollection UIViewController::traitCollection() const {
    // Without a loaded view, defaults come from the screen and the system, and the view is not
    // loaded.
    if (view_) return view_->traitCollection();
    UITraitCollection traits;
    traits.horizontalSizeClass = UITraitCollection::screenHorizontalSizeClass();
    if (UIView::respondsToSetOverrideUserInterfaceStyle())
        traits.userInterfaceStyle = UITraitCollection::systemUserInterfaceStyle();
    return traits;
}

// Without a view, or when the view has no superview, the responder chain ends here.
UIResponder* UIViewController::nextResponder() const { return view_ ? view_->superview() : nullptr; }
