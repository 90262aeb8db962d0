/*
 * Builds a table row view: a content view holding an image and up to two labels placed by the
 * cell's style, with drawn accessories, an editing control, a reorder control and a delete button
 * added as subviews when first needed. The private control classes each draw either the current
 * look or the older one, chosen by SWDrawsOlderLook at draw or layout time. Taps on the accessory,
 * editing control and delete button reach the owner through std::function actions; each handler
 * holds the cell alive while its action runs. Selection and highlight go through refreshSelection,
 * which inserts or fades the selected background; layoutSubviews places every part from the
 * bounds, side safe area and editing state; drawRect paints separators or the older grouped row
 * shape.
 */
#include "UIKit/UITableViewCell.h"

#include <algorithm>
#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIGraphics.h"

namespace {

// The content margin in the current look; standardMargin picks it or kOlderMargin.
constexpr CGFloat kStandardMargin = 15;
// The older cells kept their content 10 points from the edges.
constexpr CGFloat kOlderMargin = 10;
// Corner radius of the older grouped row's rounded ends, used by backgroundShape.
constexpr CGFloat kOlderCorner = 10;
const UIColor kOlderBorder(0.67, 1);
const UIColor kOlderBlueText(0.22, 0.33, 0.53, 1);

// Read on every call, so one cell follows whichever look is active when it lays out or draws; it
// sets the accessory gap, the content's left margin and its trailing margin.
CGFloat standardMargin() { return SWDrawsOlderLook() ? kOlderMargin : kStandardMargin; }

// Starts at the view's superview, not the view itself, and returns the nearest ancestor that is a
// cell; nullptr for a null view or when no ancestor is a cell.
UITableViewCell* owningCell(const UIView* view) {
    for (UIView* v = view ? view->superview() : nullptr; v; v = v->superview())
        if (auto* cell = dynamic_cast<UITableViewCell*>(v)) return cell;
    return nullptr;
}

// The same test refreshSelection uses to show the selected background, so an older accessory turns
// white exactly while the row shows selected.
bool shownHighlighted(const UIView* view) {
    auto* cell = owningCell(view);
    return cell && (cell->isSelected() || cell->isHighlighted()) && cell->selectionStyle() != UITableViewCellSelectionStyleNone;
}
// Both the control's frame width and the content's indent while editing, so the content starts
// where the control ends.
constexpr CGFloat kEditingControlWidth = 38;
constexpr CGFloat kReorderControlWidth = 38;
// The current look's delete button is never narrower than this; layoutSubviews takes the larger of
// it and the title's width plus 30.
constexpr CGFloat kDeleteButtonMinimumWidth = 82;
// How long a row's selection takes to fade when it is deselected, animated.
constexpr double kDeselectionDuration = 0.3;
const UIColor kDetailGrey(0.56, 0.56, 0.58, 1);
const UIColor kChevronGrey(0.78, 0.78, 0.8, 1);
const UIColor kDarkChevronGrey(0.92, 0.92, 0.96, 0.3);

// The drawn accessories: a chevron, a check mark, or the detail button's
// circled "i" (with a chevron for the detail disclosure); a tap on one
// with a detail button runs the cell's accessory action.
class SWCellAccessoryView : public UIControl {
public:
    // Only the two detail-button types take touches; a check mark or chevron lets a touch pass on
    // to the row beneath it.
    explicit SWCellAccessoryView(UITableViewCellAccessoryType type) : UIControl(CGRectZero), type_(type) {
        setOpaque(false);
        setUserInteractionEnabled(hasButton());
        // Widths by type: check mark 14, chevron 8, detail button 22, and detail disclosure 22 +
        // 15 + 8 = 45, which is the circle, a 15-point gap and the chevron drawn at x 37.
        CGFloat w = type == UITableViewCellAccessoryCheckmark ? 14
                    : type == UITableViewCellAccessoryDisclosureIndicator ? 8
                    : type == UITableViewCellAccessoryDetailButton ? 22
                                                                    : 22 + 15 + 8;
        setFrame(CGRectMake(0, 0, w, type == UITableViewCellAccessoryDisclosureIndicator ? 13
                                     : type == UITableViewCellAccessoryCheckmark                ? 11
                                                                                                : 22));
        // The older detail disclosure is one round blue button.
        if (drawsOlderDisclosureButton()) setFrame(CGRectMake(0, 0, kOlderDisclosureSide, kOlderDisclosureSide));
    }
    bool hasButton() const {
        return type_ == UITableViewCellAccessoryDetailButton || type_ == UITableViewCellAccessoryDetailDisclosureButton;
    }
    // The checks run in order: the older round disclosure button first, then the older check mark
    // and chevron, then the current drawing for everything left.
    void drawRect(CGRect) override {
        CGRect b = bounds();
        if (drawsOlderDisclosureButton()) {
            SWDrawOlderDetailDisclosure({CGRectGetMidX(b), CGRectGetMidY(b)}, std::min(b.size.width, b.size.height),
                                        isHighlighted());
            return;
        }
        // drawOlder handles only the check mark and chevron; a plain detail button falls through
        // to the current circle in either look.
        if (SWDrawsOlderLook() && type_ != UITableViewCellAccessoryDetailButton &&
            type_ != UITableViewCellAccessoryDetailDisclosureButton) {
            drawOlder();
            return;
        }
        if (type_ == UITableViewCellAccessoryCheckmark) {
            // The device's mark: 14 x 11 points, a short stroke down to the
            // right and a long one up to the top-right corner.
            UIBezierPath p;
            p.setLineWidth(2);
            // For the 14 x 11 frame the stroke runs from (1.5, 5.72) down to (5.18, 9.5) and up to
            // (12.5, 1.5), keeping the 2-point line inside the bounds.
            p.moveToPoint({1.5, b.size.height * 0.52});
            p.addLineToPoint({b.size.width * 0.37, b.size.height - 1.5});
            p.addLineToPoint({b.size.width - 1.5, 1.5});
            tintColor().setStroke();
            p.stroke();
            return;
        }
        // Draws a right-pointing angle 6 points wide and 12 tall, starting one point in from x and
        // centred on the bounds' height.
        auto chevron = [&](CGFloat x) {
            UIBezierPath p;
            p.setLineWidth(2);
            CGFloat mid = b.size.height / 2;
            p.moveToPoint({x + 1, mid - 6});
            p.addLineToPoint({x + 7, mid});
            p.addLineToPoint({x + 1, mid + 6});
            // The dark style draws it in the dim tertiary grey.
            (SWLookOfView(*this) == SWLook::Dark ? kDarkChevronGrey : kChevronGrey).setStroke();
            p.stroke();
        };
        if (type_ == UITableViewCellAccessoryDisclosureIndicator) {
            chevron(0);
            return;
        }
        // The detail button: a circle with an "i".
        UIColor tint = isHighlighted() ? tintColor().colorWithAlphaComponent(0.2) : tintColor();
        // A 20-point rounded rect with radius 10 is a full circle, inset one point inside the
        // 22-point frame.
        UIBezierPath circle = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(1, 1, 20, 20), 10);
        circle.setLineWidth(1);
        tint.setStroke();
        circle.stroke();
        NSStringDrawing::SWTextStyle style;
        style.font = UIFont::systemFontOfSize(14);
        style.alignment = NSTextAlignmentCenter;
        NSStringDrawing::drawText("i", CGRectMake(1, 2.5, 20, 17), style, tint);
        // The chevron follows at 22 + 15 = 37, matching the 45-point frame width.
        if (type_ == UITableViewCellAccessoryDetailDisclosureButton) chevron(22 + 15);
    }
    // The check mark and detail button stroke in tintColor, so a tint change must redraw them.
    void tintColorDidChange() override { setNeedsDisplay(); }

private:
    // The older disclosure button's frame is this square; drawRect uses the shorter side as its
    // size.
    static constexpr CGFloat kOlderDisclosureSide = 29;
    bool drawsOlderDisclosureButton() const {
        return SWDrawsOlderLook() && type_ == UITableViewCellAccessoryDetailDisclosureButton;
    }
    // The older chevron is a heavier grey one; the older check mark a
    // heavy dark blue one; both white on a selected row.
    void drawOlder() {
        CGRect b = bounds();
        // The highlight state is read from the owning cell, not from this control, since these
        // accessories take no touches.
        bool white = shownHighlighted(this);
        UIBezierPath p;
        if (type_ == UITableViewCellAccessoryCheckmark) {
            p.setLineWidth(3);
            p.moveToPoint({1.5, b.size.height * 0.5});
            p.addLineToPoint({b.size.width * 0.38, b.size.height - 1.5});
            p.addLineToPoint({b.size.width - 1.5, 1});
            (white ? UIColor::whiteColor() : UIColor(0.2, 0.31, 0.52, 1)).setStroke();
        } else {
            p.setLineWidth(3);
            CGFloat mid = b.size.height / 2;
            p.moveToPoint({1.5, mid - 5});
            // For the 8-point chevron this tip is at x 6, with arms 5 points above and below the
            // centre line.
            p.addLineToPoint({b.size.width - 2, mid});
            p.addLineToPoint({1.5, mid + 5});
            (white ? UIColor::whiteColor() : UIColor(0.5, 1)).setStroke();
        }
        p.stroke();
    }
    UITableViewCellAccessoryType type_;
};

