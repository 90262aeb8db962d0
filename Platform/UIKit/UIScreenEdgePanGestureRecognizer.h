#pragma once
// Recognizes a drag that starts at the left edge of its view (within 20
// points) and goes mostly rightwards; a touch that starts further in, or a
// drag that goes up, down or left first, fails it. Once it has recognized,
// the recognizers further in that were still waiting fail, so that a table
// under the edge neither scrolls nor swipes with it.

#include <functional>

#include "UIKit/UIPanGestureRecognizer.h"

class UIScreenEdgePanGestureRecognizer : public UIPanGestureRecognizer {
public:
    static constexpr CGFloat kEdgeWidth = 20;
    UIScreenEdgePanGestureRecognizer() = default;

    bool takesPrecedence() const override { return true; }
    // Asked as a touch goes down at the edge: false lets the touch go to
    // the views as if the recognizer were not there.
    void setShouldBegin(std::function<bool()> shouldBegin) { shouldBegin_ = std::move(shouldBegin); }

protected:
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    CGPoint down_;  // in the view's coordinates
    std::function<bool()> shouldBegin_;
};
