/*
 * Builds bar button items and, for any item without a custom view, a private control that draws
 * and taps it. Each item stores its title, image, system item, style, width and colours, and every
 * setter calls changed(), which asks the generated view to redraw and its superview to lay out
 * again. view() returns the custom view, nothing for a space, or a single lazily made
 * SWBarButtonItemView that the item owns and that points back at the item only weakly. At draw
 * time the view takes its colour from the item's own tint and title colours, then the process-wide
 * appearance values, then the inherited tint; a tap reaches performAction(), which runs the action
 * only while the item is enabled.
 */
#include "UIKit/UIBarButtonItem.h"

#include <cmath>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIToolbar.h"

// True only when the foundation version number is at least the iOS 5.0 constant.
bool UIBarButtonItem::respondsToSetTintColor() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_5_0; }

namespace {

// Side of the square every glyph is drawn in, and the width a glyph item asks for before any bezel
// padding.
constexpr CGFloat kGlyph = 22;

// Returns the fixed word for the system items shown as text, else nullptr; callers then use the
// item's own title, image or glyph.
const char* systemTitle(int item) {
    switch (item) {
        case UIBarButtonSystemItemDone: return "Done";
        case UIBarButtonSystemItemCancel: return "Cancel";
        case UIBarButtonSystemItemEdit: return "Edit";
        case UIBarButtonSystemItemSave: return "Save";
        case UIBarButtonSystemItemUndo: return "Undo";
        case UIBarButtonSystemItemRedo: return "Redo";
        default: return nullptr;
    }
}

// Draws a system item's glyph in a 22-point square at the origin, in the
// current stroke and fill colour.
void drawGlyph(int item, CGRect r) {
    // Every coordinate is a fraction of the width s, and the height is taken to equal it. With s =
    // 22 at the origin, c = (11, 11) and the Add cross's arms run from 2.2 to 19.8.
    CGFloat x = r.origin.x, y = r.origin.y, s = r.size.width;
    CGPoint c{x + s / 2, y + s / 2};
    UIBezierPath p;
    p.setLineWidth(1.6);
    switch (item) {
        case UIBarButtonSystemItemAdd:
            p.moveToPoint({c.x - s * 0.4, c.y});
            p.addLineToPoint({c.x + s * 0.4, c.y});
            p.moveToPoint({c.x, c.y - s * 0.4});
            p.addLineToPoint({c.x, c.y + s * 0.4});
            p.stroke();
            break;
        case UIBarButtonSystemItemStop:
            p.moveToPoint({c.x - s * 0.33, c.y - s * 0.33});
            p.addLineToPoint({c.x + s * 0.33, c.y + s * 0.33});
            p.moveToPoint({c.x - s * 0.33, c.y + s * 0.33});
            p.addLineToPoint({c.x + s * 0.33, c.y - s * 0.33});
            p.stroke();
            break;
        case UIBarButtonSystemItemRefresh: {
            // Most of a circle, with an arrow head at its open end.
            p.addArcWithCenter(c, s * 0.36, -M_PI / 2 + 0.5, 1.5 * M_PI - 0.1, true);
            p.stroke();
            UIBezierPath head;
            // The arrow head sits where the arc starts, at angle -π/2 + 0.5 and radius 0.36s; with
            // s = 22 and c = (11, 11) that is about (14.8, 4.0).
            CGPoint tip{c.x + s * 0.36 * std::cos(-M_PI / 2 + 0.5), c.y + s * 0.36 * std::sin(-M_PI / 2 + 0.5)};
            head.moveToPoint({tip.x - s * 0.2, tip.y - s * 0.2});
            head.addLineToPoint({tip.x + s * 0.02, tip.y - s * 0.02});
            head.addLineToPoint({tip.x - s * 0.25, tip.y + s * 0.08});
            head.closePath();
            head.fill();
            break;
        }
        case UIBarButtonSystemItemSearch:
            // A ring set up and left of centre with radius 0.26s, then a handle running from 0.11s
            // to 0.38s down and right along the diagonal.
            p.addArcWithCenter({c.x - s * 0.08, c.y - s * 0.08}, s * 0.26, 0, 2 * M_PI, true);
            p.moveToPoint({c.x + s * 0.11, c.y + s * 0.11});
            p.addLineToPoint({c.x + s * 0.38, c.y + s * 0.38});
            p.stroke();
            break;
        case UIBarButtonSystemItemTrash:
            p.moveToPoint({x + s * 0.15, y + s * 0.22});
            p.addLineToPoint({x + s * 0.85, y + s * 0.22});
            p.moveToPoint({x + s * 0.4, y + s * 0.22});
            p.addLineToPoint({x + s * 0.4, y + s * 0.1});
            p.addLineToPoint({x + s * 0.6, y + s * 0.1});
            p.addLineToPoint({x + s * 0.6, y + s * 0.22});
            p.moveToPoint({x + s * 0.25, y + s * 0.22});
            p.addLineToPoint({x + s * 0.3, y + s * 0.92});
            p.addLineToPoint({x + s * 0.7, y + s * 0.92});
            p.addLineToPoint({x + s * 0.75, y + s * 0.22});
            p.stroke();
            break;
        case UIBarButtonSystemItemAction:
            p.moveToPoint({x + s * 0.35, y + s * 0.4});
            p.addLineToPoint({x + s * 0.2, y + s * 0.4});
            p.addLineToPoint({x + s * 0.2, y + s * 0.95});
            p.addLineToPoint({x + s * 0.8, y + s * 0.95});
            p.addLineToPoint({x + s * 0.8, y + s * 0.4});
            p.addLineToPoint({x + s * 0.65, y + s * 0.4});
            p.moveToPoint({c.x, y + s * 0.65});
            p.addLineToPoint({c.x, y + s * 0.05});
            p.moveToPoint({c.x - s * 0.15, y + s * 0.2});
            p.addLineToPoint({c.x, y + s * 0.05});
            p.addLineToPoint({c.x + s * 0.15, y + s * 0.2});
            p.stroke();
            break;
        case UIBarButtonSystemItemPlay:
        // Play and fast-forward share one filled triangle pointing right.
        case UIBarButtonSystemItemFastForward:
            p.moveToPoint({x + s * 0.25, y + s * 0.15});
            p.addLineToPoint({x + s * 0.8, c.y});
            p.addLineToPoint({x + s * 0.25, y + s * 0.85});
            p.closePath();
            p.fill();
            break;
        case UIBarButtonSystemItemRewind:
            p.moveToPoint({x + s * 0.75, y + s * 0.15});
            p.addLineToPoint({x + s * 0.2, c.y});
            p.addLineToPoint({x + s * 0.75, y + s * 0.85});
            p.closePath();
            p.fill();
            break;
        case UIBarButtonSystemItemPause:
            UIBezierPath::bezierPathWithRect(CGRectMake(x + s * 0.25, y + s * 0.15, s * 0.15, s * 0.7)).fill();
            UIBezierPath::bezierPathWithRect(CGRectMake(x + s * 0.6, y + s * 0.15, s * 0.15, s * 0.7)).fill();
            break;
        case SWBarButtonSystemItemPrevious:
        case SWBarButtonSystemItemNext: {
            // Arrows pointing left (back) and right (forward), as the
            // device draws these items in a browser's toolbar.
            CGFloat d = item == SWBarButtonSystemItemPrevious ? -1 : 1;
            if (SWDrawsOlderLook()) {
                // The older systems' solid triangles.
                p.moveToPoint({c.x - d * s * 0.25, c.y - s * 0.33});
                p.addLineToPoint({c.x + d * s * 0.3, c.y});
                p.addLineToPoint({c.x - d * s * 0.25, c.y + s * 0.33});
                p.closePath();
                p.fill();
                break;
            }
            // The newer look strokes an open chevron at width 2 instead of filling a triangle.
            p.setLineWidth(2);
            p.moveToPoint({c.x - d * s * 0.17, c.y - s * 0.35});
            p.addLineToPoint({c.x + d * s * 0.17, c.y});
            p.addLineToPoint({c.x - d * s * 0.17, c.y + s * 0.35});
            p.stroke();
            break;
        }
        default:
            // The other system items are drawn as a plain outlined square.
            p.moveToPoint({x + s * 0.2, y + s * 0.2});
            p.addLineToPoint({x + s * 0.8, y + s * 0.2});
            p.addLineToPoint({x + s * 0.8, y + s * 0.8});
            p.addLineToPoint({x + s * 0.2, y + s * 0.8});
            p.closePath();
            p.stroke();
            break;
    }
}

// The view of an item without a custom view: its title, image or glyph in
// the tint, faded while pressed; a tap runs the item's action.
class SWBarButtonItemView : public UIControl {
public:
    // The view holds its item only weakly because the item owns the view through itemView_; a
    // strong link would make a cycle. Each accessor locks it and gives an empty or false answer
    // once the item is gone.
    explicit SWBarButtonItemView(std::weak_ptr<UIBarButtonItem> item) : UIControl(CGRectZero), item_(std::move(item)) {
        setOpaque(false);
        // The token is kept in token_ for the view's lifetime; a tap runs the action only while
        // the item still exists.
        token_ = addTarget(UIControlEventTouchUpInside, [this](UIControl&, UIEvent*) {
            if (auto item = item_.lock()) item->performAction();
        });
    }

