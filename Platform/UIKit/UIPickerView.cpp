#include "UIKit/UIPickerView.h"

#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"

UIPickerView::UIPickerView(CGRect frame) : UIView(CGRect{frame.origin, {frame.size.width > 0 ? frame.size.width : 320, 216}}) {
    setOpaque(false);
    setClipsToBounds(true);
}

void UIPickerView::setDataSource(UIPickerViewDataSource* source) {
    dataSource_ = source;
    reloadAllComponents();
}

void UIPickerView::setDelegate(UIPickerViewDelegate* delegate) {
    delegate_ = delegate;
    setNeedsDisplay();
}

long UIPickerView::numberOfComponents() const {
    return dataSource_ ? dataSource_->numberOfComponentsInPickerView(const_cast<UIPickerView&>(*this)) : 0;
}

long UIPickerView::numberOfRowsInComponent(long component) const {
    if (!dataSource_ || component < 0 || component >= numberOfComponents()) return 0;
    return dataSource_->numberOfRowsInComponent(const_cast<UIPickerView&>(*this), component);
}

void UIPickerView::syncComponents() {
    selected_.resize(static_cast<size_t>(std::max(0L, numberOfComponents())), 0);
    for (size_t c = 0; c < selected_.size(); ++c) {
        long rows = numberOfRowsInComponent(static_cast<long>(c));
        selected_[c] = rows > 0 ? std::clamp(selected_[c], 0L, rows - 1) : -1;
    }
}

void UIPickerView::reloadAllComponents() {
    syncComponents();
    setNeedsDisplay();
}

long UIPickerView::selectedRowInComponent(long component) const {
    if (component < 0 || static_cast<size_t>(component) >= selected_.size()) return -1;
    return selected_[static_cast<size_t>(component)];
}

void UIPickerView::selectRow(long row, long component, bool) {
    syncComponents();
    long rows = numberOfRowsInComponent(component);
    if (component < 0 || static_cast<size_t>(component) >= selected_.size() || rows <= 0) return;
    selected_[static_cast<size_t>(component)] = std::clamp(row, 0L, rows - 1);
    setNeedsDisplay();
}

void UIPickerView::choose(long row, long component) {
    long before = selectedRowInComponent(component);
    selectRow(row, component, true);
    long after = selectedRowInComponent(component);
    auto self = retainSelf();
    if (after >= 0 && after != before && delegate_) delegate_->didSelectRow(*this, after, component);
}

long UIPickerView::componentAt(CGPoint point) const {
    long count = numberOfComponents();
    if (count <= 0) return -1;
    long c = static_cast<long>(point.x / (bounds().size.width / count));
    return std::clamp(c, 0L, count - 1);
}

void UIPickerView::scrollRows(CGPoint point, long rows) {
    long component = componentAt(point);
    if (component < 0) return;
    choose(selectedRowInComponent(component) + rows, component);
}

void UIPickerView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) {
    CGPoint p = (*touches.begin())->locationInView(this);
    dragComponent_ = componentAt(p);
    dragStartY_ = p.y;
    dragOffset_ = 0;
    dragged_ = false;
}

void UIPickerView::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) {
    CGPoint p = (*touches.begin())->locationInView(this);
    dragOffset_ = p.y - dragStartY_;
    if (std::fabs(dragOffset_) > 4) dragged_ = true;
    setNeedsDisplay();
}

void UIPickerView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    long component = dragComponent_;
    dragComponent_ = -1;
    if (component < 0) return;
    CGPoint p = (*touches.begin())->locationInView(this);
    long current = selectedRowInComponent(component);
    if (dragged_) {
        // Dragging down brings earlier rows to the middle.
        choose(current - static_cast<long>(std::lround(dragOffset_ / kRowHeight)), component);
    } else {
        // A tap on a row away from the middle selects that row.
        long delta = static_cast<long>(std::floor((p.y - (bounds().size.height - kRowHeight) / 2) / kRowHeight));
        if (delta != 0) choose(current + delta, component);
    }
    dragOffset_ = 0;
    setNeedsDisplay();
}

void UIPickerView::touchesCancelled(const std::set<UITouch*>&, UIEvent*) {
    dragComponent_ = -1;
    dragOffset_ = 0;
    setNeedsDisplay();
}

void UIPickerView::drawRect(CGRect) {
    CGRect b = bounds();
    long components = numberOfComponents();
    CGFloat middle = (b.size.height - kRowHeight) / 2;
    // The dark appearance: white rows in the band, lighter greys away from
    // it, a grey band behind the selection.
    const bool dark = SWLookOfView(*this) == SWLook::Dark;
    if (dark) {
        UIColor(0.46, 0.46, 0.5, 0.24).setFill();
        UIBezierPath::bezierPathWithRoundedRect(CGRectMake(8, middle, b.size.width - 16, kRowHeight), 8).fill();
    }
    if (showsSelectionIndicator_ && !dark) {
        UIColor(0.8, 1).setFill();
        UIRectFillUsingBlendMode(CGRectMake(0, middle, b.size.width, 0.5), kCGBlendModeNormal);
        UIRectFillUsingBlendMode(CGRectMake(0, middle + kRowHeight - 0.5, b.size.width, 0.5), kCGBlendModeNormal);
    }
    if (components <= 0 || !delegate_) return;
    CGFloat width = b.size.width / components;
    NSStringDrawing::SWTextStyle style;
    style.font = UIFont::systemFontOfSize(21);
    style.alignment = NSTextAlignmentCenter;
    style.numberOfLines = 1;
    style.lineBreakMode = NSLineBreakByTruncatingTail;
    CGFloat lineHeight = style.font.lineHeight();
    for (long c = 0; c < components; ++c) {
        long rows = numberOfRowsInComponent(c);
        long selected = selectedRowInComponent(c);
        CGFloat offset = c == dragComponent_ ? dragOffset_ : 0;
        for (long r = 0; r < rows; ++r) {
            // The rows lie on a cylinder seen from the side: a row's flat
            // distance from the middle is an arc on it, so rows crowd and
            // flatten toward the top and bottom edges.
            const CGFloat flat = (r - selected) * kRowHeight + offset;
            const double radius = b.size.height / 2;
            const double angle = flat / radius;
            if (std::fabs(angle) >= M_PI / 2 - 0.05) continue;
            const double squash = std::cos(angle);
            const CGFloat centre = b.size.height / 2 + radius * std::sin(angle);
            const bool inBand = std::fabs(flat) < kRowHeight / 2;
            UIColor colour = inBand ? (dark ? UIColor::whiteColor() : UIColor::blackColor())
                                    : UIColor(dark ? 0.6 : 0.55, std::max(0.25, squash));
            std::string title = delegate_->titleForRow(*this, r, c);
            CGContextRef context = UIGraphicsGetCurrentContext();
            if (!context) continue;
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, 0, centre);
            CGContextScaleCTM(context, 1, squash);
            NSStringDrawing::drawText(title, CGRectMake(c * width + 4, -lineHeight / 2, width - 8, lineHeight), style, colour);
            CGContextRestoreGState(context);
        }
    }
}
