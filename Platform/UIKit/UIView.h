#pragma once
// Views: rectangles in a tree that draw, lay out their subviews and take
// touches. A view's geometry and look live in its layer (CALayer.h), which
// it owns and whose delegate it is; the layer tree is what a window draws.
//
// Lifetimes: views are always held by std::shared_ptr (make them with
// std::make_shared). Subviews are held strongly; the superview is a raw
// pointer that the superview clears. Hold a shared_ptr to a view while user
// code runs from its event.
//
// The concerns are in separate sources: UIView.cpp (tree, geometry,
// flags), UIView+Layout.cpp (layout and autoresizing), UIView+Drawing.cpp
// (drawing and appearance), UIView+HitTesting.cpp (conversions and hit
// testing), UIView+Animation.cpp (block animations). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGGeometry.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UITraitCollection.h"

class UIWindow;
class UIGestureRecognizer;

// Which of a view's edges and sizes follow its superview's size.
enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

// How content drawn for one size sits in another (image views use it).
enum UIViewTintAdjustmentMode : int {
    UIViewTintAdjustmentModeAutomatic = 0,
    UIViewTintAdjustmentModeNormal = 1,
    UIViewTintAdjustmentModeDimmed = 2,
};

enum UIViewContentMode : int {
    UIViewContentModeScaleToFill,
    UIViewContentModeScaleAspectFit,
    UIViewContentModeScaleAspectFill,
    UIViewContentModeRedraw,
    UIViewContentModeCenter,
    UIViewContentModeTop,
    UIViewContentModeBottom,
    UIViewContentModeLeft,
    UIViewContentModeRight,
    UIViewContentModeTopLeft,
    UIViewContentModeTopRight,
    UIViewContentModeBottomLeft,
    UIViewContentModeBottomRight,
};

enum UIViewAnimationOptions : unsigned {
    UIViewAnimationOptionLayoutSubviews = 1 << 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    UIViewAnimationOptionOverrideInheritedDuration = 1 << 5,
    UIViewAnimationOptionOverrideInheritedCurve = 1 << 6,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
    // The kind of a whole-view transition (transitionWithView).
    UIViewAnimationOptionTransitionNone = 0 << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
};

enum UIViewAnimationCurve : int {
    UIViewAnimationCurveEaseInOut,
    UIViewAnimationCurveEaseIn,
    UIViewAnimationCurveEaseOut,
    UIViewAnimationCurveLinear,
};

class UIView : public UIResponder, public CALayerDelegate {
public:
    // A view with the frame. layer: the backing layer when the view needs
    // a kind of its own (a shape layer), else a plain one is made.
    explicit UIView(CGRect frame = CGRectZero, std::shared_ptr<CALayer> layer = nullptr);
    ~UIView() override;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    std::shared_ptr<UIView> sharedView() { return std::static_pointer_cast<UIView>(shared_from_this()); }
    std::weak_ptr<UIView> weakView() { return std::static_pointer_cast<UIView>(shared_from_this()); }

    CALayer* layer() const { return layer_.get(); }
    const std::shared_ptr<CALayer>& sharedLayer() const { return layer_; }

