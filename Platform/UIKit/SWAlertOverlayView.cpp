#include "UIKit/SWAlertOverlayView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/SWKeyboardHost.h"
#include "UIKit/SWLook.h"
#include "UIKit/SWStatusBar.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UITouch.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr CGFloat kCardWidth = 270;
constexpr CGFloat kOldCardWidth = 284;
constexpr CGFloat kButtonHeight = 44;
constexpr CGFloat kSheetButtonHeight = 57;
constexpr CGFloat kSheetMargin = 8;
// How a card spaces its parts (points): above the title, above each text
// field and its height, between the text (or the last field) and the
// buttons, the buttons' height and the room between stacked ones, below
// them, and the least room kept from the status bar and the keyboard.
struct CardSpacing {
    CGFloat top, fieldGap, field, buttonsGap, button, buttonsApart, bottom, edge;
};
constexpr CardSpacing kRelaxedCard{20, 12, 24, 20, 44, 0, 0, 6};
constexpr CardSpacing kOlderRelaxedCard{20, 12, 31, 14, 43, 8, 16, 6};
// Where the room is short (a phone in landscape with the keyboard up).
constexpr CardSpacing kSqueezedCard{8, 8, 24, 8, 44, 0, 0, 2};
constexpr CardSpacing kOlderSqueezedCard{6, 5, 26, 6, 30, 6, 6, 2};
// Between the older sunken message box's edge and its text.
constexpr CGFloat kMessageBoxPadding = 2;
const UIColor kRed(1, 0.23, 0.19, 1);
// The deviation, in points, of the blur behind the modern panels.
constexpr CGFloat kPanelBlurRadius = 10;
// A tablet's action sheet: a popover this wide, its arrow's size.
constexpr CGFloat kPopoverWidth = 304;
constexpr CGFloat kOldPopoverWidth = 272;
constexpr CGFloat kArrowWidth = 26;
constexpr CGFloat kArrowHeight = 13;

bool modernLook() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0; }

std::vector<SWAlertOverlayView*>& shown() {
    static auto* list = new std::vector<SWAlertOverlayView*>();
    return *list;
}

std::shared_ptr<UILabel> makeLabel(const UIFont& font, const UIColor& colour) {
    auto label = std::make_shared<UILabel>();
    label->setFont(font);
    label->setTextColor(colour);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakByWordWrapping);
    label->setBackgroundColor(std::nullopt);
    label->setOpaque(false);
    return label;
}

std::shared_ptr<UIView> hairline(bool dark) {
    auto line = std::make_shared<UIView>();
    line->setBackgroundColor(dark ? UIColor(1, 0.15) : UIColor(0, 0.2));
    line->setUserInteractionEnabled(false);
    return line;
}

CGFloat fittedHeight(UILabel& label, CGFloat width) {
    if (label.text().empty()) return 0;
    return std::ceil(label.sizeThatFits({width, 1e6}).height);
}

// The popover's arrow: a triangle in the panel's colour, its point toward
// the anchor.
class SWPopoverArrowView : public UIView {
public:
    explicit SWPopoverArrowView(UIColor colour) : colour_(colour) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    void setPointsUp(bool up) {
        if (up == up_) return;
        up_ = up;
        setNeedsDisplay();
    }
    void drawRect(CGRect) override {
        CGRect b = bounds();
        UIBezierPath arrow;
        const CGFloat tip = up_ ? 0 : b.size.height, base = up_ ? b.size.height : 0;
        arrow.moveToPoint({0, base});
        arrow.addLineToPoint({b.size.width / 2, tip});
        arrow.addLineToPoint({b.size.width, base});
        arrow.closePath();
        colour_.setFill();
        arrow.fill();
    }

private:
    UIColor colour_;
    bool up_ = true;
};

}  // namespace

