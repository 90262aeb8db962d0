#include "UIKit/SWLook.h"

#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIView.h"

bool SWDrawsOlderLook() { return NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0; }

SWLook SWLookOfView(const UIView& view) {
    if (SWDrawsOlderLook()) return SWLook::Older;
    return view.traitCollection().userInterfaceStyle == UIUserInterfaceStyleDark ? SWLook::Dark : SWLook::Light;
}

CGFloat SWOlderGroupedSectionInset() {
    if (!SWDrawsOlderLook()) return 0;
    return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad ? 45 : 10;
}

void SWFillWithVerticalGradient(const UIBezierPath& path, CGFloat top, CGFloat bottom,
                                std::initializer_list<SWGradientStop> stops) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    cairo_t* cr = context->cairo();
    CGContextSaveGState(context);
    path.addClip();
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top, 0, bottom);
    for (const auto& stop : stops)
        cairo_pattern_add_color_stop_rgba(gradient, stop.location, stop.colour.red(), stop.colour.green(),
                                          stop.colour.blue(), stop.colour.alpha());
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    CGContextRestoreGState(context);
}

void SWDrawImageWithVerticalGradient(const UIImage& image, CGRect rect, std::initializer_list<SWGradientStop> stops) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    cairo_t* cr = context->cairo();
    cairo_push_group(cr);
    image.drawInRect(rect);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, rect.origin.y, 0, CGRectGetMaxY(rect));
    for (const auto& stop : stops)
        cairo_pattern_add_color_stop_rgba(gradient, stop.location, stop.colour.red(), stop.colour.green(),
                                          stop.colour.blue(), stop.colour.alpha());
    cairo_set_operator(cr, CAIRO_OPERATOR_IN);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
}

UIBezierPath SWRoundedRectWithCorners(CGRect rect, CGFloat radius, bool top, bool bottom) {
    CGFloat x0 = rect.origin.x, y0 = rect.origin.y, x1 = CGRectGetMaxX(rect), y1 = CGRectGetMaxY(rect);
    CGFloat r = std::min({radius, rect.size.width / 2, rect.size.height / (top && bottom ? 2 : 1)});
    CGFloat rt = top ? r : 0, rb = bottom ? r : 0;
    UIBezierPath path;
    path.moveToPoint({x0, y0 + rt});
    if (rt > 0) path.addArcWithCenter({x0 + rt, y0 + rt}, rt, M_PI, 1.5 * M_PI, true);
    path.addLineToPoint({x1 - rt, y0});
    if (rt > 0) path.addArcWithCenter({x1 - rt, y0 + rt}, rt, 1.5 * M_PI, 2 * M_PI, true);
    path.addLineToPoint({x1, y1 - rb});
    if (rb > 0) path.addArcWithCenter({x1 - rb, y1 - rb}, rb, 0, 0.5 * M_PI, true);
    path.addLineToPoint({x0 + rb, y1});
    if (rb > 0) path.addArcWithCenter({x0 + rb, y1 - rb}, rb, 0.5 * M_PI, M_PI, true);
    path.closePath();
    return path;
}

void SWDrawOlderPinstripes(CGRect rect) {
    // A 7-point period: a wider band of the ground and a lighter line.
    UIColor(197 / 255.0, 204 / 255.0, 211 / 255.0, 1).setFill();
    UIRectFillUsingBlendMode(rect, kCGBlendModeNormal);
    UIColor(203 / 255.0, 210 / 255.0, 216 / 255.0, 1).setFill();
    CGFloat first = std::floor(rect.origin.x / 7) * 7;
    for (CGFloat x = first; x < CGRectGetMaxX(rect); x += 7)
        UIRectFillUsingBlendMode(CGRectMake(x + 4, rect.origin.y, 3, rect.size.height), kCGBlendModeNormal);
}

void SWFillOlderSelection(const UIBezierPath& path, CGFloat top, CGFloat bottom, bool grey) {
    if (grey)
        SWFillWithVerticalGradient(path, top, bottom,
                                   {{0, UIColor(0.73, 1)}, {1, UIColor(0.55, 1)}});
    else
        SWFillWithVerticalGradient(path, top, bottom,
                                   {{0, UIColor(5 / 255.0, 140 / 255.0, 245 / 255.0, 1)},
                                    {1, UIColor(1 / 255.0, 93 / 255.0, 230 / 255.0, 1)}});
}

void SWDrawOlderBarBezel(const UIBezierPath& shape, CGRect rect, const UIColor& base, bool pressed) {
    UIColor fill = pressed ? UIColor(base.red() * 0.7, base.green() * 0.7, base.blue() * 0.7, 1) : base;
    auto lighter = [&](CGFloat t) {
        return UIColor(fill.red() + (1 - fill.red()) * t, fill.green() + (1 - fill.green()) * t,
                       fill.blue() + (1 - fill.blue()) * t, 1);
    };
    SWFillWithVerticalGradient(shape, rect.origin.y, CGRectGetMaxY(rect),
                               {{0, lighter(0.35)}, {0.5, lighter(0.1)}, {0.5, fill}, {1, fill}});
    UIColor(0, 0.45).setStroke();
    shape.stroke();
}

void SWDrawOlderBlueDisc(CGPoint c, CGFloat side, bool pressed) {
    const CGFloat r = side / 2 - 1;
    UIBezierPath shadow;
    shadow.addArcWithCenter({c.x, c.y + 1}, r, 0, 2 * M_PI, true);
    UIColor(0, 0.35).setFill();
    shadow.fill();
    UIBezierPath rim;
    rim.addArcWithCenter(c, r, 0, 2 * M_PI, true);
    UIColor::whiteColor().setFill();
    rim.fill();
    UIBezierPath disc;
    disc.addArcWithCenter(c, r - 2, 0, 2 * M_PI, true);
    const CGFloat dim = pressed ? 0.7 : 1;
    SWFillWithVerticalGradient(disc, c.y - r + 2, c.y + r - 2,
                               {{0, UIColor(0.45 * dim, 0.72 * dim, 1 * dim, 1)},
                                {0.5, UIColor(0.16 * dim, 0.5 * dim, 0.95 * dim, 1)},
                                {0.5, UIColor(0.05 * dim, 0.4 * dim, 0.9 * dim, 1)},
                                {1, UIColor(0.1 * dim, 0.5 * dim, 0.98 * dim, 1)}});
}

void SWDrawOlderDetailDisclosure(CGPoint c, CGFloat side, bool pressed) {
    SWDrawOlderBlueDisc(c, side, pressed);
    // A heavy chevron pointing right, a little right of the centre so that
    // it looks centred.
    const CGFloat arm = (side / 2 - 1) * 0.38;
    UIBezierPath chevron;
    chevron.moveToPoint({c.x - arm * 0.45, c.y - arm});
    chevron.addLineToPoint({c.x + arm * 0.55, c.y});
    chevron.addLineToPoint({c.x - arm * 0.45, c.y + arm});
    chevron.setLineWidth(std::max<CGFloat>(2.5, side / 9));
    UIColor::whiteColor().setStroke();
    chevron.stroke();
}