    // ---- the tree (UIView.cpp)
    UIView* superview() const { return superview_; }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window the view is in, or nullptr.
    UIWindow* window() const;
    // Adds at the top; a view already elsewhere moves. Adding a view to
    // itself or to one of its own subviews does nothing.
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<UIView>& view, const UIView* sibling);
    void insertSubviewAbove(const std::shared_ptr<UIView>& view, const UIView* sibling);
    void bringSubviewToFront(const UIView* view);
    void sendSubviewToBack(const UIView* view);
    void exchangeSubviewAtIndex(size_t index1, size_t index2);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;
    // The view itself or the first of its descendants (depth first) with
    // the tag; nullptr when none.
    UIView* viewWithTag(long tag);

    // Hooks around moves, for subclasses.
    virtual void willMoveToSuperview(UIView* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(UIWindow* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(UIView* subview) {}
    virtual void willRemoveSubview(UIView* subview) {}

    // ---- geometry (UIView.cpp). The frame is in the superview's
    // coordinates; the bounds in the view's own; the centre is the frame's
    // middle, unaffected by the transform.
    CGRect frame() const { return layer_->frame(); }
    virtual void setFrame(CGRect frame);
    CGRect bounds() const { return layer_->bounds(); }
    virtual void setBounds(CGRect bounds);
    CGPoint center() const { return layer_->position(); }
    virtual void setCenter(CGPoint center);
    CGAffineTransform transform() const { return layer_->affineTransform(); }
    virtual void setTransform(const CGAffineTransform& transform);

    // ---- flags and look (UIView.cpp)
    CGFloat alpha() const { return layer_->opacity(); }
    virtual void setAlpha(CGFloat alpha);
    bool isHidden() const { return layer_->isHidden(); }
    virtual void setHidden(bool hidden);
    // Virtual for views that paint their colour themselves (the older
    // grouped table rows fill a rounded shape with it).
    virtual std::optional<UIColor> backgroundColor() const { return layer_->backgroundColor(); }
    virtual void setBackgroundColor(std::optional<UIColor> color);
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    virtual void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode);
    // The tint: the view's own, else its superview's, else the system blue;
    // a grey of it (desaturated, pulled towards the middle) while the
    // view's tint adjustment is dimmed.
    UIColor tintColor() const;
    // From iOS 7 (respondsToTintAdjustmentMode): the first mode other than
    // automatic from the view up its superviews, else normal. The system
    // dims what lies behind an alert or a sheet while it is up.
    UIViewTintAdjustmentMode tintAdjustmentMode() const;
    UIViewTintAdjustmentMode ownTintAdjustmentMode() const { return tintAdjustmentMode_; }
    void setTintAdjustmentMode(UIViewTintAdjustmentMode mode);
    static bool respondsToTintAdjustmentMode();
    static UIColor dimmedTintColor(const UIColor& tint);
    virtual void setTintColor(std::optional<UIColor> color);
    // The tint set on this view itself (the older systems' controls took no
    // tint from their superviews).
    const std::optional<UIColor>& ownTintColor() const { return tintColor_; }
    // Told when the tint in force changes (its own or an ancestor's).
    virtual void tintColorDidChange() {}
    // The text that names the view to assistive technology and to the
    // test-driving interface; controls with text answer their text.
    virtual std::string accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    // The text the view shows on screen, for scripts that look for what a
    // user sees: its label, unless the view draws that text out of sight.
    virtual std::string displayedText() const { return accessibilityLabel(); }

    // ---- layout (UIView+Layout.cpp)
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }
    void setNeedsLayout();
    // Lays out the view if it needs it, then its subviews, top down.
    void layoutIfNeeded();
    // Places the subviews; nothing by default (autoresizing already ran).
    virtual void layoutSubviews() {}
    // The size the view would like within the size; its current size by
    // default.
    virtual CGSize sizeThatFits(CGSize size) const;
    // Takes the size that fits its current size, keeping its origin.
    virtual void sizeToFit();

    // ---- safe area (UIView+Layout.cpp): how far the status bar and the
    // bars of the view controllers cover the view, edge by edge. A view
    // takes what its superview's safe area leaves of it, or at least the
    // insets its controller sets. The call exists from iOS 11.
    UIEdgeInsets safeAreaInsets() const;
    static bool respondsToSafeAreaInsets();
    // Set by the view controller layer only.
    void setControllerSafeAreaInsets(UIEdgeInsets insets);

    // ---- interface style (UIView.cpp), from iOS 13: a view looks light or
    // dark as its own override says, else as its superview does, else as
    // the system's setting; below iOS 13 the style is unspecified.
    UITraitCollection traitCollection() const;
    UIUserInterfaceStyle overrideUserInterfaceStyle() const { return overrideUserInterfaceStyle_; }
    void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) { overrideUserInterfaceStyle_ = style; }
    static bool respondsToSetOverrideUserInterfaceStyle();

    // ---- drawing (UIView+Drawing.cpp)
    // Draws the view's own content into the current context, in bounds
    // coordinates; the background is already there. Nothing by default.
    virtual void drawRect(CGRect rect) {}
    void setNeedsDisplay();
    void setNeedsDisplayInRect(CGRect rect) { setNeedsDisplay(); }
    // A new view of the view's size (at the origin) showing what the view
    // shows now, its subviews included, as a still picture that later
    // changes of the view do not reach. With afterUpdates the view lays out
    // first. Nothing for a view of no size. The call exists from iOS 7.
    std::shared_ptr<UIView> snapshotViewAfterScreenUpdates(bool afterUpdates);
    static bool respondsToSnapshotViewAfterScreenUpdates();

    // ---- conversions and hit testing (UIView+HitTesting.cpp). A null
    // view means the window (or, outside one, the tree's root).
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(CGRect rect, const UIView* view) const;
    CGRect convertRectFromView(CGRect rect, const UIView* view) const;
    // The deepest visible, interactive descendant (or the view itself)
    // under the point, in the view's coordinates; nullptr when the point is
    // outside or the view takes no touches.
    virtual UIView* hitTest(CGPoint point, UIEvent* event);
    virtual bool pointInside(CGPoint point, UIEvent* event) const;

    // ---- gesture recognizers (UIGestureRecognizer.h): held strongly.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // ---- block animations (UIView+Animation.cpp). Changes of frame,
    // bounds, centre, transform, alpha and background colour made inside the
    // block animate from what is shown to the new values, on the clock; the
    // completion runs on the main queue once every one has ended (finished
    // is NO when one was cut short), also when nothing changed.
    static void animateWithDuration(double duration, double delay, unsigned options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr);
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = nullptr);
    // A whole-view transition: the block changes the view (a table reloads
    // its rows, say) and the view passes from how it looked to how it looks
    // now. Only the cross-dissolve is drawn: a picture of the old view lies
    // over the new one and fades out over the duration, then goes. Any
    // other kind, a zero duration or animations switched off change the view
    // at once. The completion runs on the main queue when the transition has
    // ended, as for a block animation.
    static void transitionWithView(const std::shared_ptr<UIView>& view, double duration, unsigned options,
                                   const std::function<void()>& animations,
                                   std::function<void(bool finished)> completion = nullptr);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    static void performWithoutAnimation(const std::function<void()>& actions);
    // Whether the caller runs inside an animation block (and how long it is).
    static bool isInAnimationBlock();
    static double inheritedAnimationDuration();

    // ---- responder chain
    UIResponder* nextResponder() const override;
    // The controller whose view this is: the next responder before the
    // superview. Set by the view controller only; not owned.
    void setViewControllerResponder(UIResponder* controller) { viewController_ = controller; }
    UIResponder* viewControllerResponder() const { return viewController_; }

    // CALayerDelegate
    void drawLayerInContext(CALayer& layer, CGContextRef context) override;
    void layoutSublayersOfLayer(CALayer& layer) override;

