// The ring views: arc geometry, the progress ring's label and fill, the
// activity ring's grow, spin and glyphs, all stepped on the manual clock,
// and what a window draws of them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Categories/CABasicAnimation+SWPresets.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "View/Progress/SWCircularActivityView.h"
#include "View/Progress/SWCircularProgressView.h"
#include "View/SWCleanupView.h"

using SWTest::RGBA;
using SWTest::windowPixel;

namespace {

constexpr double pi = std::numbers::pi;

class ProgressViewsTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // The view in a shown window, laid out and committed.
    template <class V>
    std::shared_ptr<V> shown(CGRect frame = CGRectMake(50, 50, 100, 100)) {
        auto view = std::make_shared<V>(frame);
        window_->addSubview(view);
        window_->makeKeyAndVisible();
        view->layoutIfNeeded();
        SWTest::pumpMainRunLoop();
        return view;
    }

    static double shownStrokeEnd(const CALayer& layer) {
        return std::get<double>(layer.presentationLayer()->valueForKeyPath("strokeEnd"));
    }
    static double shownRotation(const CALayer& layer) {
        return std::get<double>(layer.presentationLayer()->valueForKeyPath("transform.rotation.z"));
    }

    std::shared_ptr<UIWindow> window_ = std::make_shared<UIWindow>();
};

TEST_F(ProgressViewsTest, PresetsStartFromWhatTheLayerShows) {
    auto layer = CAShapeLayer::layer();
    // Never shown: the stroke starts at 0, whatever the model says.
    layer->setStrokeEnd(0.8);
    auto first = CABasicAnimationSWPresets::strokeEndAnimationForLayer(*layer, 0.5);
    EXPECT_EQ(std::get<double>(first->fromValue()), 0);
    EXPECT_DOUBLE_EQ(first->duration(), 0.5);
    EXPECT_FALSE(layer->hasAnimations());  // built, not added

    SWTest::pumpMainRunLoop();
    auto back = CABasicAnimationSWPresets::strokeEndAnimationForLayer(*layer, 0.2);
    EXPECT_DOUBLE_EQ(std::get<double>(back->fromValue()), 0.8);
    EXPECT_NEAR(back->duration(), 0.6, 1e-9);  // the distance: a whole stroke takes a second

    layer->setTransform(CATransform3DMakeRotation(pi / 4, 0, 0, 1));
    auto relative = CABasicAnimationSWPresets::rotationAnimationForLayer(*layer, 2 * pi, true);
    auto absolute = CABasicAnimationSWPresets::rotationAnimationForLayer(*layer, pi / 2, false);
    EXPECT_EQ(relative->keyPath(), "transform.rotation.z");
    EXPECT_NEAR(std::get<double>(relative->fromValue()), pi / 4, 1e-9);
    EXPECT_NEAR(std::get<double>(relative->toValue()), pi / 4 + 2 * pi, 1e-9);
    EXPECT_NEAR(std::get<double>(absolute->toValue()), pi / 2, 1e-9);
    EXPECT_EQ(absolute->duration(), 1);
}

TEST_F(ProgressViewsTest, RingsShareTheirCentreLine) {
    auto indicator = shown<SWCircularIndicatorView>();
    EXPECT_EQ(indicator->trackWidth(), 12);
    EXPECT_EQ(indicator->fillWidth(), 8);
    EXPECT_EQ(indicator->shapeLayer()->radius(), 44);
    EXPECT_EQ(indicator->shapeLayer()->innerRadius(), 38);
    EXPECT_EQ(indicator->shapeLayer()->outerRadius(), 50);
    EXPECT_EQ(indicator->fillView()->bounds(), CGRectMake(0, 0, 96, 96));
    EXPECT_EQ(indicator->fillView()->center(), CGPointMake(50, 50));
    EXPECT_EQ(indicator->fillLayer()->radius(), 44);

    // Wider rings and a new size keep the two on one line.
    indicator->setTrackWidth(20);
    indicator->setFillWidth(4);
    indicator->setFrame(CGRectMake(0, 0, 200, 120));
    indicator->layoutIfNeeded();
    EXPECT_EQ(indicator->shapeLayer()->radius(), 50);
    EXPECT_EQ(indicator->fillView()->bounds(), CGRectMake(0, 0, 184, 104));
    EXPECT_EQ(indicator->fillLayer()->radius(), 50);

    // The arc runs clockwise from the start angle to the end angle around
    // the middle; the shown copy keeps the angles.
    auto layer = indicator->shapeLayer();
    layer->setStartAngle(0);
    layer->setEndAngle(pi);
    const auto& arc = layer->path()->elements().back();
    EXPECT_EQ(arc.kind, CGPath::Element::Arc);
    EXPECT_EQ(arc.point, CGPointMake(100, 60));
    EXPECT_EQ(arc.startAngle, 0);
    EXPECT_EQ(arc.endAngle, pi);
    EXPECT_TRUE(arc.clockwise);
    SWTest::pumpMainRunLoop();
    auto copy = std::dynamic_pointer_cast<SWCircularShapeLayer>(layer->presentationLayer());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->endAngle(), pi);
}