    // The bar the item stands on (a navigation bar or a toolbar), if any.
    UIView* bar() const {
        // Walks up through every ancestor, so an item nested in other views still finds its bar;
        // the nearest navigation bar or toolbar wins.
        for (UIView* v = superview(); v; v = v->superview())
            if (dynamic_cast<UINavigationBar*>(v) || dynamic_cast<UIToolbar*>(v)) return v;
        return nullptr;
    }
    bool standsOnDrawnBar() const {
        UIView* on = bar();
        if (!on) return false;
        auto ground = on->backgroundColor();
        // A bar with no background colour counts as drawn; only one whose background alpha is
        // exactly zero counts as clear.
        return !(ground && ground->alpha() == 0);
    }
    // A system item drawn as a glyph (stop, refresh, add...).
    bool isGlyph() const {
        auto item = item_.lock();
        // A system title such as Done makes title() non-empty, so those items are not glyphs; a
        // negative systemItem is excluded as well.
        return item && title().empty() && !item->image() && !item->isSpace() && item->systemItem() >= 0;
    }
    // Below iOS 7 bordered and done items, titled items on every bar and
    // glyphs on a navigation bar sit on a bezel of the bar's colour (blue
    // for done).
    bool drawsOlderBezel() const {
        auto item = item_.lock();
        // Only in the older look, and only for an item that shows a title or a glyph; an
        // image-only item never gets a bezel.
        if (!item || !SWDrawsOlderLook() || (title().empty() && !isGlyph())) return false;
        // Bordered and done items always get one; a plain item only when titled on any bar, or a
        // glyph on a navigation bar.
        if (item->style() != UIBarButtonItemStylePlain || isDone()) return true;
        UIView* on = bar();
        return on && (!title().empty() || dynamic_cast<UINavigationBar*>(on));
    }
    UIColor olderBezelColour() const {
        // Done items take a fixed blue whatever the bar looks like.
        if (isDone()) return UIColor(0.16, 0.38, 0.82, 1);
        UIView* on = bar();
        if (auto* navigation = dynamic_cast<UINavigationBar*>(on))
            return SWOlderBarItemColour(navigation->barStyle(), navigation->barTintColor());
        if (auto* toolbar = dynamic_cast<UIToolbar*>(on)) return SWOlderBarItemColour(toolbar->barStyle(), toolbar->barTintColor());
        // Outside any bar, the default style's colour with no tint.
        return SWOlderBarItemColour(UIBarStyleDefault, std::nullopt);
    }
    bool isDone() const {
        auto item = item_.lock();
        return item && (item->style() == UIBarButtonItemStyleDone || item->systemItem() == UIBarButtonSystemItemDone);
    }

