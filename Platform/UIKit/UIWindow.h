#pragma once
// Windows: the roots of view trees that the screen shows, stacked by level.
// A window registers with the application while it lives; the application
// lists windows without owning them (whoever made a window keeps it). A
// window is hidden until shown (makeKeyAndVisible). It renders its tree
// through cairo at the screen's scale (headless: to an image or a PNG file)
// and delivers touches to its views and gesture recognizers
// (UIWindow+Events.cpp).

#include <map>
#include <memory>
#include <string>

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIView.h"

class UIViewController;
class UIGestureRecognizer;

using UIWindowLevel = double;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

class UIWindow : public UIView {
public:
    // A window of the frame (the main screen's bounds when empty).
    explicit UIWindow(CGRect frame = CGRectZero);
    ~UIWindow() override;

    UIWindowLevel windowLevel() const { return windowLevel_; }
    void setWindowLevel(UIWindowLevel level);

    // Shows the window and makes it the key window (the one typing and
    // alerts go to).
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

    // The controller whose view fills the window. The slot is here; the
    // view controller layer installs the view (setRootViewControllerHandler).
    const std::shared_ptr<UIViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<UIViewController> controller);
    using RootViewControllerHandler = void (*)(UIWindow& window, UIViewController* previous);
    static void setRootViewControllerHandler(RootViewControllerHandler handler);
    // Told when the window is shown or hidden (its controllers appear and
    // disappear); installed by the view controller layer.
    using VisibilityHandler = void (*)(UIWindow& window);
    static void setVisibilityHandler(VisibilityHandler handler);
    void setHidden(bool hidden) override;

    // The window drawn now (layout done first) into an image of its bounds
    // at the screen's scale; nullptr for an empty window.
    std::shared_ptr<UIImage> snapshotImage();
    // The same written as a PNG file; false when it could not be written.
    bool writePNG(const std::string& path);

    // ---- events (UIWindow+Events.cpp). One finger's touch, in window
    // coordinates: down, moves, then up (or cancelled). What the display
    // host and the test-driving interface call.
    void injectTouch(int finger, UITouchPhase phase, CGPoint point);
    // Cancels every touch in progress (the window goes away, say).
    void cancelAllTouches();

    UIResponder* nextResponder() const override { return nullptr; }

private:
    // A finger on the window: its touch, the view it began on and the
    // recognizers that watch it.
    struct ActiveTouch {
        UITouch touch;
        std::shared_ptr<UIView> view;
        std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers;
        bool viewCancelled = false;
    };
    void deliver(ActiveTouch& active, UITouchPhase phase);

    UIWindowLevel windowLevel_ = UIWindowLevelNormal;
    std::shared_ptr<UIViewController> rootViewController_;
    std::map<int, std::unique_ptr<ActiveTouch>> touches_;
    CFTimeInterval lastTapTime_ = -1;
    CGPoint lastTapPoint_;
    unsigned long lastTapCount_ = 0;
};
