#pragma once
// Segmented controls: a row of titled segments of which one is selected.
// A tap on a segment selects it and sends value changed. Drawn as the
// platform draws it from iOS 7: a rounded outline in the tint, the selected
// segment filled with it; in the dark appearance a grey track with a lighter
// plate under the selected segment; below iOS 7 in the older styles.

#include <functional>
#include <string>
#include <vector>

#include "UIKit/UIControl.h"
#include "UIKit/UIFont.h"

inline constexpr long UISegmentedControlNoSegment = -1;

// The older systems' looks of a segmented control; from iOS 7 every style
// draws the same.
enum UISegmentedControlStyle : int {
    UISegmentedControlStylePlain = 0,
    UISegmentedControlStyleBordered = 1,
    UISegmentedControlStyleBar = 2,
};

class UISegmentedControl : public UIControl {
public:
    explicit UISegmentedControl(std::vector<std::string> items);
    explicit UISegmentedControl(CGRect frame = CGRectZero) : UIControl(frame) { setOpaque(false); }

    size_t numberOfSegments() const { return segments_.size(); }
    long selectedSegmentIndex() const { return selected_; }
    // Out of range: no segment.
    void setSelectedSegmentIndex(long index);
    std::string titleForSegmentAtIndex(size_t index) const;
    void setTitle(const std::string& title, size_t index);
    void insertSegmentWithTitle(const std::string& title, size_t index, bool animated);
    void removeSegmentAtIndex(size_t index, bool animated);
    void removeAllSegments();
    using UIControl::setEnabled;
    void setEnabled(bool enabled, size_t segment);
    bool isEnabledForSegmentAtIndex(size_t index) const;
    // A momentary control does not keep its selection after the tap.
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }
    // A UISegmentedControlStyle: below iOS 7 it chooses the look and the
    // height (44 points, 30 for the bar style); from iOS 7 every style
    // draws the same.
    int segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(int style);

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    void tintColorDidChange() override { setNeedsDisplay(); }
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    std::string accessibilityLabel() const override;
    // The segment under a point in the control's coordinates, or -1.
    long segmentAtPoint(CGPoint point) const;

private:
    CGFloat controlHeight() const;
    UIFont titleFont() const;
    void drawOlder();
    // The control from iOS 13 (and in the dark look): a grey track with a
    // plate, the thumb, under the selected segment, white with a soft shadow
    // in the light look, lighter grey in the dark one. The thumb and the
    // titles above it are views of their own, so that the thumb slides to a
    // tapped segment.
    class ThumbView;
    class TitlesView;
    bool drawsThumb() const;
    CGRect thumbFrame() const;
    void drawTrack(bool dark);
    std::shared_ptr<UIView> thumb_;
    std::shared_ptr<UIView> titles_;
    // The titles, the selected one in its own font.
    void drawTitles(const UIFont& font, const UIFont& selectedFont, const std::function<UIColor(size_t)>& colourOf,
                    CGFloat shadowY, const std::function<UIColor(size_t)>& shadowOf);

    struct Segment {
        std::string title;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    long selected_ = UISegmentedControlNoSegment;
    bool momentary_ = false;
    int style_ = 0;
    UIFont font_ = UIFont::systemFontOfSize(13);
};