    UIFont font() const {
        // The bezelled older look uses 12-point bold; otherwise 17 points, bold for done and save
        // items.
        if (drawsOlderBezel()) return UIFont::boldSystemFontOfSize(12);
        auto item = item_.lock();
        bool bold = item && (item->style() == UIBarButtonItemStyleDone || item->systemItem() == UIBarButtonSystemItemDone ||
                             item->systemItem() == UIBarButtonSystemItemSave);
        return bold ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17);
    }

    std::string title() const {
        auto item = item_.lock();
        if (!item) return {};
        // A system item's fixed word takes precedence over any title set on the item.
        if (const char* t = systemTitle(item->systemItem())) return t;
        return item->title();
    }

    CGSize sizeThatFits(CGSize) const override {
        auto item = item_.lock();
        if (!item) return CGSizeZero;
        // A positive explicit width wins over measured content; the height is always the bar
        // button height.
        if (item->width() > 0) return {item->width(), SWInterfaceMetrics::barButtonHeight()};
        std::string t = title();
        if (!t.empty()) {
            CGFloat width = NSStringDrawing::sizeWithFont(t, font()).width;
            // Measures the widest of the title and every possible title, so the button keeps one
            // width while its title switches among them.
            for (const auto& possible : item->possibleTitles())
                width = std::max(width, NSStringDrawing::sizeWithFont(possible, font()).width);
            // The bezel adds 8 points on each side: a title measuring 40.3 gives ceil 41 + 16 =
            // 57.
            return {std::ceil(width) + (drawsOlderBezel() ? 2 * 8 : 0), SWInterfaceMetrics::barButtonHeight()};
        }
        // An image item is exactly as wide as its image, with no padding.
        if (item->image()) return {item->image()->size().width, SWInterfaceMetrics::barButtonHeight()};
        return {kGlyph + (drawsOlderBezel() ? 2 * 8 : 0), SWInterfaceMetrics::barButtonHeight()};
    }

