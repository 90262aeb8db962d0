// Touches through the window: controls' target-action for each control
// event, gesture recognizers, and the responder chain.
#include <gtest/gtest.h>

#include "UIKitTestSupport.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIPanGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"

namespace {

// Every test starts with a key, visible window holding a 50 by 50 control at (100, 100), so the
// control covers x and y from 100 to 150.
class UIEventTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    UIEventTest() {
        window->makeKeyAndVisible();
        control->setFrame({100, 100, 50, 50});
        window->addSubview(control);
    }
    // Records the events every action of the control sees.
    UIActionToken record(unsigned events) {
        // Adds one to count on each call of the action; the caller keeps the returned token, since
        // the action lasts only as long as it does.
        return control->addTarget(events, [this](UIControl&, UIEvent*) { ++count; });
    }
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIControl> control = std::make_shared<UIControl>();
    int count = 0;
};

TEST_F(UIEventTest, ControlEventsFollowTheFinger) {
    std::vector<unsigned> seen;
    std::vector<UIActionToken> tokens;
    // Each of the nine events gets its own action that records its constant, so seen lists a
    // step's events in the order they fire.
    for (unsigned e : {UIControlEventTouchDown, UIControlEventTouchDownRepeat, UIControlEventTouchDragInside,
                       UIControlEventTouchDragOutside, UIControlEventTouchDragEnter, UIControlEventTouchDragExit,
                       UIControlEventTouchUpInside, UIControlEventTouchUpOutside, UIControlEventTouchCancel})
        tokens.push_back(control->addTarget(e, [&seen, e](UIControl&, UIEvent*) { seen.push_back(e); }));

    // One touch phase of one finger and what it must cause: the events in firing order and the
    // highlight afterwards.
    struct Step {
        int finger;
        UITouchPhase phase;
        CGPoint point;
        std::vector<unsigned> events;
        bool highlighted;
    };
    // With the control's right edge at 150 and 70 points of slack, x = 200 still counts as inside,
    // while x = 300 (past 220) is outside; only a move that crosses that line adds DragExit or
    // DragEnter to the drag event.
    const Step steps[] = {
        {0, UITouchPhaseBegan, {120, 120}, {UIControlEventTouchDown}, true},
        {0, UITouchPhaseMoved, {130, 130}, {UIControlEventTouchDragInside}, true},
        // 70 points of slack around the control still count as inside.
        {0, UITouchPhaseMoved, {200, 130}, {UIControlEventTouchDragInside}, true},
        {0, UITouchPhaseMoved, {300, 130}, {UIControlEventTouchDragOutside, UIControlEventTouchDragExit}, false},
        {0, UITouchPhaseMoved, {130, 130}, {UIControlEventTouchDragInside, UIControlEventTouchDragEnter}, true},
        {0, UITouchPhaseEnded, {130, 130}, {UIControlEventTouchUpInside}, false},
        // A second tap at once is a repeat.
        {0, UITouchPhaseBegan, {130, 130}, {UIControlEventTouchDown, UIControlEventTouchDownRepeat}, true},
        {0, UITouchPhaseEnded, {300, 300}, {UIControlEventTouchUpOutside}, false},
        {1, UITouchPhaseBegan, {110, 110}, {UIControlEventTouchDown}, true},
        {1, UITouchPhaseCancelled, {110, 110}, {UIControlEventTouchCancel}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.point.x);
        // Cleared before each touch so that each step is compared against its own events only.
        seen.clear();
        window->injectTouch(step.finger, step.phase, step.point);
        EXPECT_EQ(seen, step.events);
        EXPECT_EQ(control->isHighlighted(), step.highlighted);
    }
}

TEST_F(UIEventTest, ActionsLastAsLongAsTheirTokensAndDisabledControlsTakeNothing) {
    auto token = record(UIControlEventTouchUpInside | UIControlEventValueChanged);
    // allControlEvents is the union of the events that have a live action.
    EXPECT_EQ(control->allControlEvents(), unsigned(UIControlEventTouchUpInside | UIControlEventValueChanged));
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(count, 1);
    // Dropping the token removes the action: nothing more is counted and no event is left
    // registered.
    token.reset();
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(control->allControlEvents(), 0u);

    // A disabled control lets the touch through to what is beneath.
    auto again = record(UIControlEventTouchUpInside);
    control->setEnabled(false);
    // Hit-testing passes over a disabled control, so the touch lands on the window and the action
    // below never runs.
    EXPECT_EQ(window->hitTest({120, 120}, nullptr), window.get());
    window->injectTouch(0, UITouchPhaseBegan, {120, 120});
    window->injectTouch(0, UITouchPhaseEnded, {120, 120});
    EXPECT_EQ(count, 1);
    // An action may remove its own control: the control stays alive until
    // its actions have run.
    control->setEnabled(true);
    // Takes the control out of the window and drops the fixture's pointer to it while its actions
    // are being sent.
    auto removing = control->addTarget(UIControlEventTouchUpInside, [this](UIControl& sender, UIEvent*) {
        sender.removeFromSuperview();
        control.reset();
    });
    window->injectTouch(0, UITouchPhaseBegan, {120, 120});
    window->injectTouch(0, UITouchPhaseEnded, {120, 120});
    // count reaches 2 through the again action, which runs in the same touch-up even though the
    // control has left both the window and the fixture.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(window->subviews().empty());
}