TEST_F(ProgressViewsTest, ProgressIsClampedAndShownAsAPercentage) {
    auto view = shown<SWCircularProgressView>();
    EXPECT_EQ(view->label()->text(), "0%");
    EXPECT_EQ(view->fillLayer()->strokeEnd(), 0);
    // round(38 x 0.6): the track's inner radius sets the font.
    EXPECT_EQ(view->label()->font().pointSize(), 23);
    EXPECT_TRUE(view->label()->font().isBold());

    struct Case {
        float set;
        float stored;
        const char* text;
    } cases[] = {
        {0.006f, 0.006f, "1%"}, {0.004f, 0.004f, "0%"}, {1.0f, 1.0f, "100%"},
        {1.5f, 1.0f, "100%"},   {-0.2f, 0.0f, "0%"},    {0.125f, 0.125f, "13%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        view->setProgress(c.set);
        EXPECT_EQ(view->progress(), c.stored);
        EXPECT_EQ(view->fillLayer()->strokeEnd(), c.stored);
        EXPECT_EQ(view->label()->text(), c.text);
        // Centred on the ring, on whole points.
        CGRect frame = view->label()->frame();
        EXPECT_EQ(frame, CGRectIntegral(frame));
        EXPECT_NEAR(CGRectGetMidX(frame), 50, 1);
        EXPECT_NEAR(CGRectGetMidY(frame), 50, 1);
    }

    // The stored value again changes nothing and animates nothing.
    view->setProgress(0.5f);
    view->setProgress(0.5f, true);
    EXPECT_FALSE(view->fillLayer()->hasAnimations());

    // A font set from outside recentres the label; with automatic sizing
    // off a layout keeps it.
    view->setAutoResizesLabelFont(false);
    view->label()->setFont(UIFont::boldSystemFontOfSize(40));
    view->layoutIfNeeded();
    EXPECT_EQ(view->label()->font().pointSize(), 40);
    EXPECT_NEAR(CGRectGetMidX(view->label()->frame()), 50, 1);
    EXPECT_GT(view->label()->frame().size.height, 40);
    view->setAutoResizesLabelFont(true);
    view->layoutIfNeeded();
    EXPECT_EQ(view->label()->font().pointSize(), 23);

    view->setDisplaysLabel(false);
    EXPECT_TRUE(view->label()->isHidden());
    view->setStartAngle(0);
    EXPECT_EQ(view->fillLayer()->startAngle(), 0);
    EXPECT_EQ(view->startAngle(), 0);
}

// The cleanup screen's ring: its percentage starts in a 1-point light or
// thin face, grows with the ring once the screen has its size, and is drawn
// in the screen's label colour on every generation's face.
TEST_F(ProgressViewsTest, TheCleanupScreensRingShowsItsPercentage) {
    struct Case {
        const char* name;
        double foundation;
        const char* face;
    } cases[] = {
        {"iOS 6: light", kSWFoundationVersion_iOS_6_0, "HelveticaNeue-Light"},
        {"iOS 7: thin", kSWFoundationVersion_iOS_7_0, "HelveticaNeue-Thin"},
        {"iOS 9: the system's thin", kSWFoundationVersion_iOS_9_0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        // Made empty, as the run's screen is, then given the window's size.
        auto view = shown<SWCleanupView>(CGRectZero);
        view->setFrame(CGRectMake(0, 0, 375, 667));
        view->layoutIfNeeded();
        view->setProgress(0.45f);
        SWTest::pumpMainRunLoop();
        const auto& label = view->progressView()->label();
        EXPECT_EQ(label->text(), "45%");
        if (c.face) {
            EXPECT_EQ(label->font().fontName(), c.face);
        }
        // round(91.125 x 0.6): the 206-point ring's inner radius.
        EXPECT_EQ(label->font().pointSize(), 55);
        EXPECT_EQ(label->textColor(), UIColor::whiteColor());
        auto image = window_->snapshotImage();
        CGRect frame = label->convertRectToView(label->bounds(), nullptr);
        int white = 0;
        for (int y = static_cast<int>(frame.origin.y * 2); y < static_cast<int>(CGRectGetMaxY(frame) * 2); ++y)
            for (int x = static_cast<int>(frame.origin.x * 2); x < static_cast<int>(CGRectGetMaxX(frame) * 2); ++x)
                white += SWTest::near(SWTest::pixelAt(*image, x, y), RGBA{255, 255, 255, 255}, 40);
        EXPECT_GT(white, 1000) << "the digits are drawn";
        view->removeFromSuperview();
    }
}

// The small spinner of the step mode keeps half its side left of the
// footer's text as the text changes width, animated or not: beside the new
// text from the moment the names start to cross-fade, on systems whose
// labels ask for layout as their text changes (iOS 6 on) and on those
// whose labels do not.
TEST_F(ProgressViewsTest, TheFootersSpinnerFollowsItsText) {
    struct Case {
        const char* name;
        double foundation;
        bool animated;
    } cases[] = {
        {"iOS 8", kSWFoundationVersion_iOS_8_0, false},
        {"iOS 8, animated", kSWFoundationVersion_iOS_8_0, true},
        {"iOS 13, animated", kSWFoundationVersion_iOS_13_0, true},
        {"iOS 5.1, animated", kSWFoundationVersion_iOS_5_0 + 1, true},
        {"iOS 5.1", kSWFoundationVersion_iOS_5_0 + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        auto view = shown<SWCleanupView>(CGRectMake(0, 0, 375, 667));
        view->startAnimating();
        for (const char* text : {"Cache", "Removing temporary files", "Logs", "Deleting the application caches"}) {
            SCOPED_TRACE(text);
            view->setFooterText(text, c.animated);
            auto expectBeside = [&](const char* when) {
                const CGRect footer = view->footerLabel()->frame(), spinner = view->activityView()->frame();
                EXPECT_NEAR(CGRectGetMaxX(spinner), footer.origin.x - spinner.size.width / 2, 0.5) << when;
                EXPECT_NEAR(CGRectGetMidY(spinner), CGRectGetMidY(footer), 0.5) << when;
            };
            expectBeside("as the names cross-fade");
            SWTest::pumpMainRunLoop();
            advance(1);
            expectBeside("afterwards");
        }
        view->removeFromSuperview();
    }
}

// While the step names cross-fade the spinner is never drawn over the
// outgoing name (nor over the incoming one): it moves with the text to the
// right, beside a shorter name, and stands at once beside a longer one.
TEST_F(ProgressViewsTest, TheFootersSpinnerNeverCoversAName) {
    struct Case {
        const char* name;
        double foundation;
    } cases[] = {
        {"iOS 7.1", kSWFoundationVersion_iOS_7_1},
        {"iOS 6.1", kSWFoundationVersion_iOS_6_0 + 1},
        {"iOS 5.1", kSWFoundationVersion_iOS_5_0 + 1},
        {"iOS 13", kSWFoundationVersion_iOS_13_0},
    };
    // What a layer shows now: its frame and opacity.
    auto shownFrame = [](UIView& view) { return view.layer()->presentationLayer()->frame(); };
    auto shownOpacity = [](UIView& view) { return view.layer()->presentationLayer()->opacity(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        auto view = shown<SWCleanupView>(CGRectMake(0, 0, 320, 568));
        view->setMode(SWCleanupViewModeStep);
        view->startAnimating();
        view->setFooterText("Message attachments", false);
        SWTest::pumpMainRunLoop();
        advance(1);
        for (const char* text : {"Applications", "Unused dependencies", "File types", "Custom files and folders", "Logs"}) {
            SCOPED_TRACE(text);
            view->setFooterText(text, true);
            SWTest::pumpMainRunLoop();
            for (int step = 0; step <= 14; ++step) {
                SCOPED_TRACE(::testing::Message() << step * 25 << " ms into the cross-fade");
                const CGRect spinner = shownFrame(*view->activityView());
                for (UILabel* name : {view->animationLabel().get(), view->footerLabel().get()}) {
                    if (shownOpacity(*name) <= 0.05f) continue;
                    EXPECT_FALSE(CGRectIntersectsRect(spinner, shownFrame(*name)))
                        << name->text() << " at " << shownFrame(*name).origin.x << ", spinner at " << spinner.origin.x;
                }
                advance(0.025);
            }
            advance(1);
        }
        view->removeFromSuperview();
    }
}

TEST_F(ProgressViewsTest, AnimatedProgressMovesOnTheClockAndDrawsTheFillColour) {
    auto view = shown<SWCircularProgressView>();
    view->setBackgroundColor(UIColor::whiteColor());
    view->setDisplaysLabel(false);
    view->setProgress(0.5f, true);
    EXPECT_EQ(view->fillLayer()->strokeEnd(), 0.5);  // the model is there at once
    auto animation = view->fillLayer()->animationForKey(kSWStrokeAnimationKey);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration(), 1);

    // The ring's rightmost point is a quarter of the way round from the top:
    // the track's grey until the fill passes it, then the fill's blue.
    auto ringRight = [&] { return windowPixel(*window_, 50 + 50 + 44, 50 + 50); };
    RGBA grey{179, 179, 179, 255};
    RGBA blue{36, 205, 254, 255};
    advance(0.25);  // eased in: still short of a quarter
    double early = shownStrokeEnd(*view->fillLayer());
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 0.2);
    EXPECT_TRUE(SWTest::near(ringRight(), grey, 3));
    advance(0.5);
    EXPECT_GT(shownStrokeEnd(*view->fillLayer()), 0.3);
    EXPECT_TRUE(SWTest::near(ringRight(), blue, 3));
    advance(0.3);
    EXPECT_FALSE(view->fillLayer()->hasAnimations());
    EXPECT_EQ(shownStrokeEnd(*view->fillLayer()), 0.5);

    // Twice the speed: the same change is over in half a second.
    view->setAnimationSpeed(2);
    view->setProgress(1.0f, true);
    advance(0.49);
    EXPECT_TRUE(view->fillLayer()->hasAnimations());
    advance(0.02);
    EXPECT_FALSE(view->fillLayer()->hasAnimations());

    // Not animated: a running animation is dropped, the fill jumps.
    view->setProgress(0.2f, true);
    view->setProgress(0.1f);
    EXPECT_FALSE(view->fillLayer()->hasAnimations());
    EXPECT_NEAR(shownStrokeEnd(*view->fillLayer()), 0.1, 1e-6);
}

// Animated, the number counts with the fill as it is drawn, never ahead of
// it, and ends on the progress; set without animation it jumps.
TEST_F(ProgressViewsTest, TheNumberAdvancesWithTheFill) {
    auto view = shown<SWCircularProgressView>();
    view->setAnimationSpeed(1.5);
    view->setProgress(0.82f, true);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(view->label()->text(), "0%");
    auto number = [&] { return std::stoi(view->label()->text()); };
    int previous = 0;
    for (int frame = 0; frame < 40; ++frame) {
        advance(1.0 / 60);
        const int shown = static_cast<int>(std::lround(shownStrokeEnd(*view->fillLayer()) * 100));
        EXPECT_NEAR(number(), shown, 2) << frame;
        EXPECT_GE(number(), previous);
        previous = number();
    }
    advance(0.5);
    EXPECT_EQ(view->label()->text(), "82%");
    view->setProgress(0.9f, true);
    view->setProgress(0.3f);
    EXPECT_EQ(view->label()->text(), "30%");
    advance(1);
    EXPECT_EQ(view->label()->text(), "30%");
}

TEST_F(ProgressViewsTest, ActivityGrowsThenSpinsThenEndsWithAGlyph) {
    auto view = shown<SWCircularActivityView>();
    CAShapeLayer* fill = view->fillLayer();
    CAShapeLayer* glyph = view->glyphView()->shapeLayer();
    // The glyph is the largest square inside the track's inner circle.
    EXPECT_EQ(view->glyphView()->frame(), CGRectIntegral(CGRectMake(50 - 26.87, 50 - 26.87, 53.74, 53.74)));
    EXPECT_EQ(glyph->lineWidth(), 8);
    EXPECT_EQ(fill->strokeEnd(), 0);

    view->reset();
    view->startSpinning();
    EXPECT_TRUE(view->isSpinning());
    EXPECT_EQ(fill->strokeEnd(), 0.25);
    EXPECT_FALSE(fill->animationForKey(kSWSpinRotationAnimationKey));
    advance(0.125);
    EXPECT_NEAR(shownStrokeEnd(*fill), 0.125, 1e-6);  // 0 to 0.25 in 0.25 s
    EXPECT_FALSE(fill->animationForKey(kSWSpinRotationAnimationKey));
    advance(0.13);  // the grow has ended: the transaction's completion starts the turn
    ASSERT_TRUE(fill->animationForKey(kSWSpinRotationAnimationKey));
    advance(0.25);
    EXPECT_NEAR(shownRotation(*fill), pi / 2, 0.05);  // a turn a second
    advance(10);
    EXPECT_TRUE(fill->animationForKey(kSWSpinRotationAnimationKey));  // for ever

    // A second start while the arc covers its part turns at once.
    view->startSpinning();
    EXPECT_TRUE(fill->animationForKey(kSWSpinRotationAnimationKey));

    // Failure: the ring completes and the cross grows; the arc stays turned
    // where it was.
    advance(0.25);
    double turned = shownRotation(*fill);
    view->stopSpinningWithSuccess(false);
    EXPECT_FALSE(view->isSpinning());
    EXPECT_EQ(view->glyphView()->style(), SWGlyphStyleCross);
    EXPECT_FALSE(fill->animationForKey(kSWSpinRotationAnimationKey));
    EXPECT_NEAR(std::atan2(fill->transform().m12, fill->transform().m11), turned, 1e-6);
    EXPECT_EQ(fill->strokeEnd(), 1);
    EXPECT_EQ(glyph->strokeEnd(), 1);
    view->layoutIfNeeded();
    EXPECT_EQ(*glyph->path(), *view->glyphView()->crossPath());
    advance(0.375);  // 0.25 to 1 takes 0.75 s
    EXPECT_GT(shownStrokeEnd(*glyph), 0.5);
    EXPECT_LT(shownStrokeEnd(*glyph), 1);
    advance(0.4);
    EXPECT_FALSE(fill->hasAnimations());
    EXPECT_FALSE(glyph->hasAnimations());

    view->reset();
    EXPECT_EQ(fill->strokeEnd(), 0);
    EXPECT_TRUE(CATransform3DIsIdentity(fill->transform()));
    EXPECT_EQ(glyph->strokeEnd(), 0);  // no glyph after a reset
    EXPECT_FALSE(glyph->hasAnimations());

    view->startSpinning();
    advance(0.3);
    view->stopSpinningWithSuccess(true);
    view->layoutIfNeeded();
    EXPECT_EQ(*glyph->path(), *view->glyphView()->checkmarkPath());
}

TEST_F(ProgressViewsTest, AStopDuringTheGrowStartsNoTurn) {
    auto view = shown<SWCircularActivityView>();
    view->startSpinning();
    advance(0.1);
    view->stopSpinningWithSuccess(true);
    advance(2);
    EXPECT_FALSE(view->fillLayer()->animationForKey(kSWSpinRotationAnimationKey));

    // A view gone before its grow ends is simply not there to turn.
    auto gone = std::make_shared<SWCircularActivityView>(CGRectMake(0, 0, 50, 50));
    gone->startSpinning();
    gone.reset();
    advance(1);
}

TEST_F(ProgressViewsTest, SpeedSizeColoursAndBecomingActive) {
    auto view = shown<SWCircularActivityView>();
    view->setAnimationSpeed(2);
    view->setFillSize(0.5);
    EXPECT_EQ(view->fillLayer()->strokeEnd(), 0.5);  // at once
    view->reset();
    view->startSpinning();
    advance(0.24);  // 0 to 0.5 at twice the speed: a quarter second
    EXPECT_FALSE(view->fillLayer()->animationForKey(kSWSpinRotationAnimationKey));
    advance(0.02);
    ASSERT_TRUE(view->fillLayer()->animationForKey(kSWSpinRotationAnimationKey));
    advance(0.25);
    EXPECT_NEAR(std::fabs(shownRotation(*view->fillLayer())), pi, 0.1);  // two turns a second

    view->setFillSize(1.7);
    EXPECT_EQ(view->fillSize(), 1);

    // The application coming back restarts a spin that was asked for.
    view->fillLayer()->removeAllAnimations();
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(view->fillLayer()->animationForKey(kSWSpinRotationAnimationKey));
    view->stopSpinningWithSuccess(true);
    view->fillLayer()->removeAllAnimations();
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(view->fillLayer()->hasAnimations());

    // The glyph follows the rings' colours and, while asked, the fill width.
    CAShapeLayer* glyph = view->glyphView()->shapeLayer();
    view->setFillColor(UIColor::whiteColor());
    view->setTrackColor(UIColor::clearColor());
    view->setFillWidth(4);
    EXPECT_EQ(glyph->strokeColor(), UIColor::whiteColor());
    EXPECT_EQ(glyph->shadowColor(), UIColor::clearColor());
    EXPECT_EQ(view->glyphLineWidth(), 4);
    view->setAutoResizesGlyphLineWidth(false);
    view->setFillWidth(6);
    EXPECT_EQ(view->glyphLineWidth(), 4);
    view->setFillColor(std::nullopt);
    EXPECT_EQ(view->fillColor(), std::nullopt);
}

}  // namespace
