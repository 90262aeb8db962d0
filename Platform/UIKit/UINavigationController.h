#pragma once
// Navigation controllers: a stack of controllers of which the top one
// shows, under a navigation bar (and over an optional toolbar holding the
// top controller's toolbar items). Pushing slides the new controller in
// from the right, popping slides it out, each over 0.35 s on the clock;
// the lifecycle callbacks come as UIViewController.h describes. A push or
// pop while another still runs finishes the running one first.
//
// From iOS 7 the content reaches under a translucent bar (as its
// controller's edges allow) and the controller's safe area covers the
// bar; below iOS 7 and under an opaque bar the content starts below it.
//
// The delegate is not owned: its owner clears it before going away.

#include <memory>
#include <vector>

#include "UIKit/UIActionToken.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIToolbar.h"
#include "UIKit/UIViewController.h"

class UINavigationController;
class UIPanGestureRecognizer;
class UIScreenEdgePanGestureRecognizer;
class SWNavigationMotion;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void willShowViewController(UINavigationController& navigationController, UIViewController& viewController,
                                        bool animated) {}
    virtual void didShowViewController(UINavigationController& navigationController, UIViewController& viewController,
                                       bool animated) {}
};

class UINavigationController : public UIViewController {
public:
    UINavigationController();
    // The stack's tab bar item is then the root's.
    explicit UINavigationController(std::shared_ptr<UIViewController> rootViewController);
    ~UINavigationController() override;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated = false);
    UIViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The top controller, or what it presents.
    UIViewController* visibleViewController() const;

    // A controller already in a stack (or a container) is not pushed.
    void pushViewController(std::shared_ptr<UIViewController> controller, bool animated);
    // nullptr (nothing popped) when only the root is left.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    // Pops down to the controller; nothing when it is not in the stack.
    std::vector<std::shared_ptr<UIViewController>> popToViewController(UIViewController* controller, bool animated);

    UINavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    UIToolbar* toolbar();
    // Hidden until shown.
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);

    UINavigationControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(UINavigationControllerDelegate* delegate) { delegate_ = delegate; }

    // Finishes a push or pop that is still sliding.
    void finishTransition();

    // From iOS 7 a drag from the left edge pops the top controller as the
    // finger goes: the top view follows it, the one below comes in from a
    // third of the way with its dimming lifting, and the bar's items
    // cross-fade. Let go past half the width, or flicked rightwards, the pop
    // completes; otherwise it is cancelled and everything is as it was
    // (the controllers are told they appear and disappear back again). The
    // delegate hears will-show when the drag begins, did-show only when the
    // pop completes.
    UIScreenEdgePanGestureRecognizer* interactivePopGestureRecognizer();

    void loadView() override;
    // Places the bar before the stack's controllers hear that they appear,
    // so that they can measure it then, as on the platform.
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;
    // Below iOS 6 the top controller answers for the stack.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override;
    void childLayoutChanged() override;

protected:
    std::vector<UIViewController*> childrenForAppearance() const override;

private:
    enum class Direction { Push, Pop, None };
    void ensureView();
    void layoutContainer();
    void syncBar();
    // Shows `to` in place of `from` (either may be null); `after` runs when
    // the change has ended.
    void transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                    Direction direction, bool animated, std::function<void()> after, bool interactive = false);
    // The views (and bar items) of a sliding push or pop, part-way.
    void placeMotion(double progress);
    void endMotion();
    void edgePanChanged(UIPanGestureRecognizer& pan);
    bool beginInteractivePop();
    void finishInteractivePop(bool complete, CGFloat velocity);
    CGRect contentFrame(const UIViewController& controller) const;

    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::shared_ptr<UINavigationBar> bar_;
    std::shared_ptr<UIToolbar> toolbar_;
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
    UINavigationControllerDelegate* delegate_ = nullptr;
    std::function<void()> finishRunning_;
    // An interactive pop: what undoes it, and whether the finger still
    // drives it.
    std::function<void()> cancelRunning_;
    bool interactive_ = false;
    std::shared_ptr<SWNavigationMotion> motion_;
    std::shared_ptr<UIScreenEdgePanGestureRecognizer> edgePan_;
    UIActionToken edgePanToken_;
};