    void drawRect(CGRect) override {
        auto item = item_.lock();
        if (!item) return;
        // Behind an alert every colour of an enabled item greys, the
        // title's own colour too.
        const bool dimmed = tintAdjustmentMode() == UIViewTintAdjustmentModeDimmed;
        UIColor colour = tintColor();
        // The inherited tint is replaced by the item's own tint or else the appearance tint; a
        // title colour found below replaces either.
        if (auto own = item->tintColor() ? item->tintColor() : UIBarButtonItem::appearanceTintColor())
            colour = dimmed ? dimmedTintColor(*own) : *own;
        // Only state 0 (enabled) and 2 (disabled) are looked up, and a title colour is dimmed only
        // in state 0; a disabled item with no title colour falls back to half-alpha grey.
        const unsigned state = item->isEnabled() ? 0 : 2;
        if (auto c = item->titleTextColor(state)) colour = dimmed && state == 0 ? dimmedTintColor(*c) : *c;
        else if (auto a = UIBarButtonItem::appearanceTitleTextColor(state)) colour = dimmed && state == 0 ? dimmedTintColor(*a) : *a;
        else if (!item->isEnabled()) colour = UIColor(0.5, 0.5, 0.5, 0.5);
        // Pressing keeps the hue and cuts alpha to a fifth, so 1.0 becomes 0.2.
        if (isHighlighted()) colour = colour.colorWithAlphaComponent(colour.alpha() * 0.2);
        CGRect b = bounds();
        std::string t = title();
        if (drawsOlderBezel()) {
            // The bezel is one bar-button height, centred vertically and inset half a point; with
            // bounds 44 high and a height of 30, r starts at y = 7.5.
            CGRect r = CGRectInset(CGRectMake(0, std::round((b.size.height - SWInterfaceMetrics::barButtonHeight()) / 2), b.size.width, SWInterfaceMetrics::barButtonHeight()), 0.5, 0.5);
            SWDrawOlderBarBezel(UIBezierPath::bezierPathWithRoundedRect(r, 5), r, olderBezelColour(), isHighlighted());
            // The ink ignores every tint: white when enabled, half-alpha white when disabled.
            UIColor ink = item->isEnabled() ? UIColor::whiteColor() : UIColor(1, 0.5);
            if (t.empty()) {
                drawEmbossedGlyph(item->systemItem(), b, ink);
                return;
            }
            NSStringDrawing::SWTextStyle style;
            style.font = font();
            style.alignment = NSTextAlignmentCenter;
            style.numberOfLines = 1;
            CGFloat h = style.font.lineHeight();
            CGRect line = CGRectMake(0, std::round((b.size.height - h) / 2), b.size.width, h);
            // The title is drawn twice, a 45%-alpha black copy one point up and the ink on top,
            // for the engraved look.
            NSStringDrawing::drawText(t, CGRectOffset(line, 0, -1), style, UIColor(0, 0.45));
            NSStringDrawing::drawText(t, line, style, ink);
            return;
        }
        // The older bars' plain glyphs are white with a dark emboss unless
        // the item has a tint of its own; a bar made clear (a glyph standing
        // on a row, say) keeps the tint.
        if (SWDrawsOlderLook() && isGlyph() && !item->tintColor() && standsOnDrawnBar()) {
            // Highlighted and disabled glyphs both use half-alpha white.
            drawEmbossedGlyph(item->systemItem(), b, isHighlighted() ? UIColor(1, 0.5) : item->isEnabled() ? UIColor::whiteColor() : UIColor(1, 0.5));
            return;
        }
        // Sets the current colour for glyph strokes and fills; text receives the colour as an
        // argument.
        colour.set();
        if (!t.empty()) {
            NSStringDrawing::SWTextStyle style;
            style.font = font();
            style.alignment = NSTextAlignmentCenter;
            style.numberOfLines = 1;
            CGFloat h = style.font.lineHeight();
            NSStringDrawing::drawText(t, CGRectMake(0, std::round((b.size.height - h) / 2), b.size.width, h), style, colour);
        } else if (item->image()) {
            CGSize s = item->image()->size();
            // The image is centred at its natural size and never scaled to the bounds.
            item->image()->drawInRect(CGRectMake((b.size.width - s.width) / 2, (b.size.height - s.height) / 2, s.width, s.height));
        } else {
            drawGlyph(item->systemItem(), CGRectMake((b.size.width - kGlyph) / 2, (b.size.height - kGlyph) / 2, kGlyph, kGlyph));
        }
    }

