#include "UIKit/UIResponder.h"

namespace {

std::weak_ptr<UIResponder>& firstResponder() {
    static auto* responder = new std::weak_ptr<UIResponder>();
    return *responder;
}

UIResponder::FirstResponderListener gListener = nullptr;
// Set while the old first responder resigns for a new one, so that the
// listener hears of one change, not of an empty moment (the keyboard stays
// up between two text fields).
bool gHandingOver = false;

}  // namespace

UIResponder::~UIResponder() = default;

void UIResponder::setFirstResponderListener(FirstResponderListener listener) { gListener = listener; }

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponder().lock(); }

bool UIResponder::isFirstResponder() const { return firstResponder().lock().get() == this; }

bool UIResponder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !canBecomeFirstResponderNow()) return false;
    auto self = shared_from_this();  // kept while the old one resigns
    auto previous = firstResponder().lock();
    if (previous) {
        gHandingOver = true;
        bool resigned = previous->resignFirstResponder();
        gHandingOver = false;
        if (!resigned || previous->isFirstResponder()) return false;
    }
    firstResponder() = self;
    if (gListener) gListener(previous.get(), this);
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    auto self = shared_from_this();
    firstResponder().reset();
    if (gListener && !gHandingOver) gListener(this, nullptr);
    return true;
}

void UIResponder::touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}