// The editing control: a red circle with a white bar (delete) or a green
// one with a cross (insert).
class SWCellEditingControl : public UIControl {
public:
    SWCellEditingControl() : UIControl(CGRectZero) { setOpaque(false); }
    void setStyle(UITableViewCellEditingStyle style) {
        style_ = style;
        setNeedsDisplay();
    }
    // Draws a 22-point disc centred and rounded to whole points; in a 38 x 44 frame its origin is
    // (8, 11).
    void drawRect(CGRect) override {
        CGRect b = bounds();
        CGFloat side = 22;
        CGRect r = CGRectMake(std::round((b.size.width - side) / 2), std::round((b.size.height - side) / 2), side, side);
        if (SWDrawsOlderLook()) {
            drawOlder(r);
            return;
        }
        (style_ == UITableViewCellEditingStyleInsert ? UIColor(0.3, 0.85, 0.39, 1) : UIColor(1, 0.23, 0.19, 1)).setFill();
        UIBezierPath::bezierPathWithRoundedRect(r, side / 2).fill();
        UIColor::whiteColor().setFill();
        // A 12 x 2 bar at (5, 10) sits centred in the 22-point disc (5 + 12 + 5 and 10 + 2 + 10);
        // the insert style adds the 2 x 12 bar at (10, 5) to make a cross.
        UIRectFillUsingBlendMode(CGRectMake(r.origin.x + 5, r.origin.y + 10, 12, 2), kCGBlendModeNormal);
        if (style_ == UITableViewCellEditingStyleInsert)
            UIRectFillUsingBlendMode(CGRectMake(r.origin.x + 10, r.origin.y + 5, 2, 12), kCGBlendModeNormal);
    }
    std::string accessibilityLabel() const override {
        return style_ == UITableViewCellEditingStyleInsert ? "Insert" : "Delete…";
    }

private:
    // The older control: a glossy disc (red, or green to insert) in a white
    // rim over a soft shadow, with an embossed white bar (and cross bar).
    void drawOlder(CGRect r) {
        // Layered back to front: a dark shadow half a point larger and one point lower, the white
        // rim, the gradient disc inset by 2, then the bars.
        const bool insert = style_ == UITableViewCellEditingStyleInsert;
        UIColor(0, 0.3).setFill();
        UIBezierPath::bezierPathWithRoundedRect(CGRectOffset(CGRectInset(r, -0.5, -0.5), 0, 1), r.size.width / 2 + 0.5).fill();
        UIColor::whiteColor().setFill();
        UIBezierPath::bezierPathWithRoundedRect(r, r.size.width / 2).fill();
        CGRect disc = CGRectInset(r, 2, 2);
        auto inner = UIBezierPath::bezierPathWithRoundedRect(disc, disc.size.width / 2);
        const UIColor top = insert ? UIColor(0.55, 0.9, 0.45, 1) : UIColor(0.95, 0.45, 0.42, 1);
        const UIColor middle = insert ? UIColor(0.2, 0.7, 0.15, 1) : UIColor(0.85, 0.1, 0.08, 1);
        const UIColor bottom = insert ? UIColor(0.3, 0.8, 0.25, 1) : UIColor(0.9, 0.2, 0.16, 1);
        SWFillWithVerticalGradient(inner, disc.origin.y, CGRectGetMaxY(disc), {{0, top}, {0.5, middle}, {1, bottom}});
        const CGFloat cx = CGRectGetMidX(r), cy = CGRectGetMidY(r);
        // Bars are drawn twice, first dark one point higher and then white in place, so a dark
        // edge shows above the white for an embossed look.
        auto bars = [&](CGFloat dy) {
            UIRectFillUsingBlendMode(CGRectMake(cx - 5.5, cy - 1.5 + dy, 11, 3), kCGBlendModeNormal);
            if (insert) UIRectFillUsingBlendMode(CGRectMake(cx - 1.5, cy - 5.5 + dy, 3, 11), kCGBlendModeNormal);
        };
        UIColor(0, 0.35).setFill();
        bars(-1);
        UIColor::whiteColor().setFill();
        bars(0);
    }

