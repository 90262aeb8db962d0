#pragma once
// Core Animation's layers: the tree that is drawn. Every view has a layer
// whose delegate it is (the view draws the layer's content); standalone
// layers (a shape layer added to a view's layer) draw themselves.
//
// Lifetimes: sublayers are held strongly, the superlayer is a raw pointer
// that the superlayer clears; the delegate is not owned (a view clears it
// when it goes). A layer's model values change at once; animations added to
// it change only what is drawn and what presentationLayer() answers, as the
// clock moves (see CAAnimation.h). Main thread only.
//
// Implicit animations of standalone layers (a property change animating by
// itself outside view animations) are not built: nothing of the system
// relies on them, and its changes that must not animate are already made
// with actions disabled.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGeometry.h"
#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CATransform3D.h"

class CALayer;

// What a layer's delegate does for it: the view draws the content.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Draws the layer's content into the context, in the layer's bounds
    // coordinates (a view makes it UIKit's current context while it draws).
    virtual void drawLayerInContext(CALayer& layer, CGContextRef context) = 0;
    // Lays out the layer's sublayers (a view lays out its subviews).
    virtual void layoutSublayersOfLayer(CALayer& layer) {}
};

class CALayer : public std::enable_shared_from_this<CALayer> {
public:
    CALayer();
    virtual ~CALayer();
    static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }

    // ---- the tree
    CALayer* superlayer() const { return superlayer_; }
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index);
    void insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer* sibling);
    void insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const CALayer* sibling);
    void removeFromSuperlayer();
    // Swaps the places of two sublayers (nothing when either is not one).
    void exchangeSublayers(const CALayer* a, const CALayer* b);

    CALayerDelegate* delegate() const { return delegate_; }
    void setDelegate(CALayerDelegate* delegate) { delegate_ = delegate; }

    // ---- geometry: the bounds in the layer's own coordinates, and where the
    // anchor point (a fraction of the bounds' size) sits in the superlayer.
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position);
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(CGPoint anchorPoint);
    CATransform3D transform() const { return transform_; }
    void setTransform(const CATransform3D& transform);
    CGAffineTransform affineTransform() const { return CATransform3DGetAffineTransform(transform_); }
    void setAffineTransform(const CGAffineTransform& t) { setTransform(CATransform3DMakeAffineTransform(t)); }
    // The frame in the superlayer: the transformed bounds' enclosing box.
    CGRect frame() const;
    void setFrame(CGRect frame);

    // ---- appearance
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);
    const std::optional<CGColor>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<CGColor> color);
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius);
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width);
    const std::optional<CGColor>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<CGColor> color);
    // The shadow follows what the layer draws (its alpha), offset and
    // softened by the radius. Positive heights move it down.
    const std::optional<CGColor>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<CGColor> color);
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity);
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset);
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius);
    // What lies behind the layer, blurred by this deviation in points (0:
    // none), is drawn under its background, within its corner radius: the
    // frosted glass of blur views, alerts and sheets (a private filter on
    // the device). Animatable: a blur thinning out shows more and more
    // sharply what lies behind.
    CGFloat backdropBlurRadius() const { return backdropBlurRadius_; }
    void setBackdropBlurRadius(CGFloat radius);
    // How strongly the blurred backdrop's colours are saturated (1: as they
    // are; the bars from iOS 7 take 1.8, so soft colour shows through).
    CGFloat backdropSaturation() const { return backdropSaturation_; }
    void setBackdropSaturation(CGFloat factor);
    // Kept for the callers that set them; every layer is drawn the same way.
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool rasterize) { shouldRasterize_ = rasterize; }
    CGFloat rasterizationScale() const { return rasterizationScale_; }
    void setRasterizationScale(CGFloat scale) { rasterizationScale_ = scale; }
    bool drawsAsynchronously() const { return drawsAsynchronously_; }
    void setDrawsAsynchronously(bool value) { drawsAsynchronously_ = value; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // ---- display and layout
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this layer (through its delegate) when asked for, then its
    // sublayers, top down.
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // Draws the layer and its sublayers, as they are shown now (animations
    // included), in the layer's own coordinate space (its bounds' origin at
    // the context's origin), into the context. A hidden or transparent layer
    // draws nothing, unless its own visibility is to be ignored (a hidden
    // window's snapshot).
    void renderInContext(CGContextRef context, bool ignoreOwnVisibility = false) const;
    // The same, placed by its position and transform into a context in its
    // superlayer's coordinates (a window onto the screen).
    void renderPlacedInContext(CGContextRef context) const;

    // ---- key-value access for animations. The key paths: "position",
    // "position.x", "position.y", "bounds", "bounds.size", "bounds.origin",
    // "transform", "transform.rotation.z" (also "transform.rotation"),
    // "transform.scale", "opacity", "backgroundColor", "cornerRadius",
    // "borderWidth", "borderColor", "shadowOpacity", "shadowRadius",
    // "shadowOffset", "backdropBlurRadius"; subclasses add theirs.
    virtual CAAnimationValue valueForKeyPath(const std::string& keyPath) const;
    virtual void setValueForKeyPath(const std::string& keyPath, const CAAnimationValue& value);

    // ---- animations
    // Adds a copy under the key (an empty key makes one up); an animation
    // already under that key is removed first (as not finished). Added
    // inside a transaction, it joins the transaction's completion.
    void addAnimation(const CAPropertyAnimation& animation, const std::string& key);
    std::shared_ptr<const CAPropertyAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    bool hasAnimations() const { return !animations_.empty(); }

    // The layer as shown now: a copy with every running animation applied
    // (no sublayers). nullptr until the layer has been committed: the first
    // pass of the main run loop after it was made, or its first drawing.
    std::shared_ptr<CALayer> presentationLayer() const;

    // ---- internals of the animation layer
    // Removes the animations that have run their course, and tells them.
    // Answers whether any ended.
    static bool finishAnimations(CFTimeInterval now);
    // Whether any layer has an animation running (so the screen changes).
    static bool anyAnimationRunning();
    // Clock seconds until the first running animation has run its course
    // (0 when one has and waits for the next pass); negative when none
    // will. A waiting main run loop wakes then, so that completions come
    // on time whether or not anything is drawn.
    static double secondsUntilAnimationEnds();
    // Marks every layer made so far as committed (see presentationLayer).
    static void commitNewLayers();
    // Both, as a main run-loop pass runs them; answers whether an
    // animation ended. The first layer installs this as the run loop's
    // interface step unless one is installed (UIKit's runs it in its own).
    static bool runLoopPass();
    // Grows by one with every change that alters what is drawn.
    static unsigned long displayGeneration();

protected:
    // A copy of the layer's own values (for presentation): subclasses that
    // add values copy them through their copy constructor and override
    // makeCopy to call it. The copy has no tree, delegate or animations.
    CALayer(const CALayer& other);
    virtual std::shared_ptr<CALayer> makeCopy() const { return std::shared_ptr<CALayer>(new CALayer(*this)); }

    // Draws what the layer itself holds, in its bounds coordinates; the
    // base asks its delegate. Shape layers draw their path.
    virtual void drawInContext(CGContextRef context);

    // Records a change that alters what is drawn.
    static void changed();

private:
    friend struct SWLayerRenderer;
    CALayer& operator=(const CALayer&) = delete;
    void detachChild(CALayer* child);
    static void installRunLoopStep();
    CALayer* presentation(std::shared_ptr<CALayer>& holder, CFTimeInterval now) const;

    CALayer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    CALayerDelegate* delegate_ = nullptr;

    CGRect bounds_{};
    CGPoint position_{};
    CGPoint anchorPoint_{0.5, 0.5};
    CATransform3D transform_{};
    float opacity_ = 1;
    bool hidden_ = false;
    bool masksToBounds_ = false;
    std::optional<CGColor> backgroundColor_;
    CGFloat cornerRadius_ = 0;
    CGFloat borderWidth_ = 0;
    std::optional<CGColor> borderColor_ = CGColor(0, 0, 0, 1);
    std::optional<CGColor> shadowColor_ = CGColor(0, 0, 0, 1);
    float shadowOpacity_ = 0;
    CGSize shadowOffset_{0, -3};
    CGFloat shadowRadius_ = 3;
    CGFloat backdropBlurRadius_ = 0;
    CGFloat backdropSaturation_ = 1;
    bool shouldRasterize_ = false;
    CGFloat rasterizationScale_ = 1;
    bool drawsAsynchronously_ = false;
    std::string name_;

    mutable bool needsDisplay_ = true;
    bool needsLayout_ = true;
    mutable bool committed_ = false;

    std::vector<std::pair<std::string, std::shared_ptr<CAPropertyAnimation>>> animations_;
    unsigned long animationSerial_ = 0;
};