SWAlertOverlayView::SWAlertOverlayView(CGRect frame, std::function<void(size_t)> pressed)
    : UIView(frame), pressed_(std::move(pressed)) {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setBackgroundColor(UIColor(0, modernLook() ? 0.4 : 0.5));
    setOpaque(false);
}

SWAlertOverlayView::~SWAlertOverlayView() {
    std::erase(shown(), this);
    restoreTintsBehind();
}

std::vector<SWAlertOverlayView*> SWAlertOverlayView::visibleAlerts() {
    std::vector<SWAlertOverlayView*> list;
    for (UIWindow* window : UIApplication::sharedApplication().windows())
        for (auto* overlay : shown())
            if (overlay->window() == window && !window->isHidden()) list.push_back(overlay);
    return list;
}

void SWAlertOverlayView::dimTintsBehind() {
    UIWindow* own = window();
    if (!own || !UIView::respondsToTintAdjustmentMode()) return;
    restoreTintsBehind();
    for (UIWindow* window : UIApplication::sharedApplication().windows()) {
        if (window->isHidden() || window->windowLevel() > own->windowLevel()) continue;
        for (const auto& view : window->subviews()) {
            if (view.get() == this || view->ownTintAdjustmentMode() != UIViewTintAdjustmentModeAutomatic) continue;
            view->setTintAdjustmentMode(UIViewTintAdjustmentModeDimmed);
            dimmed_.push_back(view);
        }
    }
}

void SWAlertOverlayView::restoreTintsBehind() {
    for (const auto& weak : dimmed_)
        if (auto view = weak.lock(); view && view->ownTintAdjustmentMode() == UIViewTintAdjustmentModeDimmed)
            view->setTintAdjustmentMode(UIViewTintAdjustmentModeAutomatic);
    dimmed_.clear();
}

void SWAlertOverlayView::didMoveToWindow() {
    std::erase(shown(), this);
    if (window()) shown().push_back(this);
}

void SWAlertOverlayView::setContent(SWAlertContent content) {
    content_ = std::move(content);
    rebuild();
}

UIView* SWAlertOverlayView::buttonView(size_t position) const {
    return position < buttons_.size() ? buttons_[position].get() : nullptr;
}