    UITableViewCellEditingStyle style_ = UITableViewCellEditingStyleDelete;
};

// The delete button. From iOS 7 a red block at the row's right end, the
// row pushed aside for it; below, a glossy red rounded button standing
// inside the row at its right, with a bold white title over a dark shadow.
class SWCellDeleteButton : public UIButton {
public:
    // older_ starts empty, so this first applyLook always styles the button.
    SWCellDeleteButton() : UIButton(UIButtonTypeCustom, CGRectZero) {
        setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        applyLook();
    }
    // The look of the running system, set as the row lays it out.
    void applyLook() {
        // Caches the look in older_ so repeated layouts restyle only when the active look actually
        // changes.
        const bool older = SWDrawsOlderLook();
        if (older == older_) return;
        older_ = older;
        // The older button has no background colour because drawRect paints its bezel instead.
        setBackgroundColor(older ? std::optional<UIColor>() : UIColor(1, 0.23, 0.19, 1));
        titleLabel()->setFont(older ? UIFont::boldSystemFontOfSize(kOlderDeleteTitleSize) : UIFont::systemFontOfSize(15));
        titleLabel()->setShadowColor(older ? std::optional<UIColor>(UIColor(0, 0.45)) : std::nullopt);
        titleLabel()->setShadowOffset(CGSizeMake(0, -1));
        setNeedsDisplay();
    }
    void drawRect(CGRect rect) override {
        // The current look keeps UIButton's own drawing over the red background colour.
        if (!older_.value_or(false)) {
            UIButton::drawRect(rect);
            return;
        }
        // Insetting by half a point keeps the bezel's one-point edge on whole pixels inside the
        // bounds.
        const CGRect b = CGRectInset(bounds(), 0.5, 0.5);
        SWDrawOlderBarBezel(UIBezierPath::bezierPathWithRoundedRect(b, 5), b, UIColor(0.8, 0.1, 0.08, 1), isHighlighted());
    }

    static constexpr CGFloat kOlderDeleteTitleSize = 14;
    // layoutSubviews uses this fixed height and centres the older button vertically in the row.
    static constexpr CGFloat kOlderDeleteHeight = 30;

private:
    std::optional<bool> older_;
};

