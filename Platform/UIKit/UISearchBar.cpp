#include "UIKit/UISearchBar.h"

#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"

// The bar behind the field: grey (or the bar tint), a hairline below.
class UISearchBar::Background : public UIView {
public:
    explicit Background(UISearchBar& bar) : UIView(CGRectZero), bar_(bar) {
        setUserInteractionEnabled(false);
        setOpaque(false);
        setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
    void drawRect(CGRect) override {
        SWLook look = SWLookOfView(*this);
        if (look == SWLook::Older) {
            // The older bar: a grey-blue gradient (or one of the tint),
            // darker lines along its edges; it had no minimal style.
            CGRect b = bounds();
            UIColor base = bar_.barTintColor_.value_or(bar_.barStyle_ == UIBarStyleBlack ? UIColor(0.12, 1)
                                                                                             : UIColor(0.6, 0.66, 0.73, 1));
            auto mix = [](const UIColor& c, CGFloat t) {
                return UIColor(c.red() + (1 - c.red()) * t, c.green() + (1 - c.green()) * t, c.blue() + (1 - c.blue()) * t, 1);
            };
            SWFillWithVerticalGradient(UIBezierPath::bezierPathWithRect(b), 0, b.size.height,
                                       {{0, mix(base, 0.35)}, {1, base}});
            UIColor(0, 0.25).setFill();
            UIRectFillUsingBlendMode(CGRectMake(0, b.size.height - 1, b.size.width, 1), kCGBlendModeNormal);
            UIColor(1, 0.3).setFill();
            UIRectFillUsingBlendMode(CGRectMake(0, 0, b.size.width, 1), kCGBlendModeNormal);
            return;
        }
        if (bar_.searchBarStyle_ == UISearchBarStyleMinimal) return;
        if (bar_.barTintColor_ && bar_.barTintColor_->alpha() == 0) return;
        if (look == SWLook::Dark && !bar_.barTintColor_) {
            // The dark appearance's bar is black.
            UIColor(0.0, 1).setFill();
            UIRectFillUsingBlendMode(bounds(), kCGBlendModeNormal);
            return;
        }
        UIColor fill = bar_.barTintColor_.value_or(bar_.barStyle_ == UIBarStyleBlack ? UIColor(0.09, 1)
                                                                                       : UIColor(201 / 255.0, 201 / 255.0, 206 / 255.0, 1));
        fill.setFill();
        UIRectFillUsingBlendMode(bounds(), kCGBlendModeNormal);
        UIColor(0, 0.2).setFill();
        UIRectFillUsingBlendMode(CGRectMake(0, bounds().size.height - 0.5, bounds().size.width, 0.5), kCGBlendModeNormal);
    }

private:
    UISearchBar& bar_;  // the bar holds this view
};

// The rounded field with its magnifier. In the minimal style the field is
// translucent, so that it reads on a dark ground as on a light one.
class UISearchBar::Field : public UITextField {
public:
    explicit Field(UISearchBar& bar) : UITextField(CGRectZero), bar_(bar) {
        setOpaque(false);
        setClearButtonMode(UITextFieldViewModeWhileEditing);
        setFont(UIFont::systemFontOfSize(14));
        setReturnKeyType(UIReturnKeySearch);
    }
    // The default style centres the magnifier and the placeholder in the
    // field until editing begins, as the device does; text goes left.
    bool centresPlaceholder() const {
        // The older field keeps its magnifier and placeholder at the left.
        return bar_.searchBarStyle_ != UISearchBarStyleMinimal && !isEditing() && text().empty() && !SWDrawsOlderLook();
    }
    CGRect textRectForBounds(CGRect b) const override {
        CGRect r = UITextField::textRectForBounds(b);
        CGFloat left = 26;
        if (centresPlaceholder()) {
            NSStringDrawing::SWTextStyle style;
            style.font = font();
            style.numberOfLines = 1;
            CGFloat group = 20 + std::ceil(NSStringDrawing::sizeOfText(placeholder(), 0, style).width);
            left = std::max<CGFloat>(26, std::round((b.size.width - group) / 2) + 20 - r.origin.x);
        }
        r.origin.x += left;
        r.size.width -= left;
        return r;
    }
    void drawRect(CGRect rect) override {
        CGRect b = bounds();
        SWLook look = SWLookOfView(*this);
        if (look == SWLook::Older) {
            // The older field: a white capsule with a grey rim and a shadow
            // inside its top edge.
            auto capsule = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(b, 0.5, 0.5), (b.size.height - 1) / 2);
            UIColor::whiteColor().setFill();
            capsule.fill();
            CGContextRef context = UIGraphicsGetCurrentContext();
            CGContextSaveGState(context);
            capsule.addClip();
            UIColor(0, 0.12).setFill();
            UIRectFillUsingBlendMode(CGRectMake(0, 0, b.size.width, 2), kCGBlendModeNormal);
            CGContextRestoreGState(context);
            UIColor(0.45, 1).setStroke();
            capsule.stroke();
        } else if (look == SWLook::Dark) {
            UIColor(0.46, 0.46, 0.5, 0.24).setFill();
            UIBezierPath::bezierPathWithRoundedRect(b, 10).fill();
        } else {
            (bar_.searchBarStyle_ == UISearchBarStyleMinimal ? UIColor(0.56, 0.24) : UIColor::whiteColor()).setFill();
            UIBezierPath::bezierPathWithRoundedRect(b, 5).fill();
        }
        (look == SWLook::Dark ? UIColor(0.92, 0.92, 0.96, 0.6) : UIColor(0.56, 1)).setStroke();
        UIBezierPath glass;
        glass.setLineWidth(1.3);
        CGPoint c{textRectForBounds(b).origin.x - 14, CGRectGetMidY(b) - 1.5};
        glass.addArcWithCenter(c, 5, 0, 2 * M_PI, true);
        glass.moveToPoint({c.x + 3.6, c.y + 3.6});
        glass.addLineToPoint({c.x + 7.5, c.y + 7.5});
        glass.stroke();
        UITextField::drawRect(rect);
    }

private:
    UISearchBar& bar_;  // the bar holds this view
};

