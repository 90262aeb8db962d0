#include "View/Table/SWTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "Categories/UIColor+Additions.h"
#include "View/Theming/UIColor+SWColorScheme.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/UIImage.h"
#include "Categories/UIImage+Tools.h"

namespace {

bool beforeIOS7() { return NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0; }

// Icons up to this width line the text up in one column.
constexpr CGFloat kSmallIconWidth = 32;
constexpr CGFloat kIconTextGap = 10;
// Room kept between a value cell's text and its detail.
constexpr CGFloat kValueGap = 4;

// To whole points, keeping the size's own rounding (an icon 29 points high
// stays 29 points high).
CGRect rounded(CGRect r) {
    return CGRectMake(std::round(r.origin.x), std::round(r.origin.y), std::round(r.size.width), std::round(r.size.height));
}

}  // namespace

// ---- SWTableViewCell

SWTableViewCell::SWTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    themeSelectionColor_ = UIColorSWColorScheme::tableCellSelectionColor();
    UILabel* text = textLabel();
    text->setBackgroundColor(UIColor::clearColor());
    text->setTextColor(UIColorSWColorScheme::generalTextColor());
    text->setFont(defaultFont());
    text->setNumberOfLines(style == UITableViewCellStyleSubtitle ? 1 : 2);
    if (UILabel* detail = detailTextLabel()) {
        detail->setBackgroundColor(UIColor::clearColor());
        detail->setTextColor(UIColorSWColorScheme::generalInactiveColor());
    }
    setSelectable(true);
    setBackgroundColor(UIColorSWColorScheme::tableCellBackgroundColor());
}

UIFont SWTableViewCell::defaultFont() {
    CGFloat size = UIFont::systemFontSize();
    return beforeIOS7() ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
}

void SWTableViewCell::setSelectable(bool selectable) {
    selectable_ = selectable;
    if (beforeIOS7()) {
        setSelectionStyle(selectable ? UITableViewCellSelectionStyleBlue : UITableViewCellSelectionStyleNone);
        return;
    }
    if (selectable) {
        setSelectionStyle(UITableViewCellSelectionStyleDefault);
        installSelectionBackground();
    } else {
        setSelectionStyle(UITableViewCellSelectionStyleNone);
        setSelectedBackgroundView(nullptr);
    }
}

// A fresh background of the selection colour; without a colour the
// platform's own grey, so that a selected row still shows.
void SWTableViewCell::installSelectionBackground() {
    if (!themeSelectionColor_) {
        setSelectedBackgroundView(nullptr);
        return;
    }
    auto view = std::make_shared<UIView>(bounds());
    view->setBackgroundColor(themeSelectionColor_);
    setSelectedBackgroundView(view);
}

void SWTableViewCell::setThemeSelectionColor(std::optional<UIColor> color) {
    UIAppearanceRegistry::noteSet(*this, &SWTableViewCell::setThemeSelectionColor);
    if (color == themeSelectionColor_) return;
    themeSelectionColor_ = std::move(color);
    if (selectable_ && !beforeIOS7()) installSelectionBackground();
}

std::optional<UIColor> SWTableViewCell::themeDetailTextColor() const {
    if (UILabel* detail = detailTextLabel()) return detail->textColor();
    return std::nullopt;
}

void SWTableViewCell::setThemeTextColor(const UIColor& color) {
    UIAppearanceRegistry::noteSet(*this, &SWTableViewCell::setThemeTextColor);
    textLabel()->setTextColor(color);
}

void SWTableViewCell::setThemeBackgroundColor(std::optional<UIColor> color) {
    UIAppearanceRegistry::noteSet(*this, &SWTableViewCell::setThemeBackgroundColor);
    setBackgroundColor(std::move(color));
}

void SWTableViewCell::setThemeDetailTextColor(const UIColor& color) {
    UIAppearanceRegistry::noteSet(*this, &SWTableViewCell::setThemeDetailTextColor);
    if (UILabel* detail = detailTextLabel()) detail->setTextColor(color);
}

void SWTableViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    UIView* content = contentView();
    CGFloat h = content->bounds().size.height;
    UILabel* text = textLabel();
    UILabel* detail = detailTextLabel();

    // A value cell's detail shows whole, growing to the left (never further
    // than the text starts); a text that would run into it ends a little
    // before it.
    if (style() == UITableViewCellStyleValue1 && detail && !detail->text().empty()) {
        CGRect before = detail->frame();
        CGFloat right = CGRectGetMaxX(before);
        CGSize fit = detail->sizeThatFits(CGSizeMake(0, h));
        CGFloat width = std::min(fit.width, std::max<CGFloat>(0, right - text->frame().origin.x));
        detail->setFrame(rounded(CGRectMake(right - width, (h - fit.height) / 2, width, fit.height)));
        CGRect t = text->frame();
        CGRect d = detail->frame();
        CGFloat wanted = text->text().empty() ? 0 : text->sizeThatFits(CGSizeMake(0, h)).width;
        if (CGRectIntersectsRect(t, d) || t.origin.x + wanted > d.origin.x - kValueGap) {
            CGFloat textWidth = std::max<CGFloat>(0, d.origin.x - kValueGap - t.origin.x);
            text->setFrame(rounded(CGRectMake(t.origin.x, 0, textWidth, h)));
        }
    }

    // Icons sit in the middle of the height; small ones get a fixed column,
    // so that texts line up whatever the icon's width.
    UIImageView* icon = imageView();
    if (auto image = icon->image()) {
        CGRect f = icon->frame();
        f.origin.y = h / 2 - f.size.height / 2;
        icon->setFrame(rounded(f));
        if (image->size().width <= kSmallIconWidth) {
            CGFloat x = icon->convertPointToView(CGPointZero, text->superview()).x + kSmallIconWidth + kIconTextGap;
            CGRect t = text->frame();
            text->setFrame(rounded(CGRectMake(x, t.origin.y, t.size.width, t.size.height)));
            if (style() == UITableViewCellStyleSubtitle && detail) {
                CGRect d = detail->frame();
                detail->setFrame(rounded(CGRectMake(x, d.origin.y, d.size.width, d.size.height)));
            }
        }
    }

    // A centred text is centred on the whole cell, not on the content.
    if (text->textAlignment() == NSTextAlignmentCenter) {
        CGRect b = bounds();
        CGPoint centre = convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), text->superview());
        CGRect t = text->frame();
        text->setFrame(rounded(CGRectMake(centre.x - t.size.width / 2, centre.y - t.size.height / 2,
                                                 t.size.width, t.size.height)));
    }
}

// ---- SWTextFieldTableViewCell

SWTextFieldTableViewCell::SWTextFieldTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : SWTableViewCell(style, std::move(reuseIdentifier)) {
    textField_ = std::make_shared<UITextField>();
    textField_->setBorderStyle(UITextBorderStyleNone);
    textField_->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    textField_->setAutocorrectionType(UITextAutocorrectionTypeNo);
    textField_->setClearButtonMode(UITextFieldViewModeAlways);
    textField_->setContentVerticalAlignment(UIControlContentVerticalAlignmentCenter);
    textField_->setFont(UIFont::systemFontOfSize(15));
    contentView()->addSubview(textField_);
    setSelectable(false);
}

void SWTextFieldTableViewCell::layoutSubviews() {
    SWTableViewCell::layoutSubviews();
    CGRect content = contentView()->frame();
    CGFloat w = content.size.width, h = content.size.height;
    UILabel* text = textLabel();
    if (text->text().empty()) {
        text->setFrame(CGRectZero);
    } else {
        text->setFrame(CGRectMake(text->frame().origin.x, text->frame().origin.y, 0.3 * w, h));
    }
    CGFloat x = CGRectGetMaxX(text->frame()) + 15;
    CGFloat end = w;
    if (!accessoryView() && accessoryType() == UITableViewCellAccessoryNone) end -= 5;
    textField_->setFrame(CGRectMake(x, 0.05 * h, std::max<CGFloat>(0, end - x), 0.9 * h));
}

// ---- SWFilePathTableViewCell

SWFilePathTableViewCell::SWFilePathTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : SWTextFieldTableViewCell(style, std::move(reuseIdentifier)) {
    browseButton_ = std::make_shared<UIButton>(UIButtonTypeCustom, CGRectZero);
    if (beforeIOS7()) {
        browseButton_->setImage(UIImage::imageNamed("SearchIconOld"), UIControlStateNormal);
        browseButton_->setShowsTouchWhenHighlighted(true);
    } else {
        auto icon = UIImage::imageNamed("SearchIcon");
        UIColor tint = UIColorSWColorScheme::generalTintColor();
        browseButton_->setImage(UIImageTools::color(icon, tint), UIControlStateNormal);
        browseButton_->setImage(UIImageTools::color(icon, UIColorAdditions::darkerColor(tint)),
                                UIControlStateHighlighted);
    }
    contentView()->addSubview(browseButton_);
}

void SWFilePathTableViewCell::layoutSubviews() {
    SWTextFieldTableViewCell::layoutSubviews();
    CGSize content = contentView()->frame().size;
    CGFloat w = content.width, h = content.height;
    browseButton_->setFrame(CGRectMake(w - h, 0, h, h));
    CGRect f = textField()->frame();
    textField()->setFrame(CGRectMake(f.origin.x, f.origin.y, std::max<CGFloat>(0, w - f.origin.x - h + 5), f.size.height));
}