// The views are made again for new content; layout places them.
void SWAlertOverlayView::rebuild() {
    for (auto* list : {&buttons_}) list->clear();
    tokens_.clear();
    lines_.clear();
    if (panel_) panel_->removeFromSuperview();
    if (cancelPanel_) cancelPanel_->removeFromSuperview();
    bool modern = modernLook();
    dark_ = wantsDark();
    const bool dark = dark_;
    bool sheet = content_.sheet;
    panel_ = std::make_shared<UIView>();
    panel_->setClipsToBounds(true);
    const UIColor glass = dark ? UIColor(0.12, 0.12, 0.12, 0.9) : UIColor(0.97, 0.97, 0.97, 0.95);
    if (modern) {
        // Frosted glass: the dimmed screen behind, blurred, through a
        // nearly white wash (a nearly black one in the dark style).
        panel_->setBackgroundColor(glass);
        panel_->layer()->setBackdropBlurRadius(kPanelBlurRadius);
        panel_->layer()->setCornerRadius(13);
    } else if (sheet) {
        panel_->setBackgroundColor(UIColor(0.1, 0.1, 0.12, 0.93));
        if (isPopover()) panel_->layer()->setCornerRadius(8);
    } else {
        panel_->setBackgroundColor(UIColor(0.05, 0.11, 0.3, 0.9));
        panel_->layer()->setCornerRadius(10);
        panel_->layer()->setBorderWidth(2);
        panel_->layer()->setBorderColor(UIColor(1, 0.8));
    }
    if (arrow_) arrow_->removeFromSuperview();
    if (shadow_) shadow_->removeFromSuperview();
    arrow_.reset();
    shadow_.reset();
    if (isPopover()) {
        // A popover lifts off the undimmed screen on a soft shadow.
        const UIColor ground = modern ? (dark ? UIColor(0.12, 0.12, 0.12, 1) : UIColor(0.97, 0.97, 0.97, 1)) : UIColor(0.1, 0.1, 0.12, 1);
        shadow_ = std::make_shared<UIView>();
        shadow_->setUserInteractionEnabled(false);
        shadow_->setBackgroundColor(ground);
        shadow_->layer()->setCornerRadius(modern ? 13 : 8);
        shadow_->layer()->setShadowColor(UIColor::blackColor());
        shadow_->layer()->setShadowOpacity(modern ? 0.15f : 0.5f);
        shadow_->layer()->setShadowRadius(modern ? 16 : 8);
        shadow_->layer()->setShadowOffset(CGSizeMake(0, 4));
        addSubview(shadow_);
        arrow_ = std::make_shared<SWPopoverArrowView>(ground);
        addSubview(arrow_);
    }
    addSubview(panel_);
    cancelPanel_.reset();
    UIColor textColour = modern && !dark ? UIColor::blackColor() : UIColor::whiteColor();
    UIColor sheetTitle = modern ? UIColor(0.56, 1) : UIColor(0.85, 1);
    titleLabel_ = makeLabel(sheet ? UIFont::boldSystemFontOfSize(13) : UIFont::boldSystemFontOfSize(modern ? 17 : 18),
                            sheet ? sheetTitle : textColour);
    titleLabel_->setText(content_.title);
    messageLabel_ = makeLabel(UIFont::systemFontOfSize(sheet || modern ? 13 : 16), sheet ? sheetTitle : textColour);
    messageLabel_->setText(content_.message);
    // The message (with the title from iOS 7) scrolls where the card has
    // too little room for it (a phone in landscape with the keyboard up).
    textScroll_ = std::make_shared<UIScrollView>();
    textScroll_->setClipsToBounds(true);
    // Below iOS 7 the title of a card stays above its scrolling message.
    if (modern || sheet)
        textScroll_->addSubview(titleLabel_);
    else
        panel_->addSubview(titleLabel_);
    textScroll_->addSubview(messageLabel_);
    panel_->addSubview(textScroll_);
    for (auto& field : content_.textFields) {
        field->setFont(UIFont::systemFontOfSize(13));
        if (modern) {
            // The device's field: a hairline grey border, the text 4 points in.
            field->setBorderStyle(UITextBorderStyleNone);
            field->layer()->setBorderWidth(1 / std::max<CGFloat>(1, UIScreen::mainScreen().scale()));
            field->layer()->setBorderColor(UIColor(0.6, 1));
            field->setTextInset(4);
        } else {
            field->setBorderStyle(UITextBorderStyleRoundedRect);
        }
        field->setBackgroundColor(dark ? UIColor(0.11, 0.11, 0.12, 1) : UIColor::whiteColor());
        panel_->addSubview(field);
    }
    for (size_t i = 0; i < content_.buttons.size(); ++i) {
        const SWAlertButton& spec = content_.buttons[i];
        auto button = std::make_shared<UIButton>(UIButtonTypeCustom, CGRectZero);
        button->setTitle(spec.title, UIControlStateNormal);
        // The cancel button's title is semibold from iOS 7; every older
        // button's bold.
        CGFloat size = sheet && modern ? 20 : (modern ? 17 : 18);
        button->titleLabel()->setFont(!modern ? UIFont::boldSystemFontOfSize(size)
                                      : spec.kind == SWAlertButton::Cancel ? UIFont::systemFontOfSize(size, UIFontWeightSemibold)
                                                                           : UIFont::systemFontOfSize(size));
        UIColor colour = modern ? (spec.kind == SWAlertButton::Destructive ? (dark ? UIColor(1, 0.27, 0.23, 1) : kRed)
                                                                           : (dark ? UIColor(0.04, 0.52, 1, 1) : tintColor()))
                                : UIColor::whiteColor();
        if (!modern && sheet && spec.kind == SWAlertButton::Default) colour = UIColor::blackColor();
        button->setTitleColor(colour, UIControlStateNormal);
        button->setTitleColor(UIColor(0.56, 1), UIControlStateDisabled);
        button->setTitleColor(colour.colorWithAlphaComponent(0.3), UIControlStateHighlighted);
        button->setEnabled(spec.enabled);
        if (!modern) {
            UIColor fill = spec.kind == SWAlertButton::Destructive ? kRed
                           : spec.kind == SWAlertButton::Cancel   ? UIColor(sheet ? 0.2 : 1, sheet ? 1 : 0.1)
                           : sheet                                ? UIColor(0.92, 1)
                                                                  : UIColor(1, 0.2);
            button->setBackgroundColor(fill);
            button->layer()->setCornerRadius(6);
            button->layer()->setBorderWidth(1);
            button->layer()->setBorderColor(UIColor(sheet ? 0 : 1, 0.5));
        }
        size_t position = i;
        tokens_.push_back(button->addTarget(UIControlEventTouchUpInside, [this, position](UIControl&, UIEvent*) {
            auto keep = sharedView();
            if (pressed_) pressed_(position);
        }));
        // A popover shows no cancel button (a tap outside is the cancel);
        // from iOS 7 a sheet's cancel button stands apart in a panel of its
        // own.
        if (isPopover() && spec.kind == SWAlertButton::Cancel) {
            button->setHidden(true);
            panel_->addSubview(button);
        } else if (sheet && modern && spec.kind == SWAlertButton::Cancel) {
            cancelPanel_ = std::make_shared<UIView>();
            cancelPanel_->setBackgroundColor(dark ? UIColor(0.17, 0.17, 0.18, 1) : glass);
            cancelPanel_->layer()->setBackdropBlurRadius(kPanelBlurRadius);
            cancelPanel_->layer()->setCornerRadius(13);
            cancelPanel_->setClipsToBounds(true);
            cancelPanel_->addSubview(button);
            addSubview(cancelPanel_);
        } else {
            panel_->addSubview(button);
        }
        buttons_.push_back(button);
    }
    setNeedsLayout();
}