    // A glyph in the ink over its dark shadow a point above (the older
    // bars' engraved look).
    static void drawEmbossedGlyph(int systemItem, CGRect b, const UIColor& ink) {
        // The shadow copy is drawn first so the ink covers all of it but the one-point offset.
        CGRect square = CGRectMake((b.size.width - kGlyph) / 2, (b.size.height - kGlyph) / 2, kGlyph, kGlyph);
        UIColor(0, 0.45).set();
        drawGlyph(systemItem, CGRectOffset(square, 0, -1));
        ink.set();
        drawGlyph(systemItem, square);
    }

    // drawRect depends on the inherited tint, and on the bar found through superviews, so each
    // change asks for a redraw.
    void tintColorDidChange() override { setNeedsDisplay(); }
    void didMoveToSuperview() override { setNeedsDisplay(); }
    std::string accessibilityLabel() const override {
        auto item = item_.lock();
        return item ? item->accessibilityLabel() : std::string();
    }

private:
    std::weak_ptr<UIBarButtonItem> item_;
    // Keeps the tap registration made in the constructor alive as long as the view.
    UIActionToken token_;
};

}  // namespace

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem, Action action)
    : systemItem_(systemItem), action_(std::move(action)) {
    // A system Done item also takes the done style, so style() and the bold font agree.
    if (systemItem == UIBarButtonSystemItemDone) style_ = UIBarButtonItemStyleDone;
}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIView> customView) : customView_(std::move(customView)) {}

// Only the generated view is refreshed, and only once created; its superview relays out because
// the item's size may have changed.
void UIBarButtonItem::changed() {
    if (itemView_) {
        itemView_->setNeedsDisplay();
        if (itemView_->superview()) itemView_->superview()->setNeedsLayout();
    }
}

void UIBarButtonItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void UIBarButtonItem::setPossibleTitles(std::vector<std::string> titles) {
    possibleTitles_ = std::move(titles);
    changed();
}

