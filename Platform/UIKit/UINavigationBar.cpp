#include "UIKit/UINavigationBar.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIControl.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIGraphics.h"

namespace {

constexpr CGFloat kMargin = 8;
constexpr CGFloat kGap = 8;

bool modernLook() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0; }

// The back button: a chevron and the title of the item below, in the tint;
// below iOS 7 a bordered button of the bar's colour with a pointed left end
// and the title in white; a tap runs the bar's back action.
class SWNavigationBackButton : public UIControl {
public:
    SWNavigationBackButton(std::string title, std::function<void()> action) : UIControl(CGRectZero), title_(std::move(title)) {
        setOpaque(false);
        token_ = addTarget(UIControlEventTouchUpInside, [action = std::move(action)](UIControl&, UIEvent*) {
            if (action) action();
        });
    }
    static UIFont font() { return modernLook() ? UIFont::systemFontOfSize(17) : UIFont::boldSystemFontOfSize(12); }
    CGSize sizeThatFits(CGSize) const override {
        CGFloat text = std::ceil(NSStringDrawing::sizeWithFont(title_, font()).width);
        return {text + (modernLook() ? 20 : olderPoint() + 2 * kOlderPadding), SWInterfaceMetrics::barButtonHeight()};
    }
    void drawRect(CGRect) override {
        if (!modernLook()) {
            drawOlder();
            return;
        }
        UIColor colour = tintColor();
        if (isHighlighted()) colour = colour.colorWithAlphaComponent(0.2);
        CGRect b = bounds();
        CGFloat mid = b.size.height / 2;
        UIBezierPath chevron;
        chevron.setLineWidth(3);
        chevron.moveToPoint({10, mid - 10});
        chevron.addLineToPoint({1.5, mid});
        chevron.addLineToPoint({10, mid + 10});
        colour.setStroke();
        chevron.stroke();
        NSStringDrawing::SWTextStyle style;
        style.font = font();
        style.numberOfLines = 1;
        CGFloat h = style.font.lineHeight();
        NSStringDrawing::drawText(title_, CGRectMake(20, std::round(mid - h / 2), b.size.width - 20, h), style, colour);
    }
    std::string accessibilityLabel() const override { return title_; }

private:
    static constexpr CGFloat kOlderPadding = 6;  // between the title and the ends
    // How far the pointed end reaches in: 12 points on the full-height
    // button, less on the lower one of a phone's landscape bar.
    static CGFloat olderPoint() { return std::round(SWInterfaceMetrics::barButtonHeight() * 0.4); }

    void drawOlder() {
        CGRect b = bounds();
        const CGFloat height = SWInterfaceMetrics::barButtonHeight(), point = olderPoint();
        CGRect r = CGRectInset(CGRectMake(0, std::round((b.size.height - height) / 2), b.size.width, height), 0.5, 0.5);
        const CGFloat x0 = r.origin.x, y0 = r.origin.y, x1 = CGRectGetMaxX(r), y1 = CGRectGetMaxY(r);
        const CGFloat mid = CGRectGetMidY(r), radius = 5;
        UIBezierPath arrow;
        arrow.moveToPoint({x0, mid});
        arrow.addLineToPoint({x0 + point - 1, y0 + 1});
        arrow.addArcWithCenter({x0 + point + 2, y0 + 3}, 3, 1.25 * M_PI, 1.5 * M_PI, true);
        arrow.addLineToPoint({x1 - radius, y0});
        arrow.addArcWithCenter({x1 - radius, y0 + radius}, radius, 1.5 * M_PI, 2 * M_PI, true);
        arrow.addLineToPoint({x1, y1 - radius});
        arrow.addArcWithCenter({x1 - radius, y1 - radius}, radius, 0, 0.5 * M_PI, true);
        arrow.addLineToPoint({x0 + point + 2, y1});
        arrow.addArcWithCenter({x0 + point + 2, y1 - 3}, 3, 0.5 * M_PI, 0.75 * M_PI, true);
        arrow.closePath();
        auto* bar = dynamic_cast<UINavigationBar*>(superview());
        UIColor base = bar ? SWOlderBarItemColour(bar->barStyle(), bar->barTintColor())
                           : SWOlderBarItemColour(UIBarStyleDefault, std::nullopt);
        SWDrawOlderBarBezel(arrow, r, base, isHighlighted());
        NSStringDrawing::SWTextStyle style;
        style.font = font();
        style.alignment = NSTextAlignmentCenter;
        style.numberOfLines = 1;
        style.lineBreakMode = NSLineBreakByTruncatingTail;
        CGFloat h = style.font.lineHeight();
        CGRect line = CGRectMake(point + kOlderPadding / 2, std::round(mid - h / 2),
                                 b.size.width - point - kOlderPadding, h);
        NSStringDrawing::drawText(title_, CGRectOffset(line, 0, -1), style, UIColor(0, 0.45));
        NSStringDrawing::drawText(title_, line, style, UIColor::whiteColor());
    }

