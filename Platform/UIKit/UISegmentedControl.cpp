#include "UIKit/UISegmentedControl.h"

#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"

namespace {
constexpr CGFloat kHeight = 29;
constexpr CGFloat kPadding = 14;  // on each side of a title
constexpr CGFloat kCorner = 4;
}  // namespace

UISegmentedControl::UISegmentedControl(std::vector<std::string> items) : UIControl(CGRectZero) {
    setOpaque(false);
    for (auto& item : items) segments_.push_back({std::move(item), true});
    UIView::setFrame(CGRectMake(0, 0, sizeThatFits(CGSizeZero).width, kHeight));
}

void UISegmentedControl::setSelectedSegmentIndex(long index) {
    selected_ = index >= 0 && static_cast<size_t>(index) < segments_.size() ? index : UISegmentedControlNoSegment;
    setNeedsDisplay();
}

std::string UISegmentedControl::titleForSegmentAtIndex(size_t index) const {
    return index < segments_.size() ? segments_[index].title : std::string();
}

void UISegmentedControl::setTitle(const std::string& title, size_t index) {
    if (index < segments_.size()) segments_[index].title = title;
    setNeedsDisplay();
}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, size_t index, bool) {
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<long>(index), {title, true});
    if (selected_ >= static_cast<long>(index)) ++selected_;
    setNeedsDisplay();
}

void UISegmentedControl::removeSegmentAtIndex(size_t index, bool) {
    if (index >= segments_.size()) return;
    segments_.erase(segments_.begin() + static_cast<long>(index));
    if (selected_ == static_cast<long>(index)) selected_ = UISegmentedControlNoSegment;
    else if (selected_ > static_cast<long>(index)) --selected_;
    setNeedsDisplay();
}

void UISegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = UISegmentedControlNoSegment;
    setNeedsDisplay();
}

void UISegmentedControl::setEnabled(bool enabled, size_t segment) {
    if (segment < segments_.size()) segments_[segment].enabled = enabled;
    setNeedsDisplay();
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(size_t index) const {
    return index < segments_.size() && segments_[index].enabled;
}

CGSize UISegmentedControl::sizeThatFits(CGSize) const {
    // Every segment is as wide as the widest title needs.
    CGFloat widest = 0;
    for (const auto& s : segments_) widest = std::max(widest, NSStringDrawing::sizeWithFont(s.title, font_).width);
    return {std::ceil((widest + 2 * kPadding) * segments_.size()), kHeight};
}

long UISegmentedControl::segmentAtPoint(CGPoint point) const {
    if (segments_.empty() || !CGRectContainsPoint(bounds(), point)) return -1;
    CGFloat width = bounds().size.width / segments_.size();
    return std::min(static_cast<long>(segments_.size()) - 1, static_cast<long>(point.x / width));
}

void UISegmentedControl::endTrackingWithTouch(UITouch* touch, UIEvent*) {
    if (!touch) return;
    long segment = segmentAtPoint(touch->locationInView(this));
    if (segment < 0 || !segments_[static_cast<size_t>(segment)].enabled) return;
    if (segment != selected_ || momentary_) {
        selected_ = segment;
        sendActionsForControlEvents(UIControlEventValueChanged);
        if (momentary_) selected_ = UISegmentedControlNoSegment;
        setNeedsDisplay();
    }
}

void UISegmentedControl::drawRect(CGRect) {
    UIColor tint = isEnabled() ? tintColor() : UIColor(0.6, 1);
    CGRect outline = CGRectInset(bounds(), 0.5, 0.5);
    size_t count = segments_.size();
    CGFloat width = count ? bounds().size.width / count : 0;
    if (selected_ >= 0) {
        CGContextRef context = UIGraphicsGetCurrentContext();
        CGContextSaveGState(context);
        tint.setFill();
        CGRect cell = CGRectMake(width * selected_, 0, width, bounds().size.height);
        UIBezierPath::bezierPathWithRoundedRect(outline, kCorner).addClip();
        UIRectFillUsingBlendMode(cell, kCGBlendModeNormal);
        CGContextRestoreGState(context);
    }
    tint.setStroke();
    auto frame = UIBezierPath::bezierPathWithRoundedRect(outline, kCorner);
    frame.stroke();
    for (size_t i = 1; i < count; ++i) {
        UIBezierPath divider;
        divider.moveToPoint({std::round(width * i) + 0.5, 0});
        divider.addLineToPoint({std::round(width * i) + 0.5, bounds().size.height});
        divider.stroke();
    }
    NSStringDrawing::SWTextStyle style;
    style.font = font_;
    style.alignment = NSTextAlignmentCenter;
    style.numberOfLines = 1;
    style.lineBreakMode = NSLineBreakByTruncatingTail;
    CGFloat lineHeight = font_.lineHeight();
    for (size_t i = 0; i < count; ++i) {
        UIColor colour = static_cast<long>(i) == selected_ ? UIColor::whiteColor() : tint;
        if (!segments_[i].enabled) colour = colour.colorWithAlphaComponent(0.3);
        CGRect cell = CGRectMake(width * i + 4, std::floor((bounds().size.height - lineHeight) / 2), width - 8, lineHeight);
        NSStringDrawing::drawText(segments_[i].title, cell, style, colour);
    }
}

std::string UISegmentedControl::accessibilityLabel() const {
    std::string own = UIView::accessibilityLabel();
    if (!own.empty()) return own;
    std::string all;
    for (const auto& s : segments_) all += (all.empty() ? "" : " ") + s.title;
    return all;
}