// The reorder control: three grey bars, the grip a row is dragged by.
class SWCellReorderControl : public UIView {
public:
    SWCellReorderControl() : UIView(CGRectZero) { setOpaque(false); }
    void drawRect(CGRect) override {
        CGRect b = bounds();
        // Three 18 x 1.5 bars spaced 3.5 apart make an 8.5-point block starting 4 above the
        // rounded middle; in a 44-point row they start at y 18, 21.5 and 25.
        CGFloat x = std::round((b.size.width - 18) / 2), y = std::round(b.size.height / 2) - 4;
        UIColor(0.73, 0.73, 0.75, 1).setFill();
        for (int i = 0; i < 3; ++i)
            UIRectFillUsingBlendMode(CGRectMake(x, y + i * 3.5, 18, 1.5), kCGBlendModeNormal);
    }
    std::string accessibilityLabel() const override { return "Reorder"; }
};

// Labels are clear and non-opaque so the selected background beneath the content shows through
// them.
std::shared_ptr<UILabel> makeLabel(CGFloat size, const UIColor& colour) {
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(colour);
    label->setBackgroundColor(std::nullopt);
    label->setOpaque(false);
    return label;
}

}  // namespace

// Starts 320 x 44 with a content view of the same bounds; the table later sets the real frame and
// layoutSubviews resizes the content view.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    // Goes through the cell's own setter so fill_ records white as well as the view's colour.
    UITableViewCell::setBackgroundColor(UIColor::whiteColor());
    contentView_ = std::make_shared<UIView>(bounds());
    contentView_->setBackgroundColor(std::nullopt);
    contentView_->setOpaque(false);
    addSubview(contentView_);
    imageView_ = std::make_shared<UIImageView>();
    contentView_->addSubview(imageView_);
    // The Value2 title is a 12-point bold, right-aligned label, ending against the detail column.
    textLabel_ = makeLabel(style == UITableViewCellStyleValue2 ? 12 : 17, UIColor::blackColor());
    if (style == UITableViewCellStyleValue2) {
        textLabel_->setFont(UIFont::boldSystemFontOfSize(12));
        textLabel_->setTextAlignment(NSTextAlignmentRight);
    }
    contentView_->addSubview(textLabel_);
    // The default style gets no detail label, so later code tests detailTextLabel_ except in
    // branches only the three detail styles reach.
    switch (style) {
        case UITableViewCellStyleValue1: detailTextLabel_ = makeLabel(17, kDetailGrey); break;
        case UITableViewCellStyleValue2: detailTextLabel_ = makeLabel(15, UIColor::blackColor()); break;
        case UITableViewCellStyleSubtitle: detailTextLabel_ = makeLabel(12, UIColor::blackColor()); break;
        default: break;
    }
    if (detailTextLabel_) contentView_->addSubview(detailTextLabel_);
    // The older look restyles the labels after they are made; the detail label is present in each
    // of the three styles this switch touches.
    if (SWDrawsOlderLook()) {
        // The older systems' cell type: bold titles in Helvetica's own bold,
        // blue values.
        switch (style) {
            case UITableViewCellStyleValue1:
                textLabel_->setFont(UIFont::boldSystemFontOfSize(17));
                detailTextLabel_->setTextColor(kOlderBlueText);
                break;
            case UITableViewCellStyleValue2:
                textLabel_->setTextColor(UIColor(0.32, 0.4, 0.57, 1));
                detailTextLabel_->setFont(UIFont::boldSystemFontOfSize(15));
                break;
            case UITableViewCellStyleSubtitle:
                textLabel_->setFont(UIFont::boldSystemFontOfSize(18));
                detailTextLabel_->setFont(UIFont::systemFontOfSize(14));
                detailTextLabel_->setTextColor(UIColor(0.5, 1));
                break;
            default: textLabel_->setFont(UIFont::boldSystemFontOfSize(20)); break;
        }
    }
}

// fill_ keeps the caller's colour; an older grouped row shows a clear view colour and paints fill_
// itself inside its rounded shape in drawRect.
void UITableViewCell::setBackgroundColor(std::optional<UIColor> color) {
    fill_ = color;
    // The older grouped row fills its rounded shape itself.
    UIView::setBackgroundColor(olderGrouped_ ? std::optional<UIColor>(UIColor::clearColor()) : color);
    setNeedsDisplay();
}

// Returns early when nothing changed; a grouped row turns non-opaque because its rounded corners
// leave transparent pixels, and leaving grouping restores fill_ as the view colour.
void UITableViewCell::setOlderGroupedPosition(bool grouped, bool first, bool last) {
    if (grouped == olderGrouped_ && first == olderFirst_ && last == olderLast_) return;
    olderGrouped_ = grouped;
    olderFirst_ = first;
    olderLast_ = last;
    setOpaque(!grouped);
    UIView::setBackgroundColor(grouped ? std::optional<UIColor>(UIColor::clearColor()) : fill_);
    setNeedsDisplay();
    // The older selected background draws in backgroundShape, so a new position must redraw it
    // too.
    if (selectedBackgroundView_) selectedBackgroundView_->setNeedsDisplay();
}

// A plain rect unless older grouped; then the first row rounds its top corners and the last its
// bottom ones, inset half a point horizontally so the border stroke stays inside.
UIBezierPath UITableViewCell::backgroundShape() const {
    CGRect b = bounds();
    if (!olderGrouped_) return UIBezierPath::bezierPathWithRect(b);
    return SWRoundedRectWithCorners(CGRectInset(b, 0.5, 0), kOlderCorner, olderFirst_, olderLast_);
}