void SWAlertOverlayView::setAnchor(std::optional<CGRect> anchor) {
    const bool wasPopover = isPopover();
    anchor_ = anchor;
    setBackgroundColor(anchor ? UIColor::clearColor() : UIColor(0, modernLook() ? 0.4 : 0.5));
    // The cancel button and the arrow come and go with the popover.
    if (panel_ && isPopover() != wasPopover) rebuild();
    setNeedsLayout();
}

void SWAlertOverlayView::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (!isPopover() || touches.empty() || !panel_) {
        UIView::touchesEnded(touches, event);
        return;
    }
    if (CGRectContainsPoint(panel_->frame(), (*touches.begin())->locationInView(this))) return;
    auto keep = sharedView();
    for (size_t i = 0; i < content_.buttons.size(); ++i) {
        if (content_.buttons[i].kind != SWAlertButton::Cancel) continue;
        if (pressed_) pressed_(i);
        return;
    }
    if (outsideTap_) {
        auto handler = outsideTap_;
        handler();
    }
}

void SWAlertOverlayView::setPanelsOffset(CGFloat distance) {
    for (auto* panel : {panel_.get(), cancelPanel_.get()})
        if (panel) panel->setTransform(CGAffineTransformMakeTranslation(0, distance));
}

CGFloat SWAlertOverlayView::sheetHeight() {
    layoutIfNeeded();
    return bounds().size.height - (panel_ ? panel_->frame().origin.y : 0);
}

bool SWAlertOverlayView::wantsDark() const {
    return SWLookOfView(*this) == SWLook::Dark;
}

void SWAlertOverlayView::layoutSubviews() {
    if (!panel_) return;
    // The interface style it is shown in may differ from the one it was
    // made in.
    if (wantsDark() != dark_) rebuild();
    if (content_.sheet) layoutSheet();
    else layoutCard();
    if (anchor_) placePopover();
}