void UIBarButtonItem::setImage(std::shared_ptr<UIImage> image) {
    image_ = std::move(image);
    changed();
}

void UIBarButtonItem::setStyle(UIBarButtonItemStyle style) {
    style_ = style;
    changed();
}

void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> view) {
    customView_ = std::move(view);
    changed();
}

void UIBarButtonItem::setWidth(CGFloat width) {
    width_ = width;
    changed();
}

void UIBarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Keeps an already created control's enabled state in step; with no view yet the cast yields
    // null and nothing is set.
    if (auto* control = dynamic_cast<UIControl*>(itemView_.get())) control->setEnabled(enabled);
    changed();
}

void UIBarButtonItem::setTintColor(std::optional<UIColor> color) {
    tintColor_ = color;
    changed();
}

void UIBarButtonItem::setTitleTextColor(std::optional<UIColor> color, unsigned state) {
    // Passing nullopt removes the state's colour, so drawing falls back to the appearance colour.
    if (color) titleColors_.insert_or_assign(state, *color);
    else titleColors_.erase(state);
    changed();
}

std::optional<UIColor> UIBarButtonItem::titleTextColor(unsigned state) const {
    auto it = titleColors_.find(state);
    if (it == titleColors_.end()) return std::nullopt;
    return it->second;
}

namespace {

// Process-wide defaults read by every item view when it draws; setting them calls no changed(), so
// views already shown update only on their next redraw.
struct BarButtonItemAppearance {
    std::optional<UIColor> tintColor;
    std::map<unsigned, UIColor> titleColors;
};

BarButtonItemAppearance& itemAppearance() {
    // Created on first use and shared by all items.
    static BarButtonItemAppearance appearance;
    return appearance;
}

}  // namespace

void UIBarButtonItem::setAppearanceTintColor(std::optional<UIColor> color) { itemAppearance().tintColor = color; }

std::optional<UIColor> UIBarButtonItem::appearanceTintColor() { return itemAppearance().tintColor; }

void UIBarButtonItem::setAppearanceTitleTextColor(std::optional<UIColor> color, unsigned state) {
    if (color) itemAppearance().titleColors.insert_or_assign(state, *color);
    else itemAppearance().titleColors.erase(state);
}

std::optional<UIColor> UIBarButtonItem::appearanceTitleTextColor(unsigned state) {
    auto& colors = itemAppearance().titleColors;
    auto it = colors.find(state);
    if (it == colors.end()) return std::nullopt;
    return it->second;
}

// Clears the tint and every per-state title colour at once.
void UIBarButtonItem::resetAppearance() { itemAppearance() = {}; }

void UIBarButtonItem::performAction() {
    if (!enabled_ || !action_) return;
    // Holds the item and a copy of its action for the call, so the action may release the item or
    // replace its action while running; the item must be owned by a shared_ptr.
    auto self = shared_from_this();
    auto action = action_;
    action(*this);
}

std::string UIBarButtonItem::accessibilityLabel() const {
    if (const char* t = systemTitle(systemItem_)) return t;
    // The items drawn as a glyph are named as the system names them to
    // its assistive tools (which scripts and tests use as well).
    switch (systemItem_) {
        case UIBarButtonSystemItemAdd: return "Add";
        case UIBarButtonSystemItemStop: return "Stop";
        case UIBarButtonSystemItemRefresh: return "Refresh";
        case UIBarButtonSystemItemSearch: return "Search";
        // Any other item, custom or image ones included, uses its own title, which may be empty.
        default: return title_;
    }
}

std::shared_ptr<UIView> UIBarButtonItem::view() {
    if (customView_) return customView_;
    // A space item has no view, and nullptr is returned.
    if (isSpace()) return nullptr;
    if (!itemView_) {
        // Made once on the first call and reused; it starts with the item's enabled state because
        // setEnabled reaches only a view that already exists.
        auto view = std::make_shared<SWBarButtonItemView>(weak_from_this());
        view->setEnabled(enabled_);
        itemView_ = view;
    }
    return itemView_;
}
