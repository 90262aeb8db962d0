// Drawing a layer tree through cairo, as it is shown at one moment: each
// layer with its running animations applied, its background, its content
// (the delegate's or a shape), its sublayers and its border, faded by its
// opacity and with its shadow beneath; a layer with a backdrop blur first
// lays what lies behind it, blurred, under its background.

#include <cmath>

#include "CoreGraphics/CGPath.h"
#include "CoreGraphics/SWBlur.h"
#include "QuartzCore/CALayer.h"

struct SWLayerRenderer {
    static void roundedRect(cairo_t* cr, CGRect r, CGFloat radius) {
        CGPath path;
        path.addRoundedRect(r, radius);
        path.addToCairo(cr);
    }

    // Everything the layer draws, in its frame space (the bounds' top-left
    // corner at the origin).
    static void drawBody(const CALayer& shown, const CALayer& model, CGContext& context, CFTimeInterval now) {
        cairo_t* cr = context.cairo();
        CGSize size = shown.bounds_.size;
        CGRect area = CGRectMake(0, 0, size.width, size.height);
        if (shown.backdropBlurRadius_ > 0) SWBlur::fillWithBlurredBackdrop(cr, area, shown.cornerRadius_, shown.backdropBlurRadius_, shown.backdropSaturation_);
        if (shown.backgroundColor_ && shown.backgroundColor_->alpha() > 0) {
            const CGColor& c = *shown.backgroundColor_;
            roundedRect(cr, area, shown.cornerRadius_);
            cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
            cairo_fill(cr);
        }
        cairo_save(cr);
        if (shown.masksToBounds_) {
            roundedRect(cr, area, shown.cornerRadius_);
            cairo_clip(cr);
        }
        cairo_translate(cr, -shown.bounds_.origin.x, -shown.bounds_.origin.y);
        // The content: the delegate draws with the shown layer's values
        // read from the view (the model), as UIKit views draw.
        cairo_save(cr);
        cairo_rectangle(cr, shown.bounds_.origin.x, shown.bounds_.origin.y, size.width, size.height);
        cairo_clip(cr);
        // A presentation copy keeps its model's delegate, which draws from the
        // view's own values, as UIKit views draw.
        CGContextSaveGState(&context);
        const_cast<CALayer&>(shown).drawInContext(&context);
        CGContextRestoreGState(&context);
        cairo_restore(cr);
        model.needsDisplay_ = false;
        // Layout or drawing may change the list: draw a snapshot.
        auto children = model.sublayers_;
        for (const auto& child : children) drawTree(*child, context, now, true);
        cairo_restore(cr);
        if (shown.borderWidth_ > 0 && shown.borderColor_ && shown.borderColor_->alpha() > 0) {
            const CGColor& c = *shown.borderColor_;
            CGFloat w = shown.borderWidth_;
            roundedRect(cr, CGRectInset(area, w / 2, w / 2), std::max(0.0, shown.cornerRadius_ - w / 2));
            cairo_set_line_width(cr, w);
            cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
            cairo_stroke(cr);
        }
    }

    static void drawShadow(const CALayer& shown, cairo_t* cr, cairo_pattern_t* body) {
        const CGColor& c = *shown.shadowColor_;
        double alpha = c.alpha() * shown.shadowOpacity_ * shown.opacity_;
        double r = shown.shadowRadius_;
        // The body's coverage blurred by the radius (a Gaussian of about
        // that deviation), in the shadow's colour, moved by the offset.
        cairo_save(cr);
        cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), alpha);
        SWBlur::maskWithBlurredGroup(cr, body, CGRectMake(0, 0, shown.bounds_.size.width, shown.bounds_.size.height),
                                     shown.shadowOffset_, r);
        cairo_restore(cr);
    }

    static void drawTree(const CALayer& model, CGContext& context, CFTimeInterval now, bool applyGeometry,
                         bool ignoreOwnVisibility = false) {
        model.committed_ = true;
        std::shared_ptr<CALayer> holder;
        const CALayer* presented = model.presentation(holder, now);
        if (ignoreOwnVisibility) {
            if (!holder) holder = model.makeCopy();
            holder->hidden_ = false;
            holder->opacity_ = 1;
            presented = holder.get();
        }
        const CALayer& shown = *presented;
        if (shown.hidden_ || shown.opacity_ <= 0) return;
        cairo_t* cr = context.cairo();
        cairo_save(cr);
        if (applyGeometry) {
            cairo_translate(cr, shown.position_.x, shown.position_.y);
            if (!CATransform3DIsIdentity(shown.transform_)) {
                CGAffineTransform t = shown.affineTransform();
                cairo_matrix_t m;
                cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
                cairo_transform(cr, &m);
            }
            cairo_translate(cr, -shown.anchorPoint_.x * shown.bounds_.size.width,
                            -shown.anchorPoint_.y * shown.bounds_.size.height);
        }
        bool shadow = shown.shadowOpacity_ > 0 && shown.shadowColor_ && shown.shadowColor_->alpha() > 0;
        if (!shadow && shown.opacity_ >= 1) {
            drawBody(shown, model, context, now);
        } else {
            cairo_push_group(cr);
            drawBody(shown, model, context, now);
            cairo_pattern_t* body = cairo_pop_group(cr);
            if (shadow) drawShadow(shown, cr, body);
            cairo_set_source(cr, body);
            cairo_paint_with_alpha(cr, shown.opacity_);
            cairo_pattern_destroy(body);
        }
        cairo_restore(cr);
    }
};

void CALayer::renderInContext(CGContextRef context, bool ignoreOwnVisibility) const {
    if (!context) return;
    SWLayerRenderer::drawTree(*this, *context, CACurrentMediaTime(), false, ignoreOwnVisibility);
}

void CALayer::renderPlacedInContext(CGContextRef context) const {
    if (!context) return;
    SWLayerRenderer::drawTree(*this, *context, CACurrentMediaTime(), true);
}