UITableViewCell::~UITableViewCell() = default;

// Resets selection, highlight and delete button without animation so a reused cell never shows a
// previous row's state.
void UITableViewCell::prepareForReuse() {
    setSelected(false, false);
    setHighlighted(false, false);
    setShowingDeleteConfirmation(false);
}

// Setting the same type again skips rebuilding the drawn accessory.
void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    if (type == accessoryType_) return;
    accessoryType_ = type;
    makeAccessory();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    if (view == accessoryView_) return;
    // The old view is removed only while it is still this cell's subview, not if it was moved
    // elsewhere.
    if (accessoryView_ && accessoryView_->superview() == this) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    makeAccessory();
}

// A custom accessoryView wins over the type; the drawn accessory is discarded and rebuilt on each
// call.
void UITableViewCell::makeAccessory() {
    if (typeAccessory_) typeAccessory_->removeFromSuperview();
    typeAccessory_.reset();
    if (accessoryView_) {
        addSubview(accessoryView_);
    } else if (accessoryType_ != UITableViewCellAccessoryNone) {
        auto view = std::make_shared<SWCellAccessoryView>(accessoryType_);
        UIView* self = this;
        // The handler captures a raw pointer to the cell, valid because the cell owns the
        // accessory that owns this handler.
        accessoryToken_ = view->addTarget(UIControlEventTouchUpInside, [self](UIControl&, UIEvent*) {
            auto* cell = static_cast<UITableViewCell*>(self);
            if (cell->accessoryAction_) {
                // keep holds the cell alive while the action runs, so an action that removes the
                // row cannot free the cell under it.
                auto keep = cell->sharedView();
                cell->accessoryAction_(*cell);
            }
        });
        typeAccessory_ = view;
        addSubview(view);
    }
    setNeedsLayout();
}

void UITableViewCell::setAccessoryAction(std::function<void(UITableViewCell&)> action) { accessoryAction_ = std::move(action); }

// Applies at once, unanimated, so changing to none hides a shown selection immediately.
void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    selectionStyle_ = style;
    refreshSelection(false);
}

namespace {
// The platform's selected background: grey from iOS 7; below it the blue
// gradient (grey when the cell asks), in the older grouped row's shape.
class SWCellSelectedBackgroundView : public UIView {
public:
    // The current look is just a grey background colour; the older look is non-opaque and paints
    // its gradient in drawRect.
    explicit SWCellSelectedBackgroundView(CGRect frame) : UIView(frame) {
        if (!SWDrawsOlderLook()) setBackgroundColor(UIColor(0.85, 0.85, 0.85, 1));
        else setOpaque(false);
    }
    void drawRect(CGRect) override {
        auto* cell = dynamic_cast<UITableViewCell*>(superview());
        // Only the older look draws, and only while the view is a cell's subview, since it needs
        // the cell's shape and selection style.
        if (!SWDrawsOlderLook() || !cell) return;
        SWFillOlderSelection(cell->backgroundShape(), 0, bounds().size.height,
                             cell->selectionStyle() == UITableViewCellSelectionStyleGray);
    }
};
}  // namespace

// Calling the getter creates the default view sized to the current bounds if none exists.
std::shared_ptr<UIView> UITableViewCell::selectedBackgroundView() {
    if (!selectedBackgroundView_) selectedBackgroundView_ = std::make_shared<SWCellSelectedBackgroundView>(bounds());
    return selectedBackgroundView_;
}

// The new view is inserted at once by refreshSelection when the row already shows selected.
void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
    if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    refreshSelection(false);
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_ && backgroundView_->superview() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts the background beneath the selected background and content.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void UITableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    refreshSelection(animated);
}

void UITableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    refreshSelection(animated);
}

// The selected background sits under the content while selected or
// highlighted (unless the style is none); labels show their highlighted
// colours meanwhile.
// Animated, the selection fades out (a row deselected as its screen goes
// shows it going).
void UITableViewCell::refreshSelection(bool animated) {
    // Shown when selected or highlighted, unless the selection style is none.
    bool shown = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
    if (shown) {
        auto view = selectedBackgroundView();
        view->setFrame(bounds());
        // Inserted below the content view so the labels and image stay on top.
        if (view->superview() != this) insertSubviewBelow(view, contentView_.get());
        // Resets alpha without animation, since a fade-out still running from an earlier
        // deselection could have left it at 0.
        UIView::performWithoutAnimation([&] { view->setAlpha(1); });
        view->setNeedsDisplay();
    } else if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) {
        auto view = selectedBackgroundView_;
        // Fades only when asked, when animations are enabled and the cell is in a window;
        // otherwise the view is removed at once.
        if (animated && UIView::areAnimationsEnabled() && window()) {
            // The completion holds the cell weakly so a pending fade does not keep a released cell
            // alive.
            std::weak_ptr<UIResponder> weak = weak_from_this();
            UIView::animateWithDuration(kDeselectionDuration, [view] { view->setAlpha(0); }, [weak, view](bool) {
                auto cell = std::static_pointer_cast<UITableViewCell>(weak.lock());
                if (!cell) return;
                // Selected again meanwhile: it stays.
                if ((cell->selected_ || cell->highlighted_) && cell->selectionStyle_ != UITableViewCellSelectionStyleNone &&
                    view == cell->selectedBackgroundView_)
                    return;
                // Removes only if still this cell's subview, then restores alpha so the view is
                // ready to show again.
                if (view->superview() == cell.get()) view->removeFromSuperview();
                UIView::performWithoutAnimation([&] { view->setAlpha(1); });
            });
        } else {
            view->removeFromSuperview();
        }
    }
    if (SWDrawsOlderLook()) {
        // White text on the older blue (or grey) selection.
        if (!textLabel_->highlightedTextColor()) textLabel_->setHighlightedTextColor(UIColor::whiteColor());
        if (detailTextLabel_ && !detailTextLabel_->highlightedTextColor())
            detailTextLabel_->setHighlightedTextColor(UIColor::whiteColor());
        // The older accessory turns white on selection, so it must redraw with the new state.
        if (typeAccessory_) typeAccessory_->setNeedsDisplay();
    }
    textLabel_->setHighlighted(shown);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(shown);
}

