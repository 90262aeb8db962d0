/*
 * A button is a UIControl that lays out its own subviews: an image view, a glyph view for the
 * disclosure, info and contact-add types, and a title label on top. Titles, title colours and
 * images sit in maps keyed by state mask and are resolved through forState. Each setter and each
 * state change calls refresh, which pushes the current state's title, colour and image into the
 * subviews and marks layout and display. layoutSubviews places the image and then the title inside
 * the content insets; drawRect paints the background image and the older look's rounded bezel.
 */
#include "UIKit/UIButton.h"

#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"

namespace {
// The glyph types' natural side in points; glyph drawing and glyph frames are also capped at it.
constexpr CGFloat kGlyphSide = 22;
}

// The info and contact-add glyph, drawn by its button in a view of its own
// so that image insets may carry it past the button's edge, as the image of
// the device's button goes. Touches pass through to the button.
class UIButton::GlyphView : public UIView {
public:
    // With interaction off, hit testing passes over this view, so touches on the glyph land on the
    // button.
    explicit GlyphView(const UIButton& button) : UIView(CGRectZero), button_(button) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    // Drawing goes back to the button, so each redraw reads its current type, tint and state;
    // refresh asks for that redraw.
    void drawRect(CGRect) override { button_.drawGlyph(bounds()); }

private:
    const UIButton& button_;  // the superview, which owns this view
};

// Subviews are added image, glyph, title, so the title draws above the others; refresh at the end
// fills them for the initial state.
UIButton::UIButton(UIButtonType type, CGRect frame) : UIControl(frame), type_(type) {
    setOpaque(false);
    titleLabel_ = std::make_shared<UILabel>();
    // The older rounded-rect button sets its title in bold.
    titleLabel_->setFont(type == UIButtonTypeRoundedRect && SWDrawsOlderLook() ? UIFont::boldSystemFontOfSize(15)
                                                                                : UIFont::systemFontOfSize(15));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    imageView_ = std::make_shared<UIImageView>();
    imageView_->setContentMode(UIViewContentModeCenter);
    addSubview(imageView_);
    if (isGlyphType()) {
        glyphView_ = std::make_shared<GlyphView>(*this);
        addSubview(glyphView_);
    }
    addSubview(titleLabel_);
    refresh();
}

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    auto button = std::make_shared<UIButton>(type, CGRectZero);
    // Only glyph types get a frame here, 22 by 22; the others start at zero size.
    if (button->isGlyphType()) button->setFrame(CGRectMake(0, 0, kGlyphSide, kGlyphSide));
    return button;
}

// Example: for Highlighted|Selected the keys tried are Highlighted|Selected, Highlighted, 0 (no
// disabled bit), Selected, then Normal, so a highlighted-only entry beats a selected-only one and
// an entry under key 0 is found before Selected.
template <class T>
T UIButton::forState(const std::map<unsigned, T>& values, unsigned state, T fallback) {
    // The exact state, then highlighted or disabled alone, then normal.
    for (unsigned s : {state, state & UIControlStateHighlighted, state & UIControlStateDisabled,
                       state & UIControlStateSelected, static_cast<unsigned>(UIControlStateNormal)}) {
        auto it = values.find(s);
        if (it != values.end()) return it->second;
    }
    return fallback;
}

void UIButton::setTitle(const std::string& title, unsigned state) {
    titles_[state] = title;
    refresh();
}

std::string UIButton::titleForState(unsigned state) const { return forState<std::string>(titles_, state, ""); }

void UIButton::setTitleColor(const UIColor& color, unsigned state) {
    // insert_or_assign is used because UIColor has no default constructor for operator[] to call.
    titleColors_.insert_or_assign(state, color);
    refresh();
}

// A background image for the current state replaces the drawn bezel.
bool UIButton::drawsOlderBezel() const {
    return type_ == UIButtonTypeRoundedRect && SWDrawsOlderLook() && !backgroundImageForState(state());
}