UISearchBar::UISearchBar(CGRect frame) : UIView(CGRect{frame.origin, {frame.size.width, frame.size.height > 0 ? frame.size.height : 44}}) {
    setOpaque(false);
    background_ = std::make_shared<Background>(*this);
    background_->setFrame(bounds());
    addSubview(background_);
    field_ = std::make_shared<Field>(*this);
    field_->setPlaceholder("Search");
    field_->setDelegate(this);
    addSubview(field_);
    changeToken_ = field_->addTarget(UIControlEventEditingChanged, [this](UIControl&, UIEvent*) {
        auto self = retainSelf();
        if (delegate_) delegate_->textDidChange(*this, field_->text());
    });
    cancel_ = UIButton::buttonWithType(UIButtonTypeSystem);
    cancel_->setTitle("Cancel", UIControlStateNormal);
    cancel_->setHidden(true);
    cancelToken_ = cancel_->addTarget(UIControlEventTouchUpInside, [this](UIControl&, UIEvent*) {
        auto self = retainSelf();
        if (delegate_) delegate_->searchBarCancelButtonClicked(*this);
    });
    addSubview(cancel_);
}

void UISearchBar::setSearchBarStyle(UISearchBarStyle style) {
    searchBarStyle_ = style;
    background_->setNeedsDisplay();
    field_->setNeedsDisplay();
}

void UISearchBar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    background_->setNeedsDisplay();
}

void UISearchBar::setBarTintColor(std::optional<UIColor> color) {
    barTintColor_ = color;
    background_->setNeedsDisplay();
}

void UISearchBar::setShowsCancelButton(bool shows) {
    showsCancelButton_ = shows;
    cancel_->setHidden(!shows);
    setNeedsLayout();
}

void UISearchBar::layoutSubviews() {
    CGRect b = bounds();
    if (background_->superview() == this) background_->setFrame(b);
    CGFloat right = 8;
    if (showsCancelButton_) {
        CGSize size = cancel_->sizeThatFits(CGSizeZero);
        cancel_->setFrame(CGRectMake(b.size.width - size.width - 8, std::round((b.size.height - size.height) / 2), size.width, size.height));
        right += size.width + 8;
    }
    // The older field is a taller capsule.
    CGFloat fieldHeight = SWDrawsOlderLook() ? 31 : 28;
    field_->setFrame(CGRectMake(8, std::round((b.size.height - fieldHeight) / 2), std::max(0.0, b.size.width - 8 - right),
                                fieldHeight));
}

bool UISearchBar::textFieldShouldBeginEditing(UITextField&) { return !delegate_ || delegate_->searchBarShouldBeginEditing(*this); }

void UISearchBar::textFieldDidBeginEditing(UITextField&) {
    if (delegate_) delegate_->searchBarTextDidBeginEditing(*this);
}

void UISearchBar::textFieldDidEndEditing(UITextField&) {
    if (delegate_) delegate_->searchBarTextDidEndEditing(*this);
}

bool UISearchBar::textFieldShouldReturn(UITextField&) {
    if (delegate_) delegate_->searchBarSearchButtonClicked(*this);
    return true;
}

std::string UISearchBar::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    return own.empty() ? field_->accessibilityLabel() : own;
}