// The animated flag is not used; leaving editing also hides any delete button.
void UITableViewCell::setEditing(bool editing, bool) {
    if (editing == editing_) return;
    editing_ = editing;
    if (!editing) setShowingDeleteConfirmation(false);
    // The editing control is made once, on first entry into editing, with its handler forwarding
    // taps to controlAction_.
    if (editing && !editingControl_) {
        auto control = std::make_shared<SWCellEditingControl>();
        control->setStyle(editingStyle_);
        UIView* self = this;
        controlToken_ = control->addTarget(UIControlEventTouchUpInside, [self](UIControl&, UIEvent*) {
            auto* cell = static_cast<UITableViewCell*>(self);
            if (cell->controlAction_) {
                auto keep = cell->sharedView();
                cell->controlAction_(*cell);
            }
        });
        editingControl_ = control;
    }
    if (editingControl_) {
        // Shown only while editing with a style other than none; otherwise it is taken out but
        // kept for later.
        bool shown = editing && editingStyle_ != UITableViewCellEditingStyleNone;
        if (shown && editingControl_->superview() != this) addSubview(editingControl_);
        if (!shown && editingControl_->superview() == this) editingControl_->removeFromSuperview();
    }
    refreshReorderControl();
}

void UITableViewCell::setShowsReorderControl(bool shows) {
    if (shows == showsReorderControl_) return;
    showsReorderControl_ = shows;
    refreshReorderControl();
}

void UITableViewCell::refreshReorderControl() {
    // The reorder control needs both edit mode and showsReorderControl; it is made on first need
    // and kept.
    bool shown = editing_ && showsReorderControl_;
    if (shown && !reorderControl_) reorderControl_ = std::make_shared<SWCellReorderControl>();
    if (reorderControl_) {
        if (shown && reorderControl_->superview() != this) addSubview(reorderControl_);
        if (!shown && reorderControl_->superview() == this) reorderControl_->removeFromSuperview();
    }
    setNeedsLayout();
}

void UITableViewCell::setEditingStyle(UITableViewCellEditingStyle style) {
    editingStyle_ = style;
    if (editingControl_) static_cast<SWCellEditingControl*>(editingControl_.get())->setStyle(style);
    // Clearing editing_ first stops setEditing from returning early, so the control is shown or
    // removed to suit the new style.
    if (editing_) {
        editing_ = false;
        setEditing(true, false);
    }
}

void UITableViewCell::setEditingActions(std::function<void(UITableViewCell&)> control,
                                        std::function<void(UITableViewCell&)> confirm) {
    controlAction_ = std::move(control);
    confirmAction_ = std::move(confirm);
}

// The delete button is created lazily, with its handler calling confirmAction_ while keeping the
// cell alive.
void UITableViewCell::setShowingDeleteConfirmation(bool showing, const std::string& title) {
    if (showing && !deleteButton_) {
        deleteButton_ = std::make_shared<SWCellDeleteButton>();
        UIView* self = this;
        deleteToken_ = deleteButton_->addTarget(UIControlEventTouchUpInside, [self](UIControl&, UIEvent*) {
            auto* cell = static_cast<UITableViewCell*>(self);
            if (cell->confirmAction_) {
                auto keep = cell->sharedView();
                cell->confirmAction_(*cell);
            }
        });
    }
    // The title is updated even when the button already shows, before the early return.
    if (showing) deleteButton_->setTitle(title, UIControlStateNormal);
    if (showing == showingDelete_) return;
    showingDelete_ = showing;
    if (showing) addSubview(deleteButton_);
    else if (deleteButton_) deleteButton_->removeFromSuperview();
    setNeedsLayout();
}

void UITableViewCell::setLayoutMargins(UIEdgeInsets margins) {
    layoutMargins_ = margins;
    setNeedsLayout();
}

void UITableViewCell::setSeparatorInset(UIEdgeInsets insets) {
    separatorInset_ = insets;
    setNeedsDisplay();
}

void UITableViewCell::setSeparator(std::optional<UIColor> colour, bool fullWidth, bool topLine) {
    // Unchanged settings skip the redraw.
    if (colour == separatorColour_ && fullWidth == separatorFullWidth_ && topLine == separatorTop_) return;
    separatorColour_ = colour;
    separatorFullWidth_ = fullWidth;
    separatorTop_ = topLine;
    setNeedsDisplay();
}