UIColor UIButton::titleColorForState(unsigned state) const {
    UIColor fallback = type_ == UIButtonTypeCustom ? UIColor::whiteColor() : tintColor();
    // The older rounded-rect button: a dark blue title, white while
    // pressed.
    if (type_ == UIButtonTypeRoundedRect && SWDrawsOlderLook())
        fallback = (state & UIControlStateHighlighted) ? UIColor::whiteColor() : UIColor(0.2, 0.31, 0.52, 1);
    // The grey only shows when forState finds nothing under any key it tries: a colour set for the
    // normal state wins over it on a disabled button.
    if (type_ != UIButtonTypeCustom && (state & UIControlStateDisabled) && !titleColors_.count(state))
        fallback = UIColor(0.5, 0.5, 0.5, 1);
    return forState<UIColor>(titleColors_, state, fallback);
}

void UIButton::setImage(std::shared_ptr<UIImage> image, unsigned state) {
    images_[state] = std::move(image);
    refresh();
}

std::shared_ptr<UIImage> UIButton::imageForState(unsigned state) const {
    return forState<std::shared_ptr<UIImage>>(images_, state, nullptr);
}

void UIButton::setBackgroundImage(std::shared_ptr<UIImage> image, unsigned state) {
    backgroundImages_[state] = std::move(image);
    refresh();
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(unsigned state) const {
    return forState<std::shared_ptr<UIImage>>(backgroundImages_, state, nullptr);
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setHighlighted(bool highlighted) {
    UIControl::setHighlighted(highlighted);
    refresh();
}

void UIButton::setEnabled(bool enabled) {
    UIControl::setEnabled(enabled);
    refresh();
}

void UIButton::setSelected(bool selected) {
    UIControl::setSelected(selected);
    refresh();
}

void UIButton::tintColorDidChange() { refresh(); }

void UIButton::refresh() {
    unsigned s = state();
    titleLabel_->setText(currentTitle());
    UIColor colour = titleColorForState(s);
    // The system button fades its title while pressed.
    if (type_ != UIButtonTypeCustom && (s & UIControlStateHighlighted) && !titleColors_.count(UIControlStateHighlighted))
        colour = colour.colorWithAlphaComponent(colour.alpha() * 0.2);
    // The fade above multiplies the resolved alpha by 0.2 (an opaque tint becomes 0.2) and is
    // skipped only when a colour is set for exactly Highlighted, not for a combination such as
    // Highlighted|Selected.
    titleLabel_->setTextColor(colour);
    imageView_->setImage(currentImage());
    // The glyph view draws from the button's state, so it is redrawn on each change.
    if (glyphView_) glyphView_->setNeedsDisplay();
    // Dims the image to half while pressed unless adjusting is off or an image was set under
    // exactly the Highlighted key.
    imageView_->setAlpha(adjustsImageWhenHighlighted_ && (s & UIControlStateHighlighted) && !images_.count(UIControlStateHighlighted) ? 0.5 : 1);
    setNeedsLayout();
    setNeedsDisplay();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
    setNeedsDisplay();
}

// Example: insets left 10, right −10. Centred gives (10 − (−10)) / 2 = 10, left aligned gives 10,
// right aligned gives −(−10) = 10, so the image moves 10 points right under each alignment.
CGPoint UIButton::imageOffset() const {
    // The image keeps its size inside a room narrowed by the insets, so
    // it moves with the room's edge (left or right alignment) or with the
    // room's centre.
    const UIEdgeInsets& i = imageEdgeInsets_;
    CGPoint offset{(i.left - i.right) / 2, (i.top - i.bottom) / 2};
    switch (contentHorizontalAlignment()) {
        case UIControlContentHorizontalAlignmentLeft: offset.x = i.left; break;
        case UIControlContentHorizontalAlignmentRight: offset.x = -i.right; break;
        default: break;
    }
    switch (contentVerticalAlignment()) {
        case UIControlContentVerticalAlignmentTop: offset.y = i.top; break;
        case UIControlContentVerticalAlignmentBottom: offset.y = -i.bottom; break;
        default: break;
    }
    return offset;
}

// Ignores the proposed size. Example: title 40×18, image 20×20, no background and insets of 5 all
// round give 60×20, then 70×30; a system button with a title stays max(30, 30) = 30 high.
CGSize UIButton::sizeThatFits(CGSize) const {
    if (isGlyphType()) return {kGlyphSide, kGlyphSide};
    CGSize title = titleLabel_->text().empty() ? CGSizeZero : titleLabel_->sizeThatFits(CGSizeZero);
    CGSize image = imageView_->image() ? imageView_->image()->size() : CGSizeZero;
    CGSize size{title.width + image.width, std::max(title.height, image.height)};
    if (auto background = backgroundImageForState(state())) {
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    const UIEdgeInsets& i = contentEdgeInsets_;
    size.width += i.left + i.right;
    size.height += i.top + i.bottom;
    // A system button with a title is at least 30 points high.
    if (type_ == UIButtonTypeSystem && title.height > 0) size.height = std::max(size.height, 30.0);
    return size;
}

void UIButton::layoutSubviews() {
    CGRect content = UIEdgeInsetsInsetRect(bounds(), contentEdgeInsets_);
    CGSize title = titleLabel_->text().empty() ? CGSizeZero : titleLabel_->sizeThatFits(CGSizeZero);
    CGSize image = imageView_->image() ? imageView_->image()->size() : CGSizeZero;
    // The title gives up width first: content 50 wide with a 20-wide image cuts a 40-wide title to
    // 30; an image wider than the content leaves the title 0 wide.
    title.width = std::min(title.width, std::max(0.0, content.size.width - image.width));
    CGFloat total = title.width + image.width;
    CGFloat x;
    switch (contentHorizontalAlignment()) {
        case UIControlContentHorizontalAlignmentLeft: x = content.origin.x; break;
        case UIControlContentHorizontalAlignmentRight: x = CGRectGetMaxX(content) - total; break;
        default: x = content.origin.x + (content.size.width - total) / 2; break;
    }
    auto vertical = [&](CGFloat h) {
        switch (contentVerticalAlignment()) {
            case UIControlContentVerticalAlignmentTop: return content.origin.y;
            case UIControlContentVerticalAlignmentBottom: return CGRectGetMaxY(content) - h;
            default: return content.origin.y + (content.size.height - h) / 2;
        }
    };
    // Only the image and the glyph take the image-inset shift; the title starts right after the
    // image's unshifted slot.
    CGPoint shift = imageOffset();
    imageView_->setFrame(
        CGRectMake(std::round(x + shift.x), std::round(vertical(image.height) + shift.y), image.width, image.height));
    titleLabel_->setFrame(CGRectMake(std::round(x + image.width), std::round(vertical(title.height)), title.width, title.height));
    if (glyphView_) {
        CGRect b = bounds();
        // The glyph is centred in the whole bounds, not the content rect, and is never larger than
        // 22 or the bounds' shorter side.
        CGFloat side = std::min({b.size.width, b.size.height, kGlyphSide});
        glyphView_->setFrame(CGRectMake(CGRectGetMidX(b) - side / 2 + shift.x, CGRectGetMidY(b) - side / 2 + shift.y, side, side));
    }
}

void UIButton::drawRect(CGRect) {
    // The background fills the full bounds; the content insets do not apply to it.
    if (auto background = backgroundImageForState(state())) background->drawInRect(bounds());
    if (drawsOlderBezel()) {
        // The older rounded rectangle: white (the blue gradient while
        // pressed) with a grey rim.
        CGRect b = CGRectInset(bounds(), 0.5, 0.5);
        // Insetting by half a point keeps the default 1-point stroke wholly inside the bounds.
        auto shape = UIBezierPath::bezierPathWithRoundedRect(b, 9);
        if (isHighlighted()) {
            SWFillOlderSelection(shape, b.origin.y, CGRectGetMaxY(b), false);
        } else {
            UIColor::whiteColor().setFill();
            shape.fill();
        }
        UIColor(0.55, 0.58, 0.63, 1).setStroke();
        shape.stroke();
    }
}

namespace {

// The older info-light glyph: a white ring and "i" in a soft white glow.
void drawOlderInfoLight(CGPoint c, CGFloat side, bool pressed) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    cairo_t* cr = context->cairo();
    // Example, side 22: r is 8, the ring has radius 7 and is stroked 2 wide, and the glow runs
    // from radius 7 out to 11, fading to clear, at alpha 0.45, or 0.8 when pressed. The dot sits
    // 3.6 above centre and the stem runs from 1.2 above to 4.4 below.
    const CGFloat r = side / 2 - 3;
    cairo_pattern_t* glow = cairo_pattern_create_radial(c.x, c.y, r - 1, c.x, c.y, side / 2);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, pressed ? 0.8 : 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, c.x, c.y, side / 2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    UIColor::whiteColor().set();
    UIBezierPath ring;
    ring.addArcWithCenter(c, r - 1, 0, 2 * M_PI, true);
    ring.setLineWidth(2);
    ring.stroke();
    UIBezierPath dot;
    dot.addArcWithCenter({c.x, c.y - r * 0.45}, 1.5, 0, 2 * M_PI, true);
    dot.fill();
    UIBezierPath::bezierPathWithRect(CGRectMake(c.x - 1.25, c.y - r * 0.15, 2.5, r * 0.7)).fill();
}

// The older contact-add glyph: a white plus on the blue disc.
void drawOlderContactAdd(CGPoint c, CGFloat side, bool pressed) {
    SWDrawOlderBlueDisc(c, side, pressed);
    // Side 22: arm = (11 − 1) × 0.55 = 5.5, so each bar is 11 long and 3 thick.
    const CGFloat arm = (side / 2 - 1) * 0.55, half = 1.5;
    UIColor::whiteColor().setFill();
    UIBezierPath::bezierPathWithRect(CGRectMake(c.x - arm, c.y - half, 2 * arm, 2 * half)).fill();
    UIBezierPath::bezierPathWithRect(CGRectMake(c.x - half, c.y - arm, 2 * half, 2 * arm)).fill();
}

}  // namespace

void UIButton::drawGlyph(CGRect b) const {
    // InfoDark always takes the flat glyph; in the older look the disclosure type falls through to
    // SWDrawOlderDetailDisclosure.
    if (SWDrawsOlderLook() && type_ != UIButtonTypeInfoDark) {
        CGFloat side = std::min({b.size.width, b.size.height, kGlyphSide});
        CGPoint c{CGRectGetMidX(b), CGRectGetMidY(b)};
        if (type_ == UIButtonTypeInfoLight) drawOlderInfoLight(c, side, isHighlighted());
        else if (type_ == UIButtonTypeContactAdd) drawOlderContactAdd(c, side, isHighlighted());
        else SWDrawOlderDetailDisclosure(c, side, isHighlighted());
        return;
    }
    // The glyph: a circle of the tint with an "i" or a "+" (the disclosure
    // type shows the info glyph, as from iOS 7).
    UIColor tint = isEnabled() ? tintColor() : UIColor(0.5, 0.5, 0.5, 1);
    // Pressing sets alpha to 0.2 outright, whatever alpha the tint had; a disabled glyph is grey.
    if (isHighlighted()) tint = tint.colorWithAlphaComponent(0.2);
    CGFloat side = std::min({b.size.width, b.size.height, kGlyphSide});
    CGPoint c{CGRectGetMidX(b), CGRectGetMidY(b)};
    // Side 22 gives r = 10, so the 1-point ring reaches 10.5, inside the 11-point half side. The
    // plus arms are 5 long, the dot sits 4.5 above centre and the stem runs from 1.5 above to 5.5
    // below.
    CGFloat r = side / 2 - 1;
    tint.set();
    UIBezierPath circle;
    circle.addArcWithCenter(c, r, 0, 2 * M_PI, true);
    circle.setLineWidth(1);
    circle.stroke();
    if (type_ == UIButtonTypeContactAdd) {
        UIBezierPath plus;
        plus.moveToPoint({c.x - r * 0.5, c.y});
        plus.addLineToPoint({c.x + r * 0.5, c.y});
        plus.moveToPoint({c.x, c.y - r * 0.5});
        plus.addLineToPoint({c.x, c.y + r * 0.5});
        plus.setLineWidth(1.5);
        plus.stroke();
    } else {
        UIBezierPath dot;
        dot.addArcWithCenter({c.x, c.y - r * 0.45}, 1.2, 0, 2 * M_PI, true);
        dot.fill();
        UIBezierPath stem;
        stem.moveToPoint({c.x, c.y - r * 0.15});
        stem.addLineToPoint({c.x, c.y + r * 0.55});
        stem.setLineWidth(1.6);
        stem.stroke();
    }
}

// A non-empty label from UIView wins; otherwise the current state's title is returned.
std::string UIButton::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    return own.empty() ? currentTitle() : own;
}
