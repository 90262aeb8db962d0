#pragma once
// View controllers: each manages one view (made on first use by loadView,
// then viewDidLoad) and tells its subclass when that view appears and
// disappears, in the platform's order:
//
//   push B on A (navigation):  A willDisappear, B willAppear,
//                              A didDisappear, B didAppear
//   pop B back to A:           B willDisappear, A willAppear,
//                              B didDisappear, A didAppear
//   tab switch A to B:         the same as a push
//   present B over A:          A willDisappear, B willAppear,
//                              B didAppear, A didDisappear
//   dismiss B back to A:       B willDisappear, A willAppear,
//                              A didAppear, B didDisappear
//
// (viewDidLoad of B comes before all of them.) A presentation that keeps
// the presenter on screen (over full screen, custom, popover: alerts) tells
// the presenter nothing. Animated transitions run on the replaceable clock;
// completions run on the main queue once they have ended (also without
// animation, so a caller never sees its completion inside its own call).
// Which calls exist follows the simulated system version
// (respondsToSelector); the calls themselves always work.
//
// Lifetimes: controllers are always held by std::shared_ptr (make them with
// std::make_shared). A parent holds its children, a presenter what it
// presents; the parent and presenting controller are raw back-pointers
// cleared when the other side goes. A controller owns its view; the view
// knows its controller only as its next responder. Main thread only.
//
// Concerns: UIViewController.cpp (view, lifecycle, children, items,
// editing, memory warnings), UIViewController+Presentation.cpp (modal
// presentation), UIViewController+Rotation.cpp (rotation and size
// transitions).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITabBarItem.h"
#include "UIKit/UIView.h"

class UINavigationController;
class UITabBarController;
class UIWindow;

enum UIModalPresentationStyle : int {
    UIModalPresentationFullScreen = 0,
    UIModalPresentationPageSheet = 1,
    UIModalPresentationFormSheet = 2,
    UIModalPresentationCurrentContext = 3,
    UIModalPresentationCustom = 4,
    UIModalPresentationOverFullScreen = 5,
    UIModalPresentationOverCurrentContext = 6,
    UIModalPresentationPopover = 7,
    UIModalPresentationNone = -1,
};

enum UIModalTransitionStyle : int {
    UIModalTransitionStyleCoverVertical = 0,
    UIModalTransitionStyleFlipHorizontal = 1,
    UIModalTransitionStyleCrossDissolve = 2,
    UIModalTransitionStylePartialCurl = 3,
};

// One bit per interface orientation (1 << orientation).
enum UIInterfaceOrientationMask : unsigned {
    UIInterfaceOrientationMaskPortrait = 1u << UIInterfaceOrientationPortrait,
    UIInterfaceOrientationMaskLandscapeLeft = 1u << UIInterfaceOrientationLandscapeLeft,
    UIInterfaceOrientationMaskLandscapeRight = 1u << UIInterfaceOrientationLandscapeRight,
    UIInterfaceOrientationMaskPortraitUpsideDown = 1u << UIInterfaceOrientationPortraitUpsideDown,
    UIInterfaceOrientationMaskLandscape = UIInterfaceOrientationMaskLandscapeLeft | UIInterfaceOrientationMaskLandscapeRight,
    UIInterfaceOrientationMaskAll = UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape |
                                    UIInterfaceOrientationMaskPortraitUpsideDown,
    UIInterfaceOrientationMaskAllButUpsideDown = UIInterfaceOrientationMaskPortrait | UIInterfaceOrientationMaskLandscape,
};

enum UIRectEdge : unsigned {
    UIRectEdgeNone = 0,
    UIRectEdgeTop = 1 << 0,
    UIRectEdgeLeft = 1 << 1,
    UIRectEdgeBottom = 1 << 2,
    UIRectEdgeRight = 1 << 3,
    UIRectEdgeAll = 15,
};

// What a transition (a presentation, a size change) offers those who take
// part in it: its length, and animations that run along with it and
// completions that run once it has ended. Handed to the callbacks by
// reference; keep it no longer than the callback.
class UIViewControllerTransitionCoordinator {
public:
    using Block = std::function<void(UIViewControllerTransitionCoordinator& context)>;
    UIViewControllerTransitionCoordinator(double duration, bool animated) : duration_(duration), animated_(animated) {}
    double transitionDuration() const { return animated_ ? duration_ : 0; }
    bool isAnimated() const { return animated_; }
    bool isCancelled() const { return false; }
    bool isInteractive() const { return false; }
    // Adds an animation (run inside the transition's animation block) and
    // a completion; answers YES, as the transition always runs.
    bool animateAlongsideTransition(Block animation, Block completion);

