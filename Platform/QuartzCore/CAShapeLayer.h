#pragma once
// A layer that draws a path: filled, then stroked, in its bounds
// coordinates. strokeStart and strokeEnd cut the stroke to a part of the
// path's length (the fill is always whole), which is how rings and glyphs
// grow. A delegate (a view backed by a shape layer) draws over the shape.

#include <string>

#include "CoreGraphics/CGPath.h"
#include "QuartzCore/CALayer.h"

inline constexpr const char* kCALineCapButt = "butt";
inline constexpr const char* kCALineCapRound = "round";
inline constexpr const char* kCALineCapSquare = "square";
inline constexpr const char* kCALineJoinMiter = "miter";
inline constexpr const char* kCALineJoinRound = "round";
inline constexpr const char* kCALineJoinBevel = "bevel";
inline constexpr const char* kCAFillRuleNonZero = "non-zero";
inline constexpr const char* kCAFillRuleEvenOdd = "even-odd";

class CAShapeLayer : public CALayer {
public:
    CAShapeLayer() = default;
    static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }

    const CGPathRef& path() const { return path_; }
    void setPath(CGPathRef path);
    // Opaque black by default; nil fills nothing.
    const std::optional<CGColor>& fillColor() const { return fillColor_; }
    void setFillColor(std::optional<CGColor> color);
    // nil by default: nothing is stroked.
    const std::optional<CGColor>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<CGColor> color);
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width);
    // Fractions of the path's length, clamped to 0..1.
    CGFloat strokeStart() const { return strokeStart_; }
    void setStrokeStart(CGFloat value);
    CGFloat strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(CGFloat value);
    const std::string& lineCap() const { return lineCap_; }
    void setLineCap(std::string cap);
    const std::string& lineJoin() const { return lineJoin_; }
    void setLineJoin(std::string join);
    const std::string& fillRule() const { return fillRule_; }
    void setFillRule(std::string rule);

    // Adds "strokeStart", "strokeEnd", "lineWidth", "fillColor",
    // "strokeColor" to the layer's key paths.
    CAAnimationValue valueForKeyPath(const std::string& keyPath) const override;
    void setValueForKeyPath(const std::string& keyPath, const CAAnimationValue& value) override;

protected:
    CAShapeLayer(const CAShapeLayer& other) = default;
    std::shared_ptr<CALayer> makeCopy() const override { return std::shared_ptr<CALayer>(new CAShapeLayer(*this)); }
    void drawInContext(CGContextRef context) override;

private:
    void drawShape(CGContextRef context);
    CGPathRef path_;
    std::optional<CGColor> fillColor_ = CGColor(0, 0, 0, 1);
    std::optional<CGColor> strokeColor_;
    CGFloat lineWidth_ = 1;
    CGFloat strokeStart_ = 0;
    CGFloat strokeEnd_ = 1;
    std::string lineCap_ = kCALineCapButt;
    std::string lineJoin_ = kCALineJoinMiter;
    std::string fillRule_ = kCAFillRuleNonZero;
};