// Only the side insets matter here; zero where safe area insets are unsupported.
UIEdgeInsets UITableViewCell::sideSafeArea() const {
    if (!respondsToSafeAreaInsets()) return UIEdgeInsetsZero;
    const UIEdgeInsets safe = safeAreaInsets();
    return {0, safe.left, 0, safe.right};
}

void UITableViewCell::layoutSubviews() {
    CGRect b = bounds();
    CGFloat w = b.size.width, h = b.size.height;
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_ && selectedBackgroundView_->superview() == this) selectedBackgroundView_->setFrame(b);

    // Left: the editing control; right: the accessory (hidden while
    // editing) and the delete button, which pushes the content aside.
    // A row that shows its editing control always makes room for it (the
    // content would lie under it otherwise); asking not to indent only
    // keeps an editing row without a control where it is.
    // From iOS 11 the content, the controls and the accessory keep out of
    // the side safe area (a turned phone's sensor housing and corners);
    // backgrounds and the delete button still reach the edges.
    const UIEdgeInsets sides = sideSafeArea();
    // drawRect starts the separator after this left inset, so a change must redraw even though
    // nothing else moves.
    if (sides.left != separatorSafeLeft_) {
        separatorSafeLeft_ = sides.left;
        setNeedsDisplay();
    }
    bool controlShown = editing_ && editingStyle_ != UITableViewCellEditingStyleNone;
    // For example an editing row with the delete style and no safe area starts its content at 38;
    // an editing row with style none starts at 38 only when it indents.
    CGFloat left = sides.left + (controlShown || (editing_ && indentWhileEditing_) ? kEditingControlWidth : 0);
    CGFloat deleteWidth = 0;
    // Below iOS 7 the delete button stands inside the row instead: the
    // content stays where it is and ends before the button, and the
    // accessory and the reorder control give way to it.
    const bool olderDelete = showingDelete_ && SWDrawsOlderLook();
    CGFloat olderDeleteLeft = w;
    if (showingDelete_) {
        auto& button = static_cast<SWCellDeleteButton&>(*deleteButton_);
        button.applyLook();
        if (olderDelete) {
            // At least 64 wide, else the title's width plus 20; a 50-point title gives 70.
            const CGFloat bw = std::max(64.0, std::ceil(button.sizeThatFits(b.size).width) + 20);
            const CGFloat bh = SWCellDeleteButton::kOlderDeleteHeight;
            // With w 320, no safe area and a 70-point button, the button starts at 320 - 10 - 70 =
            // 240; in a 44-point row it sits at y 7.
            olderDeleteLeft = w - sides.right - kOlderMargin - bw;
            button.setFrame(CGRectMake(olderDeleteLeft, std::round((h - bh) / 2), bw, bh));
        } else {
            // A 45-point title gives max(82, 75) = 82; a 60-point one gives 90. It spans the full
            // row height at the right edge.
            deleteWidth = std::max(kDeleteButtonMinimumWidth, button.sizeThatFits(b.size).width + 30);
            button.setFrame(CGRectMake(w - deleteWidth, 0, deleteWidth, h));
        }
    }
    // The delete button pushes the whole row aside, control and all.
    if (controlShown) editingControl_->setFrame(CGRectMake(sides.left - deleteWidth, 0, kEditingControlWidth, h));
    UIView* accessory = accessoryView_ ? accessoryView_.get() : typeAccessory_.get();
    // The older delete button takes the accessory's place, so the accessory is hidden and ignored
    // below; the next layout without it unhides it.
    if (accessory && olderDelete) {
        accessory->setHidden(true);
        accessory = nullptr;
    }
    CGFloat right = w - sides.right;
    if (accessory) {
        accessory->setHidden(editing_);
        if (!editing_) {
            CGSize s = accessory->frame().size;
            // With w 320, margin 15 and an 8-point chevron, x is 297; with an 82-point delete
            // button it becomes 215.
            CGFloat x = w - sides.right - standardMargin() - s.width - deleteWidth;
            accessory->setFrame(CGRectMake(std::round(x), std::round((h - s.height) / 2), s.width, s.height));
            // A custom accessory view gets an 8-point gap before it, a drawn one 10.
            right = x - (accessoryView_ ? 8 : 10);
        }
    }
    // The reorder control takes the accessory's place while editing.
    bool reorderShown = editing_ && showsReorderControl_ && reorderControl_;
    if (reorderControl_) reorderControl_->setHidden(olderDelete);
    if (reorderShown && olderDelete) reorderShown = false;
    if (reorderShown) {
        // The control also slides left by deleteWidth, while right stays unshifted because the
        // content's origin absorbs the slide.
        reorderControl_->setFrame(CGRectMake(w - sides.right - kReorderControlWidth - deleteWidth, 0, kReorderControlWidth, h));
        right = w - sides.right - kReorderControlWidth;
    }
    // In the accessory case deleteWidth is added back, so the content keeps its width and only
    // slides: the chevron example gives 287 either way (287, or 205 + 82).
    CGFloat contentWidth = std::max(0.0, (olderDelete                  ? olderDeleteLeft
                                          : accessory && !editing_ ? right + deleteWidth
                                          : reorderShown            ? right
                                                                    : w - sides.right) -
                                             left);
    // The content's origin moves left by deleteWidth, which is how the delete button pushes the
    // row aside.
    contentView_->setFrame(CGRectMake(left - deleteWidth, 0, contentWidth, h));

    // Inside the content view, by style.
    CGFloat cw = contentWidth;
    // The larger of the layout margin and the look's standard margin, so content never starts
    // nearer the edge than the standard margin.
    CGFloat margin = std::max(layoutMargins().left, standardMargin());
    // No trailing margin when an accessory shows, since right already leaves its gap.
    CGFloat end = cw - (accessory && !editing_ ? 0 : standardMargin());
    CGFloat x = margin;
    if (auto image = imageView_->image()) {
        CGSize s = image->size();
        // A tall image is capped at the row height; text then starts after it plus a standard
        // margin, e.g. 15 + 29 + 15 = 59.
        s.height = std::min(s.height, h);
        imageView_->setFrame(CGRectMake(margin, std::round((h - s.height) / 2), s.width, s.height));
        imageView_->setHidden(false);
        x = margin + s.width + standardMargin();
    } else {
        imageView_->setHidden(true);
    }
    // An empty label measures as zero size, so a missing detail takes no room.
    auto fitted = [](UILabel& label, CGFloat width) {
        return label.text().empty() ? CGSizeZero : label.sizeThatFits({width, 1e6});
    };
    switch (style_) {
        case UITableViewCellStyleValue1: {
            CGSize d = fitted(*detailTextLabel_, end - x);
            // The detail is rounded up to whole points, capped to the space left, and
            // right-aligned at end; the title ends 8 points before it, or at end when the detail
            // is empty.
            d.width = std::min(std::ceil(d.width), end - x);
            detailTextLabel_->setFrame(CGRectMake(end - d.width, std::round((h - d.height) / 2), d.width, d.height));
            CGFloat textEnd = d.width > 0 ? end - d.width - 8 : end;
            textLabel_->setFrame(CGRectMake(x, 0, std::max(0.0, textEnd - x), h));
            break;
        }
        case UITableViewCellStyleValue2: {
            // A fixed 79-point title column from the margin; with margin 15 the split is at 94 and
            // the detail starts at 100.
            CGFloat split = margin + 79;
            textLabel_->setFrame(CGRectMake(margin, 0, split - margin, h));
            detailTextLabel_->setFrame(CGRectMake(split + 6, 0, std::max(0.0, end - split - 6), h));
            break;
        }
        case UITableViewCellStyleSubtitle: {
            CGFloat th = textLabel_->font().lineHeight(), dh = detailTextLabel_->font().lineHeight();
            if (detailTextLabel_->text().empty()) dh = 0;
            // The two lines are centred as one block; an empty detail takes no height, so the
            // title centres alone. With lines of 20 and 14 in a 44-point row, y is 5.
            CGFloat y = std::round((h - th - dh) / 2);
            textLabel_->setFrame(CGRectMake(x, y, std::max(0.0, end - x), th));
            detailTextLabel_->setFrame(CGRectMake(x, y + th, std::max(0.0, end - x), dh));
            break;
        }
        default: textLabel_->setFrame(CGRectMake(x, 0, std::max(0.0, end - x), h)); break;
    }
}

