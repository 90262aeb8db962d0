/*
 * Dispatches actions registered per event mask and turns touches into control events. A touch that
 * begins highlights the control and sends touch-down; each move re-tests inside against bounds
 * grown 70 points a side; the end sends touch-up inside or outside; a cancel sends touch-cancel.
 * The highlighted, disabled and selected flags form the state mask that subclasses read.
 */
#include "UIKit/UIControl.h"

#include "UIKit/UIEvent.h"

UIActionToken UIControl::addTarget(unsigned controlEvents, Action action) {
    auto entry = std::make_shared<Registration>();
    entry->events = controlEvents;
    entry->action = std::move(action);
    actions_.push_back(entry);
    return UIActionToken(entry);
}

unsigned UIControl::allControlEvents() const {
    unsigned events = 0;
    for (const auto& a : actions_)
        if (!a->removed) events |= a->events;
    return events;
}

// Removed entries are pruned, then a copy is iterated so actions may add or remove registrations
// mid-send; removed is checked again because an earlier action may remove a later entry.
void UIControl::sendActionsForControlEvents(unsigned controlEvents, UIEvent* event) {
    auto self = retainSelf();
    std::erase_if(actions_, [](const auto& a) { return a->removed; });
    auto actions = actions_;
    for (const auto& entry : actions)
        if (!entry->removed && (entry->events & controlEvents) && entry->action) entry->action(*this, event);
}

void UIControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling also drops the highlight.
    if (!enabled) highlighted_ = false;
    setNeedsDisplay();
    setNeedsLayout();
}

void UIControl::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
    setNeedsLayout();
}

void UIControl::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
    setNeedsLayout();
}

// Example: enabled, highlighted and selected gives UIControlStateNormal | Highlighted | Selected.
unsigned UIControl::state() const {
    unsigned s = UIControlStateNormal;
    if (highlighted_) s |= UIControlStateHighlighted;
    if (!enabled_) s |= UIControlStateDisabled;
    if (selected_) s |= UIControlStateSelected;
    return s;
}

UIView* UIControl::hitTest(CGPoint point, UIEvent* event) {
    // A disabled control takes no touches; they go to what lies beneath.
    if (!enabled_) return nullptr;
    return UIView::hitTest(point, event);
}

// Example: in a 44×44 control, x from −70 to 114 counts as inside.
bool UIControl::isInsideForTracking(CGPoint point) const {
    return CGRectContainsPoint(CGRectInset(bounds(), -70, -70), point);
}

void UIControl::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    auto self = retainSelf();
    UITouch& touch = **touches.begin();
    touchInside_ = true;
    tracking_ = beginTrackingWithTouch(touch, event);
    setHighlighted(true);
    // A multi-tap sends touch-down and touch-down-repeat in one pass.
    if (touch.tapCount() > 1) sendActionsForControlEvents(UIControlEventTouchDown | UIControlEventTouchDownRepeat, event);
    else sendActionsForControlEvents(UIControlEventTouchDown, event);
}

void UIControl::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    auto self = retainSelf();
    UITouch& touch = **touches.begin();
    bool inside = isInsideForTracking(touch.locationInView(this));
    bool wasInside = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_) tracking_ = continueTrackingWithTouch(touch, event);
    unsigned events = inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside;
    // Enter or exit is added only on the move that crosses: leaving sends DragOutside|DragExit,
    // and the next outside move sends DragOutside alone.
    if (inside != wasInside) events |= inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit;
    sendActionsForControlEvents(events, event);
}

void UIControl::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    auto self = retainSelf();
    UITouch& touch = **touches.begin();
    bool inside = isInsideForTracking(touch.locationInView(this));
    touchInside_ = inside;
    // Once beginTracking or continueTracking has returned false, endTracking is skipped.
    if (tracking_) endTrackingWithTouch(&touch, event);
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
    // Cleared after the send, so touch-up actions run with it still set.
    touchInside_ = false;
}

void UIControl::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    auto self = retainSelf();
    if (tracking_) cancelTrackingWithEvent(event);
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEventTouchCancel, event);
}