// Below the anchor when there is room, else above; kept on screen; a
// popover's arrow between the two, pointing at the anchor's middle.
void SWAlertOverlayView::placePopover() {
    CGRect b = bounds();
    CGSize size = panel_->bounds().size;
    const CGFloat gap = arrow_ ? kArrowHeight : 8;
    CGFloat y = CGRectGetMaxY(*anchor_) + gap;
    const bool below = y + size.height <= b.size.height - 8;
    if (!below) y = anchor_->origin.y - gap - size.height;
    CGFloat x = std::clamp(CGRectGetMidX(*anchor_) - size.width / 2, 8.0, std::max(8.0, b.size.width - 8 - size.width));
    y = std::clamp(y, 8.0, std::max(8.0, b.size.height - 8 - size.height));
    x = std::round(x);
    y = std::round(y);
    panel_->setCenter({x + size.width / 2, y + size.height / 2});
    if (shadow_) shadow_->setFrame(CGRectMake(x, y, size.width, size.height));
    if (!arrow_) return;
    const CGFloat tip = std::clamp(CGRectGetMidX(*anchor_), x + 20 + kArrowWidth / 2, x + size.width - 20 - kArrowWidth / 2);
    arrow_->setFrame(CGRectMake(std::round(tip - kArrowWidth / 2), below ? y - kArrowHeight : y + size.height, kArrowWidth,
                                kArrowHeight));
    static_cast<SWPopoverArrowView&>(*arrow_).setPointsUp(below);
}