// Counts the touch callbacks its view receives, to show which touches the gesture recognizers
// cancel instead of letting them end.
class TouchCounter : public UIView {
public:
    using UIView::UIView;
    void touchesBegan(const std::set<UITouch*>&, UIEvent*) override { ++began; }
    void touchesEnded(const std::set<UITouch*>&, UIEvent*) override { ++ended; }
    void touchesCancelled(const std::set<UITouch*>&, UIEvent*) override { ++cancelled; }
    int began = 0, ended = 0, cancelled = 0;
};

TEST_F(UIEventTest, TapAndPanRecognizersTakeTheirGestures) {
    auto surface = std::make_shared<TouchCounter>(CGRectMake(0, 300, 300, 300));
    window->addSubview(surface);
    auto tap = std::make_shared<UITapGestureRecognizer>();
    auto pan = std::make_shared<UIPanGestureRecognizer>();
    int taps = 0;
    std::vector<UIGestureRecognizerState> panStates;
    // Hold the values seen at the pan's latest action call.
    CGPoint translation{}, velocity{};
    auto tapToken = tap->addTarget([&](UIGestureRecognizer&) { ++taps; });
    auto panToken = pan->addTarget([&](UIGestureRecognizer& r) {
        panStates.push_back(r.state());
        translation = pan->translationInView(surface.get());
        velocity = pan->velocityInView(surface.get());
    });
    surface->addGestureRecognizer(tap);
    surface->addGestureRecognizer(pan);

    // A tap: recognized at the lift; the view's touches are cancelled.
    window->injectTouch(0, UITouchPhaseBegan, {50, 350});
    // A move of 3 by 2 points is under the pan's 10-point start, so only the tap can be
    // recognized.
    window->injectTouch(0, UITouchPhaseMoved, {53, 352});
    window->injectTouch(0, UITouchPhaseEnded, {53, 352});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(panStates.empty());
    EXPECT_EQ(surface->began, 1);
    EXPECT_EQ(surface->ended, 0);
    // Recognizing the tap cancels the view's touch, so touchesEnded is never called.
    EXPECT_EQ(surface->cancelled, 1);
    EXPECT_EQ(tap->state(), UIGestureRecognizerStatePossible);  // ready for the next

    // A drag: the pan begins after 10 points, the tap fails.
    advance(1);
    window->injectTouch(0, UITouchPhaseBegan, {50, 350});
    // 5 points from the start: too little for the pan.
    window->injectTouch(0, UITouchPhaseMoved, {55, 350});
    EXPECT_TRUE(panStates.empty());
    // 20 points from the start begins the pan; its translation is measured from here, (70, 350).
    window->injectTouch(0, UITouchPhaseMoved, {70, 350});
    clock().advance(0.1);
    // 0.1 seconds after the move to (70, 350), the finger is at (90, 360): translation (20, 10),
    // velocity 20 / 0.1 = 200 and 10 / 0.1 = 100 points a second.
    window->injectTouch(0, UITouchPhaseMoved, {90, 360});
    window->injectTouch(0, UITouchPhaseEnded, {90, 360});
    EXPECT_EQ(panStates, (std::vector<UIGestureRecognizerState>{UIGestureRecognizerStateBegan, UIGestureRecognizerStateChanged,
                                                              UIGestureRecognizerStateEnded}));
    EXPECT_EQ(translation, CGPointMake(20, 10));
    EXPECT_NEAR(velocity.x, 200, 1e-6);
    EXPECT_NEAR(velocity.y, 100, 1e-6);
    EXPECT_EQ(taps, 1);
    // The drag's touch was cancelled for the view too, once the pan took it.
    EXPECT_EQ(surface->cancelled, 2);

    // A tap recognizer further out leaves taps on a control to the control.
    auto outer = std::make_shared<UITapGestureRecognizer>();
    int outerTaps = 0;
    auto outerToken = outer->addTarget([&](UIGestureRecognizer&) { ++outerTaps; });
    window->addGestureRecognizer(outer);
    auto ups = record(UIControlEventTouchUpInside);
    advance(1);
    window->injectTouch(0, UITouchPhaseBegan, {120, 120});
    window->injectTouch(0, UITouchPhaseEnded, {120, 120});
    // The control's action runs and the window's tap recognizer does not fire, though the touch
    // began inside the window.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(outerTaps, 0);
}

class Responder : public UIView {
public:
    using UIView::UIView;
    // accepts and letsGo let each test switch whether the view may take first responder or give it
    // up.
    bool canBecomeFirstResponder() const override { return accepts; }
    bool canResignFirstResponder() const override { return letsGo; }
    bool accepts = true, letsGo = true;
};

TEST_F(UIEventTest, FirstResponderAndTheChain) {
    auto a = std::make_shared<Responder>(), b = std::make_shared<Responder>();
    EXPECT_FALSE(a->becomeFirstResponder());  // not in a window yet
    window->addSubview(a);
    window->addSubview(b);
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_EQ(UIResponder::currentFirstResponder(), a);
    a->letsGo = false;
    // b cannot take over while a refuses to resign.
    EXPECT_FALSE(b->becomeFirstResponder());
    a->letsGo = true;
    EXPECT_TRUE(b->becomeFirstResponder());
    // Taking first responder makes the previous one resign.
    EXPECT_FALSE(a->isFirstResponder());
    // Leaving the window resigns.
    b->removeFromSuperview();
    EXPECT_FALSE(b->isFirstResponder());
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);
    b->accepts = false;
    // Back in the window but refusing, b still cannot become first responder.
    window->addSubview(b);
    EXPECT_FALSE(b->becomeFirstResponder());
    // The chain: view, superview, window.
    EXPECT_EQ(control->nextResponder(), window.get());
    EXPECT_EQ(window->nextResponder(), nullptr);
}

}  // namespace
