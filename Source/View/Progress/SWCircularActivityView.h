#pragma once
// An activity ring: startSpinning grows an arc to fillSize and then turns it
// for ever; stopSpinningWithSuccess completes the ring and draws a check
// mark or a cross; reset empties it. A spin that was asked for comes back
// when the application becomes active again. Main thread only.
//
// Spinning: isSpinning set, the arc growing (stroke animation), then the
// endless turn ("spinRotationAnimation"). A grow that had not finished when
// the spinner was stopped starts no turn.

#include <memory>

#include "Foundation/NSNotificationCenter.h"
#include "View/Progress/SWCircularIndicatorView.h"
#include "View/Progress/SWGlyphView.h"

inline constexpr const char* kSWStrokeAnimationKey = "strokeAnimation";
inline constexpr const char* kSWSpinRotationAnimationKey = "spinRotationAnimation";

class SWCircularActivityView : public SWCircularIndicatorView {
public:
    explicit SWCircularActivityView(CGRect frame = CGRectZero);

    void startSpinning();
    void stopSpinningWithSuccess(bool success);
    void reset();
    bool isSpinning() const { return spinning_; }

    // The part of the circle the spinning arc covers, 0 to 1 (0.25).
    double fillSize() const { return fillSize_; }
    void setFillSize(double fillSize);

    // The glyph (made at set-up, kept): the fill colour, the track colour as
    // shadow, and the fill width while autoResizesGlyphLineWidth is on.
    const std::shared_ptr<SWGlyphView>& glyphView() const { return glyphView_; }
    bool autoResizesGlyphLineWidth() const { return autoResizesGlyphLineWidth_; }
    void setAutoResizesGlyphLineWidth(bool autoResizes) { autoResizesGlyphLineWidth_ = autoResizes; }
    CGFloat glyphLineWidth() const { return glyphView_->shapeLayer()->lineWidth(); }
    void setGlyphLineWidth(CGFloat width);

    void setFillColor(std::optional<UIColor> color) override;
    void setTrackColor(std::optional<UIColor> color) override;
    void setFillWidth(CGFloat width) override;

    void layoutSubviews() override;

private:
    void startSpin();
    // Grows the glyph to whole (show) or back to nothing over the duration;
    // at once for 0 or less.
    void showGlyph(bool show, double duration);

    std::shared_ptr<SWGlyphView> glyphView_;
    double fillSize_ = 0.25;
    bool spinning_ = false;
    bool autoResizesGlyphLineWidth_ = true;
    NSObserverToken becomeActiveObserver_;
};