    std::string title_;
    UIActionToken token_;
};

}  // namespace

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
    setOpaque(false);
    backdrop_ = std::make_shared<UIView>();
    backdrop_->setUserInteractionEnabled(false);
    addSubview(backdrop_);
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    titleLabel_->setBackgroundColor(std::nullopt);
    titleLabel_->setOpaque(false);
    addSubview(titleLabel_);
}

UINavigationBar::~UINavigationBar() {
    for (auto& item : items_) item->setChangeListener(nullptr);
}

void UINavigationBar::watch(const std::shared_ptr<UINavigationItem>& item) {
    UIView* self = this;
    item->setChangeListener([self] { static_cast<UINavigationBar*>(self)->itemsChanged(); });
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
    for (auto& item : items_) item->setChangeListener(nullptr);
    items_ = std::move(items);
    for (auto& item : items_) watch(item);
    itemsChanged();
}

void UINavigationBar::pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool) {
    if (!item) return;
    watch(item);
    items_.push_back(std::move(item));
    itemsChanged();
}

std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto item = std::move(items_.back());
    items_.pop_back();
    item->setChangeListener(nullptr);
    itemsChanged();
    return item;
}

void UINavigationBar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    itemsChanged();
}

void UINavigationBar::setBackgroundExtension(CGFloat extension) {
    backgroundExtension_ = extension;
    setNeedsLayout();
}

// From iOS 7 the bar's fill is a view of its own, so that it can reach up
// under the status bar; the hairline stays the bar's.
void UINavigationBar::updateBackdrop() {
    CGRect b = bounds();
    if (!modernLook() || (barTintColor_ && barTintColor_->alpha() == 0)) {
        backdrop_->setHidden(true);
        return;
    }
    backdrop_->setHidden(false);
    const UIColor fill = SWBarFillColor(SWShownBarStyle(*this, barStyle_), barTintColor_, isTranslucent());
    backdrop_->setBackgroundColor(fill);
    SWSetBarBackdrop(*backdrop_, fill);
    backdrop_->setFrame(CGRectMake(0, -backgroundExtension_, b.size.width, b.size.height - 0.5 + backgroundExtension_));
}

bool UINavigationBar::isTranslucent() const { return modernLook() && translucent_.value_or(true); }

void UINavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    setNeedsLayout();
    setNeedsDisplay();
    if (superview()) superview()->setNeedsLayout();
}

void UINavigationBar::setBarTintColor(std::optional<UIColor> color) {
    barTintColor_ = color;
    setNeedsLayout();
    setNeedsDisplay();
}

void UINavigationBar::setTitleTextColor(std::optional<UIColor> color) {
    titleTextColor_ = color;
    itemsChanged();
}

std::string UINavigationBar::backButtonTitle() const {
    UINavigationItem* below = backItem();
    if (!below) return {};
    if (below->backBarButtonItem()) return below->backBarButtonItem()->title();
    return below->title().empty() ? "Back" : below->title();
}

UIView* UINavigationBar::backButton() const { return backButton_.get(); }