    // For the transitions themselves.
    void runAnimations();
    void runCompletions();

private:
    double duration_;
    bool animated_;
    std::vector<Block> animations_;
    std::vector<Block> completions_;
};

class UIViewController : public UIResponder {
public:
    UIViewController();
    ~UIViewController() override;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    std::shared_ptr<UIViewController> sharedController() {
        return std::static_pointer_cast<UIViewController>(shared_from_this());
    }

    // Whether the platform of the simulated system version has the call
    // (an Objective-C selector, as callers test it): the completion forms
    // of presentation and presentingViewController from iOS 5,
    // shouldAutorotate and supportedInterfaceOrientations from iOS 6,
    // viewWillTransitionToSize:withTransitionCoordinator: from iOS 8; and
    // shouldAutorotateToInterfaceOrientation:, viewDidUnload and
    // viewWillUnload only below iOS 6 (unload) or iOS 8 (the old question).
    static bool respondsToSelector(const std::string& selector);

    // ---- the view (UIViewController.cpp)
    // The view, made by loadView (then viewDidLoad) on first use.
    std::shared_ptr<UIView> view();
    UIView* viewIfLoaded() const { return view_.get(); }
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the view (nullptr unloads it).
    void setView(std::shared_ptr<UIView> view);
    // Makes the view; by default a plain view of the main screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad() {}
    // Before iOS 6, a memory warning unloads the view of a controller
    // that is not on screen: viewWillUnload, the view goes, viewDidUnload.
    virtual void viewWillUnload() {}
    virtual void viewDidUnload() {}
    // Every live controller is told of a memory warning.
    virtual void didReceiveMemoryWarning();

    // ---- appearance
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Whether the view is on screen or on its way (will appear to will
    // disappear).
    bool isAppearing() const { return appearance_ == Appearance::Appearing; }
    bool isVisible() const { return appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing; }
    // Drives the callbacks above (containers call them for their
    // children); a call that changes nothing is ignored.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // Whether appearance goes on to the children by itself (YES).
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }

    // ---- title, items, editing
    const std::string& title() const { return title_; }
    // Also the navigation item's and the tab bar item's title.
    virtual void setTitle(const std::string& title);
    UINavigationItem& navigationItem();
    // The item a tab bar shows for the controller, made on first use with
    // the title.
    UITabBarItem& tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    // An "Edit" / "Done" item that toggles editing, animated; made once.
    std::shared_ptr<UIBarButtonItem> editButtonItem();
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    // Sets the state and retitles (and restyles) the edit button item.
    virtual void setEditing(bool editing, bool animated);

    // ---- the controller tree
    UIViewController* parentViewController() const { return parent_; }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    // Adds a child (willMoveToParentViewController is sent; the caller
    // adds its view and sends didMoveToParentViewController).
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    // Leaves the parent (didMoveToParentViewController(nullptr) is sent;
    // the caller sends willMove first and removes the view).
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(UIViewController* parent) {}
    virtual void didMoveToParentViewController(UIViewController* parent) {}
    // The nearest navigation or tab bar controller among the ancestors
    // (and, for a presented controller, its presenter's).
    UINavigationController* navigationController() const;
    UITabBarController* tabBarController() const;

