#pragma once
// Responders: objects that take events and may become the first responder,
// the one that typing goes to. Views, windows and (later) view controllers
// are responders; the chain runs from a view to its controller, its
// superview, its window and the application.
//
// The first responder is one per process, held weakly: a responder that
// goes away stops being it. Main thread only.

#include <memory>
#include <set>

class UIEvent;
class UITouch;
class UIView;

class UIResponder : public std::enable_shared_from_this<UIResponder> {
public:
    virtual ~UIResponder();

    // The next object of the chain, or nullptr at its end.
    virtual UIResponder* nextResponder() const { return nullptr; }

    // ---- first responder
    virtual bool canBecomeFirstResponder() const { return false; }
    // Asks the current first responder to resign first; answers whether this
    // responder is the first responder afterwards.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The first responder, or nullptr.
    static std::shared_ptr<UIResponder> currentFirstResponder();

    // What slides in from the bottom while this responder is first: a view
    // in place of the keyboard and one above it. None by default.
    virtual std::shared_ptr<UIView> inputView() const { return nullptr; }
    virtual std::shared_ptr<UIView> inputAccessoryView() const { return nullptr; }
    // Whether the responder takes typed text (and so shows a keyboard).
    virtual bool isTextInput() const { return false; }

    // ---- touches; by default each passes the event along the chain.
    virtual void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);

    // Told when the first responder changes (old and new may be nullptr);
    // the keyboard's host listens here. One listener; nullptr removes it.
    using FirstResponderListener = void (*)(UIResponder* previous, UIResponder* current);
    static void setFirstResponderListener(FirstResponderListener listener);

protected:
    UIResponder() = default;
    // A strong reference that keeps the object alive through a call that
    // runs outside code; empty while the object is still being made.
    std::shared_ptr<UIResponder> retainSelf() { return weak_from_this().lock(); }
    // Whether the responder may become first now (a view: only in a window).
    virtual bool canBecomeFirstResponderNow() const { return true; }
};