void UITableViewCell::drawRect(CGRect) {
    if (olderGrouped_) {
        // The row's part of the section: filled, bordered, and a line under
        // every row but the last.
        CGRect b = bounds();
        // Fills the rounded shape, draws a line under every row except the last, then strokes the
        // border over both.
        UIBezierPath shape = backgroundShape();
        if (fill_) {
            fill_->setFill();
            shape.fill();
        }
        if (separatorColour_ && !olderLast_) {
            separatorColour_->setFill();
            // The grouped separator stays one point in from each side, inside the border.
            UIRectFillUsingBlendMode(CGRectMake(1, b.size.height - 1, b.size.width - 2, 1), kCGBlendModeNormal);
        }
        kOlderBorder.setStroke();
        shape.stroke();
        return;
    }
    // No separator colour means no separator at all.
    if (!separatorColour_) return;
    CGRect b = bounds();
    separatorColour_->setFill();
    // The older systems had no separator insets: their lines run the
    // whole row.
    const bool full = separatorFullWidth_ || SWDrawsOlderLook();
    // With an inset of 15 and no safe area the line runs from 15 to the right edge less the right
    // inset.
    CGFloat start = full ? 0 : separatorSafeLeft_ + separatorInset_.left;
    CGFloat end = full ? b.size.width : b.size.width - separatorInset_.right;
    // A half-point line along the row's bottom edge.
    UIRectFillUsingBlendMode(CGRectMake(start, b.size.height - 0.5, end - start, 0.5), kCGBlendModeNormal);
    // The top line always spans the whole width, ignoring insets.
    if (separatorTop_) UIRectFillUsingBlendMode(CGRectMake(0, 0, b.size.width, 0.5), kCGBlendModeNormal);
}

std::string UITableViewCell::accessibilityLabel() const {
    std::string label = textLabel_->text();
    if (detailTextLabel_ && !detailTextLabel_->text().empty())
        label += label.empty() ? detailTextLabel_->text() : ", " + detailTextLabel_->text();
    // Falls back to UIView's label when both texts are empty.
    return label.empty() ? UIView::accessibilityLabel() : label;
}