    // ---- modal presentation (UIViewController+Presentation.cpp)
    UIModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(UIModalPresentationStyle style) { presentationStyle_ = style; }
    UIModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(UIModalTransitionStyle style) { transitionStyle_ = style; }
    // Presents over the whole window from the outermost ancestor, which
    // becomes the presenting controller. A controller that is not in a
    // window, or that presents something already, presents nothing (the
    // completion does not run), as on the platform; a transition still
    // running is finished at once first.
    void presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                               std::function<void()> completion = nullptr);
    // Dismisses what the controller (or its outermost ancestor) presents,
    // with everything that presents in turn, or, when it presents nothing,
    // the controller itself. Only the top one is seen to go.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);
    // The calls of iOS 4 (no completion).
    void presentModalViewController(std::shared_ptr<UIViewController> controller, bool animated) {
        presentViewController(std::move(controller), animated);
    }
    void dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }
    UIViewController* modalViewController() const { return presentedViewController(); }
    // The chain's neighbours, looked up from the outermost ancestor.
    UIViewController* presentedViewController() const;
    UIViewController* presentingViewController() const;
    // The running transition of the controller (or its ancestors), or
    // nullptr when none.
    UIViewControllerTransitionCoordinator* transitionCoordinator() const;
    // Ends a running presentation or dismissal at once (its completion
    // then runs on the main queue).
    static void finishRunningPresentation();

    // ---- rotation (UIViewController+Rotation.cpp)
    // iOS 6 to 7: whether to follow the device, and where.
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAllButUpsideDown; }
    // iOS 4 to 5: the question per orientation (portrait only by default).
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
        return orientation == UIInterfaceOrientationPortrait;
    }
    UIInterfaceOrientation interfaceOrientation() const { return UIApplication::sharedApplication().statusBarOrientation(); }
    // Below iOS 8, around a rotation; each passes to the children and the
    // presented controller by default (call the base to keep that).
    virtual void willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration);
    virtual void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration);
    virtual void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation);
    // From iOS 8: the view will take the size; passes on the same way.
    virtual void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator);
    // Whether the interface may turn to the orientation, asked of the
    // controller as the system version asks it.
    bool allowsInterfaceOrientation(UIInterfaceOrientation orientation) const;

    // ---- safe area
    // Extra insets the controller adds to its view's safe area.
    UIEdgeInsets additionalSafeAreaInsets() const { return additionalSafeAreaInsets_; }
    void setAdditionalSafeAreaInsets(UIEdgeInsets insets);
    // Which edges the view reaches under translucent bars (iOS 7 on).
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedLayoutIncludesOpaqueBars_; }
    void setExtendedLayoutIncludesOpaqueBars(bool value) { extendedLayoutIncludesOpaqueBars_ = value; }
    // Containers tell a child's view how far their bars cover it. From
    // iOS 7 a scroll view that is the controller's view (or its first
    // subview, as a web view's is) takes them as its
    // content insets too (keeping its offset at the top), unless the
    // controller or the scroll view says not to.
    void setBarInsets(UIEdgeInsets insets);
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsScrollViewInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool value) { adjustsScrollViewInsets_ = value; }
    UIEdgeInsets barInsets() const { return barInsets_; }

    // The traits of the controller's view (the screen's while it has none).
    UITraitCollection traitCollection() const;

    // The status bar's style (from iOS 7, with controller-based appearance):
    // the key window's root controller decides, or what it presents on top
    // when that covers the screen (full-screen, page and form sheets, current
    // context) or captures the status bar's appearance; a container may hand
    // the decision on to a child. The bar shows the decider's preference.
    virtual UIStatusBarStyle preferredStatusBarStyle() const { return UIStatusBarStyleDefault; }
    virtual UIViewController* childViewControllerForStatusBarStyle() const { return nullptr; }
    bool modalPresentationCapturesStatusBarAppearance() const { return capturesStatusBarAppearance_; }
    void setModalPresentationCapturesStatusBarAppearance(bool captures) { capturesStatusBarAppearance_ = captures; }
    // A preference changed: the bar is drawn again with it.
    void setNeedsStatusBarAppearanceUpdate();
    // The controller whose preference the status bar shows now (nullptr
    // when no window's root controller is there to ask).
    static UIViewController* statusBarStyleController();
    virtual bool prefersStatusBarHidden() const { return false; }

    // A child's bars, items or stack changed: the container shows them
    // again (and tells its own parent).
    virtual void childLayoutChanged() {}

    // The view's next responder: the parent's view's, else the window.
    UIResponder* nextResponder() const override;

    // The controllers alive now (for memory warnings and rotation).
    static std::vector<UIViewController*> liveControllers();

protected:
    // Which children get appearance callbacks when this controller
    // appears or disappears: those whose views are inside this view.
    virtual std::vector<UIViewController*> childrenForAppearance() const;
private:
    friend class SWPresentation;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void applySafeAreaToView();
    UIViewController* outermostAncestor() const;

    std::shared_ptr<UIView> view_;
    std::string title_;
    std::shared_ptr<UINavigationItem> navigationItem_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    std::vector<std::shared_ptr<UIBarButtonItem>> toolbarItems_;
    std::shared_ptr<UIBarButtonItem> editButtonItem_;
    bool editing_ = false;
    bool hidesBottomBarWhenPushed_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;
    UIViewController* parent_ = nullptr;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::shared_ptr<UIViewController> presented_;
    UIViewController* presenting_ = nullptr;
    UIModalPresentationStyle presentationStyle_ = UIModalPresentationFullScreen;
    bool capturesStatusBarAppearance_ = false;
    UIModalTransitionStyle transitionStyle_ = UIModalTransitionStyleCoverVertical;
    UIEdgeInsets additionalSafeAreaInsets_{};
    UIEdgeInsets barInsets_{};
    unsigned edgesForExtendedLayout_ = UIRectEdgeAll;
    bool extendedLayoutIncludesOpaqueBars_ = false;
    bool adjustsScrollViewInsets_ = true;
};