protected:
    bool canBecomeFirstResponderNow() const override { return window() != nullptr; }
    // Records a change of an animatable layer property inside an animation
    // block: key path and the value shown before the change.
    void animateChange(const char* keyPath, const CAAnimationValue& before);

private:
    friend class UIWindow;
    friend class UIAppearanceRegistry;
    void detachSubview(UIView* view);
    void insertSubviewAt(std::shared_ptr<UIView> view, size_t index);
    // Tells the view and its subviews that their window changes.
    void moveToWindow(UIWindow* oldWindow, UIWindow* newWindow);
    void resizeSubviewsWithOldSize(CGSize oldSize);
    void autoresizeWithOldSuperviewSize(CGSize oldSize, CGSize newSize);
    // The tint (or, adjustment: its dimming) in force changed here: the
    // view and the subviews that take it from here are told.
    void propagateTintChange(bool adjustment = false);
    CGAffineTransform transformToSuperview() const;
    CGAffineTransform transformToScreen() const;
    void boundsSizeChanged(CGSize oldSize);

    std::shared_ptr<CALayer> layer_;
    UIView* superview_ = nullptr;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
    UIResponder* viewController_ = nullptr;
    long tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool opaque_ = true;
    bool autoresizesSubviews_ = true;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
    UIEdgeInsets controllerSafeAreaInsets_{};
    std::optional<UIColor> tintColor_;
    UIViewTintAdjustmentMode tintAdjustmentMode_ = UIViewTintAdjustmentModeAutomatic;
    UIUserInterfaceStyle overrideUserInterfaceStyle_ = UIUserInterfaceStyleUnspecified;
    std::string accessibilityLabel_;
    // The appearance setters called on this view by its owner (keys of
    // UIAppearanceRegistry), which no proxy overrides.
    std::vector<std::string> appearanceKeysSet_;
};