void SWAlertOverlayView::layoutCard() {
    const CGRect b = bounds();
    const bool modern = modernLook();
    const CGFloat width = modern ? kCardWidth : kOldCardWidth;
    const CGFloat inner = width - 32;
    const size_t n = buttons_.size();
    // The room the card has: clear of the status bar, and above the
    // keyboard that a card with text fields brings up.
    const CGFloat keyboardTop =
        b.size.height - (content_.textFields.empty() ? 0 : SWKeyboardHost::drawnKeyboardHeight());
    const CGFloat statusBar = SWStatusBar::isShown() ? SWStatusBar::height() : 0;
    const CGFloat th = fittedHeight(*titleLabel_, inner), mh = fittedHeight(*messageLabel_, inner);
    const CGFloat textGap = th > 0 && mh > 0 ? 4 : 0;

    // The card at its ease; where that does not fit, the squeezed spacing,
    // in which the message scrolls in what is left (at least a line of
    // it): from iOS 7 together with the title, below it in a sunken box
    // of its own under the title.
    const CardSpacing relaxed = modern ? kRelaxedCard : kOlderRelaxedCard;
    const CardSpacing squeezed = modern ? kSqueezedCard : kOlderSqueezedCard;
    auto cardHeight = [&](const CardSpacing& s, CGFloat text) {
        CGFloat buttons = n == 2 ? s.button : n * s.button + (n > 0 ? (n - 1) * s.buttonsApart : 0);
        return s.top + text + content_.textFields.size() * (s.fieldGap + s.field) + s.buttonsGap + buttons + s.bottom;
    };
    const CGFloat fullText = th + textGap + mh;
    bool squeeze = cardHeight(relaxed, fullText) > keyboardTop - statusBar - 2 * relaxed.edge;
    const CardSpacing& spacing = squeeze ? squeezed : relaxed;
    const CGFloat room = keyboardTop - statusBar - 2 * spacing.edge;
    const CGFloat messageLine = messageLabel_->font().lineHeight();
    const bool boxed = squeeze && !modern && mh > 0;
    CGFloat shownText = fullText;
    if (squeeze) {
        const CGFloat leastText = boxed ? th + textGap + std::min(mh, messageLine) + 2 * kMessageBoxPadding
                                        : th + textGap + std::min(mh, messageLine);
        const CGFloat wholeText = boxed ? fullText + 2 * kMessageBoxPadding : fullText;
        shownText = std::clamp(room - cardHeight(spacing, 0), std::min(leastText, wholeText), wholeText);
        // From iOS 7 what shows of a message that scrolls ends where one of
        // its lines ends, none cut through its middle.
        if (modern && shownText < wholeText && messageLine > 0) {
            const CGFloat lines = std::max(1.0, std::floor((shownText - th - textGap) / messageLine + 1e-6));
            shownText = std::min(wholeText, th + textGap + lines * messageLine);
        }
    }

    // The title and message; from iOS 7 both in the scrolling area, below
    // it the title stands above it.
    CGFloat y = spacing.top;
    if (modern) {
        titleLabel_->setFrame(CGRectMake(16, y, inner, th));
        messageLabel_->setFrame(CGRectMake(16, y + th + textGap, inner, mh));
        textScroll_->setFrame(CGRectMake(0, 0, width, y + shownText));
        textScroll_->setContentSize(CGSizeMake(width, y + fullText));
        y += shownText;
    } else {
        titleLabel_->setFrame(CGRectMake(16, y, inner, th));
        y += th + textGap;
        const CGFloat box = shownText - th - textGap;
        if (boxed) {
            textScroll_->setFrame(CGRectMake(12, y, width - 24, box));
            messageLabel_->setFrame(CGRectMake(16 - 12, kMessageBoxPadding, inner, mh));
            textScroll_->setContentSize(CGSizeMake(width - 24, mh + 2 * kMessageBoxPadding));
        } else {
            textScroll_->setFrame(CGRectMake(0, y, width, box));
            messageLabel_->setFrame(CGRectMake(16, 0, inner, mh));
            textScroll_->setContentSize(CGSizeMake(width, box));
        }
        textScroll_->setBackgroundColor(boxed ? std::optional<UIColor>(UIColor(0, 0.3)) : std::nullopt);
        textScroll_->layer()->setBorderWidth(boxed ? 1 : 0);
        textScroll_->layer()->setBorderColor(UIColor(1, 0.3));
        textScroll_->layer()->setCornerRadius(boxed ? 4 : 0);
        y += box;
    }
    for (auto& field : content_.textFields) {
        y += spacing.fieldGap;
        field->setFrame(CGRectMake(16, y, inner, spacing.field));
        y += spacing.field;
    }
    y += spacing.buttonsGap;
    // Two buttons side by side, any other number stacked.
    for (auto& line : lines_) line->removeFromSuperview();
    lines_.clear();
    if (modern) {
        if (n == 2) {
            auto top = hairline(dark_), middle = hairline(dark_);
            top->setFrame(CGRectMake(0, y, width, 0.5));
            middle->setFrame(CGRectMake(width / 2, y, 0.5, spacing.button));
            buttons_[0]->setFrame(CGRectMake(0, y, width / 2, spacing.button));
            buttons_[1]->setFrame(CGRectMake(width / 2, y, width / 2, spacing.button));
            lines_ = {top, middle};
            y += spacing.button;
        } else {
            for (auto& button : buttons_) {
                auto line = hairline(dark_);
                line->setFrame(CGRectMake(0, y, width, 0.5));
                lines_.push_back(line);
                button->setFrame(CGRectMake(0, y, width, spacing.button));
                y += spacing.button;
            }
        }
    } else {
        if (n == 2) {
            CGFloat w = (width - 16 * 2 - 10) / 2;
            buttons_[0]->setFrame(CGRectMake(16, y, w, spacing.button));
            buttons_[1]->setFrame(CGRectMake(16 + w + 10, y, w, spacing.button));
            y += spacing.button;
        } else {
            for (size_t i = 0; i < n; ++i) {
                buttons_[i]->setFrame(CGRectMake(16, y, width - 32, spacing.button));
                y += spacing.button + (i + 1 < n ? spacing.buttonsApart : 0);
            }
        }
    }
    y += spacing.bottom;
    for (auto& line : lines_) panel_->addSubview(line);
    panel_->setBounds(CGRectMake(0, 0, width, y));
    // Centred above the keyboard, else in the screen, at least 20 points
    // down; kept clear of the keyboard first, then of the status bar.
    const CGFloat lowest = keyboardTop - spacing.edge - y / 2, highest = statusBar + spacing.edge + y / 2;
    CGFloat centre = std::max(y / 2 + 20, keyboardTop / 2);
    centre = std::min(centre, lowest);
    if (highest <= lowest) centre = std::max(centre, highest);
    panel_->setCenter({std::round(CGRectGetMidX(b)), std::round(centre)});
}

