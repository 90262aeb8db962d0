// The drawn keyboard's state (plane, shift, appearance, margins) and its
// touches: the key held down and what a tap on a key does.
#include "UIKit/SWKeyboardHost+Internal.h"

#include <optional>
#include <set>
#include <vector>

#include "QuartzCore/CAAnimation.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIToolbar.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITraitCollection.h"

// Starts again for a new responder: letters, shift off, the return
// key's title and the appearance from its traits.
void SWKeyboardView::reset(UIResponder& responder) {
    plane_ = SWKeyboardPlaneLetters;
    shifted_ = false;
    capsLocked_ = false;
    lastShiftTap_.reset();
    release();
    auto* traits = dynamic_cast<UITextInputTraits*>(&responder);
    returnKeyType_ = traits ? traits->returnKeyType() : UIReturnKeyDefault;
    UIKeyboardAppearance appearance = traits ? traits->keyboardAppearance() : UIKeyboardAppearanceDefault;
    auto* view = dynamic_cast<UIView*>(&responder);
    dark_ = appearance == UIKeyboardAppearanceDark ||
            (appearance == UIKeyboardAppearanceDefault && view && view->traitCollection().userInterfaceStyle == UIUserInterfaceStyleDark);
    // The dark ground is see-through, blurred like the bars.
    SWSetBarBackdrop(*this, dark_ ? kDarkKeyboardGround : kKeyboardGround);
    setNeedsDisplay();
}

// The room the keys leave free: a turned phone's side safe area, and
// the strip along the bottom of the phones with the sensor housing
// (the home indicator's; in portrait the last row stands above it with
// the globe and dictation in the strip, from iOS 11).
void SWKeyboardView::setMargins(UIEdgeInsets margins, bool stripKeys) {
    if (margins == margins_ && stripKeys == stripKeys_) return;
    margins_ = margins;
    stripKeys_ = stripKeys;
    setNeedsDisplay();
}

// What a tap on the key does; the responder gets typed text through
// UIKeyInput.
void SWKeyboardView::press(const SWKeyboardKey& key) {
    auto responder = UIResponder::currentFirstResponder();
    auto* input = dynamic_cast<UIKeyInput*>(responder.get());
    switch (key.kind) {
        case SWKeyboardKeyCharacter:
            if (input) input->insertText(key.title);
            if (shifted_ && !capsLocked_) shifted_ = false;
            break;
        case SWKeyboardKeySpace:
            if (input) input->insertText(" ");
            break;
        case SWKeyboardKeyReturn:
            if (input) input->insertText("\n");
            break;
        case SWKeyboardKeyDelete:
            if (input) input->deleteBackward();
            break;
        case SWKeyboardKeyShift: {
            // A second tap soon after the one that shifted locks
            // capitals; a tap while locked ends both.
            const double now = CACurrentMediaTime();
            const bool soon = lastShiftTap_ && now - *lastShiftTap_ <= kSWKeyboardCapsLockInterval;
            if (capsLocked_) {
                capsLocked_ = shifted_ = false;
            } else if (shifted_ && soon) {
                capsLocked_ = true;
            } else {
                shifted_ = !shifted_;
            }
            lastShiftTap_ = shifted_ && !capsLocked_ ? std::optional<double>(now) : std::nullopt;
            break;
        }
        case SWKeyboardKeyPlane:
            plane_ = plane_ == SWKeyboardPlaneLetters ? SWKeyboardPlaneNumbers : SWKeyboardPlaneLetters;
            shifted_ = capsLocked_ = false;
            break;
        case SWKeyboardKeyGlobe: break;      // no other keyboard to go to
        case SWKeyboardKeyDictation: break;  // nothing listens
        case SWKeyboardKeyDismiss:
            if (auto first = UIResponder::currentFirstResponder()) first->resignFirstResponder();
            return;
        case SWKeyboardKeySymbols:
            plane_ = plane_ == SWKeyboardPlaneNumbers ? SWKeyboardPlaneSymbols : SWKeyboardPlaneNumbers;
            break;
        case SWKeyboardKeyTab:
            if (input) input->insertText("\t");
            break;
        case SWKeyboardKeyCapsLock:
            capsLocked_ = shifted_ = !capsLocked_;
            lastShiftTap_.reset();
            break;
    }
    setNeedsDisplay();
}

// The key under the finger shows it is held (a character key its
// callout) until the finger lifts, when it is pressed, or leaves it.
void SWKeyboardView::touchesBegan(const std::set<UITouch*>& touches, UIEvent*) { hold((*touches.begin())->locationInView(this)); }
void SWKeyboardView::touchesMoved(const std::set<UITouch*>& touches, UIEvent*) { hold((*touches.begin())->locationInView(this)); }
void SWKeyboardView::touchesCancelled(const std::set<UITouch*>&, UIEvent*) { release(); }
void SWKeyboardView::touchesEnded(const std::set<UITouch*>& touches, UIEvent*) {
    auto key = keyAt((*touches.begin())->locationInView(this));
    release();
    if (key) press(*key);
}

// The nearest key takes a touch in a gap between keys, as on the
// device.
std::optional<SWKeyboardKey> SWKeyboardView::keyAt(CGPoint p) const {
    const std::vector<SWKeyboardKey> all = keys();
    const SWKeyboardKey* best = nullptr;
    CGFloat bestDistance = 1e9;
    for (const auto& key : all) {
        CGRect grown = CGRectInset(key.frame, -3, -6);
        if (!CGRectContainsPoint(grown, p)) continue;
        CGFloat dx = p.x - CGRectGetMidX(key.frame), dy = p.y - CGRectGetMidY(key.frame);
        CGFloat distance = dx * dx + dy * dy;
        if (CGRectContainsPoint(key.frame, p)) distance = -1;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &key;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

void SWKeyboardView::hold(CGPoint p) {
    auto key = keyAt(p);
    if (!key) {
        release();
        return;
    }
    if (key->title == pressed_.title && key->kind == pressed_.kind) return;
    pressed_ = *key;
    // A tablet's keys show no callout.
    if (key->kind == SWKeyboardKeyCharacter && SWInterfaceMetrics::isPhone())
        callout_->showForKey(*key, bounds().size.width, dark_ && !SWDrawsOlderLook());
    else
        callout_->setHidden(true);
    setNeedsDisplay();
}

void SWKeyboardView::release() {
    if (pressed_.title.empty()) return;
    pressed_ = SWKeyboardKey{};
    callout_->setHidden(true);
    setNeedsDisplay();
}

bool SWKeyboardView::isHeldFunctionKey(const SWKeyboardKey& key) const {
    return key.kind != SWKeyboardKeyCharacter && key.kind == pressed_.kind && key.title == pressed_.title;
}