// The views of the top item are made again whenever anything of it (or of
// the stack) changes; layout places them.
void UINavigationBar::itemsChanged() {
    for (auto& view : itemViews_)
        if (view->superview() == this) view->removeFromSuperview();
    itemViews_.clear();
    if (titleView_ && titleView_->superview() == this) titleView_->removeFromSuperview();
    titleView_.reset();
    if (backButton_) backButton_->removeFromSuperview();
    backButton_.reset();
    UINavigationItem* top = topItem();
    updateTitleLook();
    titleLabel_->setText(top && !top->titleView() ? top->title() : std::string());
    if (top) {
        if (top->titleView()) {
            titleView_ = top->titleView();
            addSubview(titleView_);
        }
        bool showBack = backItem() && !top->hidesBackButton() &&
                        (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
        if (showBack) {
            std::weak_ptr<UIView> weak = weakView();
            backButton_ = std::make_shared<SWNavigationBackButton>(backButtonTitle(), [weak] {
                auto bar = std::static_pointer_cast<UINavigationBar>(weak.lock());
                if (bar && bar->backAction_) {
                    auto action = bar->backAction_;
                    action();
                }
            });
            addSubview(backButton_);
        }
        for (const auto* list : {&top->leftBarButtonItems(), &top->rightBarButtonItems()})
            for (auto& item : *list)
                if (auto view = item->view()) {
                    itemViews_.push_back(view);
                    addSubview(view);
                }
    }
    setNeedsLayout();
    setNeedsDisplay();
}

CGSize UINavigationBar::sizeThatFits(CGSize size) const {
    return {size.width > 0 ? size.width : bounds().size.width, SWInterfaceMetrics::navigationBarHeight()};
}

// The title is white on the older bars and on black ones (which a bar in
// the dark style is), else black; asked again at layout, as the bar's
// interface style (or the older bar's height) may have changed since its
// items did.
void UINavigationBar::updateTitleLook() {
    bool dark = SWShownBarStyle(*this, barStyle_) == UIBarStyleBlack || !modernLook();
    UIColor colour = titleTextColor_.value_or(dark ? UIColor::whiteColor() : UIColor::blackColor());
    // Only a change draws the title again, so that layout can ask every pass.
    if (titleLabel_->textColor() != colour) titleLabel_->setTextColor(colour);
    // The older systems set the title smaller in a phone's lower landscape
    // bar.
    const UIFont font = UIFont::boldSystemFontOfSize(!modernLook() && SWInterfaceMetrics::isLandscapePhone() ? 16 : 17);
    if (!(titleLabel_->font() == font)) titleLabel_->setFont(font);
}

void UINavigationBar::layoutSubviews() {
    CGRect b = bounds();
    updateBackdrop();
    updateTitleLook();
    UINavigationItem* top = topItem();
    auto widthOf = [&](UIBarButtonItem& item, UIView& view) {
        if (item.width() > 0) return item.width();
        return item.customView() ? view.frame().size.width : view.sizeThatFits(b.size).width;
    };
    auto heightOf = [&](UIBarButtonItem& item, UIView& view) {
        CGFloat h = item.customView() ? std::min(view.frame().size.height, b.size.height) : SWInterfaceMetrics::barButtonHeight();
        return h > 0 ? h : b.size.height;
    };
    // The items keep out of the screen's side safe area (the sensor
    // housing and the rounded corners of a turned phone).
    const UIEdgeInsets safe = safeAreaInsets();
    CGFloat left = kMargin + safe.left, right = b.size.width - kMargin - safe.right;
    if (backButton_) {
        CGSize s = backButton_->sizeThatFits(b.size);
        s.width = std::min(s.width, b.size.width / 3);
        backButton_->setFrame(CGRectMake(left, std::round((b.size.height - s.height) / 2), s.width, s.height));
        left += s.width + kGap;
    }
    if (top) {
        for (auto& item : top->leftBarButtonItems()) {
            auto view = item->view();
            if (!view) continue;
            CGFloat w = widthOf(*item, *view), h = heightOf(*item, *view);
            view->setFrame(CGRectMake(left, std::round((b.size.height - h) / 2), w, h));
            left += w + kGap;
        }
        for (auto& item : top->rightBarButtonItems()) {
            auto view = item->view();
            if (!view) continue;
            CGFloat w = widthOf(*item, *view), h = heightOf(*item, *view);
            right -= w;
            view->setFrame(CGRectMake(right, std::round((b.size.height - h) / 2), w, h));
            right -= kGap;
        }
    }
    // The title is centred on the bar when it fits between the items,
    // else centred in the room they leave.
    UIView* title = titleView_ ? titleView_.get() : titleLabel_.get();
    CGSize size = titleView_ ? titleView_->frame().size : titleLabel_->sizeThatFits(b.size);
    CGFloat room = std::max(0.0, right - left);
    size.width = std::min(size.width, room);
    size.height = std::min(size.height, b.size.height);
    CGFloat x = (b.size.width - size.width) / 2;
    if (x < left) x = left;
    if (x + size.width > right) x = right - size.width;
    title->setFrame(CGRectMake(std::round(x), std::round((b.size.height - size.height) / 2), size.width, size.height));
}

void UINavigationBar::drawRect(CGRect) {
    CGRect b = bounds();
    if (barTintColor_ && barTintColor_->alpha() == 0) return;
    if (!modernLook()) {
        SWDrawOlderBarGround(b, barStyle_, barTintColor_, false);
        return;
    }
    bool black = SWShownBarStyle(*this, barStyle_) == UIBarStyleBlack;
    UIColor(0, black ? 0.6 : 0.3).setFill();
    UIRectFillUsingBlendMode(CGRectMake(0, b.size.height - 0.5, b.size.width, 0.5), kCGBlendModeNormal);
}