void SWAlertOverlayView::layoutSheet() {
    CGRect b = bounds();
    bool modern = modernLook();
    CGFloat width = isPopover() ? (modern ? kPopoverWidth : kOldPopoverWidth)
                    : modern    ? b.size.width - 2 * kSheetMargin
                                : b.size.width;
    // From iOS 8 a phone in landscape keeps the sheet as wide as in
    // portrait, centred.
    if (modern && NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0 && SWInterfaceMetrics::isLandscapePhone()) {
        CGSize screen = UIScreen::mainScreen().bounds().size;
        width = std::min(width, std::min(screen.width, screen.height) - 2 * kSheetMargin);
    }
    const CGFloat left = std::round((b.size.width - width) / 2);
    CGFloat inner = width - 32;
    CGFloat y = 0;
    bool heading = !content_.title.empty() || !content_.message.empty();
    if (heading) {
        y = 14;
        CGFloat th = fittedHeight(*titleLabel_, inner);
        titleLabel_->setFrame(CGRectMake(16, y, inner, th));
        y += th;
        CGFloat mh = fittedHeight(*messageLabel_, inner);
        if (mh > 0 && th > 0) y += 2;
        messageLabel_->setFrame(CGRectMake(16, y, inner, mh));
        y += mh + 14;
    } else {
        titleLabel_->setFrame(CGRectZero);
        messageLabel_->setFrame(CGRectZero);
    }
    textScroll_->setFrame(CGRectMake(0, 0, width, y));
    textScroll_->setContentSize(CGSizeMake(width, y));
    for (auto& line : lines_) line->removeFromSuperview();
    lines_.clear();
    UIButton* cancel = nullptr;
    if (!modern) y += 8;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto& button = buttons_[i];
        if (button->isHidden()) continue;  // a popover's cancel button
        if (cancelPanel_ && button->superview() == cancelPanel_.get()) {
            cancel = button.get();
            continue;
        }
        if (modern) {
            if (y > 0) {
                auto line = hairline(dark_);
                line->setFrame(CGRectMake(0, y, width, 0.5));
                lines_.push_back(line);
            }
            button->setFrame(CGRectMake(0, y, width, kSheetButtonHeight));
            y += kSheetButtonHeight;
        } else {
            // The cancel button keeps a little more room above it.
            if (content_.buttons[i].kind == SWAlertButton::Cancel) y += 8;
            button->setFrame(CGRectMake(20, y, width - 40, 44));
            y += 44 + 8;
        }
    }
    if (!modern) y += 8;
    for (auto& line : lines_) panel_->addSubview(line);
    // Above the home indicator's area where the screen has one.
    CGFloat bottom = b.size.height - (modern ? std::max(kSheetMargin, SWInterfaceMetrics::screenSafeAreaInsets().bottom) : 0);
    if (cancel) {
        cancelPanel_->setFrame(CGRectMake(left, bottom - kSheetButtonHeight, width, kSheetButtonHeight));
        cancel->setFrame(CGRectMake(0, 0, width, kSheetButtonHeight));
        bottom -= kSheetButtonHeight + kSheetMargin;
    }
    panel_->setBounds(CGRectMake(0, 0, width, y));
    panel_->setCenter({left + width / 2, bottom - y / 2});
}
