// Animations on the clock, transactions, view animation blocks, and what a
// window's layer tree draws.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Foundation/NSRunLoop.h"
#include "TestSupport.h"
#include "UIKitTestSupport.h"
#include "QuartzCore/CAShapeLayer.h"
#include "QuartzCore/CATransaction.h"
#include "UIKit/UIBezierPath.h"

using SWTest::near;
using SWTest::RGBA;
using SWTest::windowPixel;

namespace {

class CALayerTest : public ::testing::Test, public SWTest::UIKitTest {};

double opacityShown(const CALayer& layer) {
    return std::get<double>(layer.presentationLayer()->valueForKeyPath("opacity"));
}

TEST_F(CALayerTest, BasicAnimationStepsOnTheClockAndEnds) {
    auto layer = CALayer::layer();
    EXPECT_EQ(layer->presentationLayer(), nullptr);  // nothing shown before the first pass
    SWTest::pumpMainRunLoop();
    ASSERT_TRUE(layer->presentationLayer());

    bool finished = false;
    int stops = 0;
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setDuration(2);
    fade->setCompletion([&](bool f) { finished = f, ++stops; });
    layer->setOpacity(0);
    layer->addAnimation(*fade, "fade");
    EXPECT_NEAR(opacityShown(*layer), 1, 1e-9);
    advance(0.5);
    EXPECT_NEAR(opacityShown(*layer), 0.75, 1e-9);
    EXPECT_EQ(stops, 0);
    advance(1.0);
    EXPECT_NEAR(opacityShown(*layer), 0.25, 1e-9);
    advance(0.5);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(layer->animationForKey("fade"));
    EXPECT_NEAR(opacityShown(*layer), 0, 1e-9);  // the model value once it is gone
}

// A clock on which the main thread's waits take no time: each moves the
// clock on to the deadline it was given, so the time a wait ends at is the
// time the waiter chose to wake at, whatever the machine's load. Waits of
// other threads are left to advance(), as on a manual clock.
class SkippingClock : public SWClock {
public:
    int64_t nanoseconds() const override { return now_.load(); }
    void waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int64_t deadline) override {
        if (std::this_thread::get_id() != owner_) {
            if (now_.load() < deadline) cv.wait(lock);
            return;
        }
        if (deadline > now_.load()) now_.store(deadline);
        ++waits_;
    }
    int waits() const { return waits_; }

private:
    std::atomic<int64_t> now_{1'000'000'000'000};
    std::thread::id owner_ = std::this_thread::get_id();
    int waits_ = 0;
};

// Nothing but the animation's end wakes a waiting main run loop (no display
// polls, no timer is due): its completion still comes when the animation
// has run its course, not when something else happens to wake the loop (the
// headless application leaves its screens to their transitions that way
// once it is in the background). The loop's waits end at the times it
// chose, so the completion's time says what the loop waited for.
TEST(CALayerOnTheClock, AWaitingRunLoopWakesAtTheEndOfAnAnimation) {
    auto clock = std::make_shared<SkippingClock>();
    const std::shared_ptr<SWClock> previous = SWClock::current();
    SWClock::setCurrent(clock);
    auto layer = CALayer::layer();
    SWTest::pumpMainRunLoop();
    bool completed = false;
    double completedAt = 0;
    auto fade = CABasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setDuration(0.2);
    fade->setCompletion([&](bool) {
        completed = true;
        completedAt = clock->now();
    });
    layer->addAnimation(*fade, "fade");
    const double start = clock->now();
    const double limit = start + 30;
    while (!completed && clock->now() < limit) NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, limit);
    EXPECT_TRUE(completed);
    EXPECT_NEAR(completedAt - start, 0.2, 1e-6) << "the loop woke at another time than the animation's end";
    EXPECT_GE(clock->waits(), 1) << "the loop never waited";
    SWClock::setCurrent(previous);
}

TEST_F(CALayerTest, SpeedRepeatTimingAndReplacement) {
    auto layer = CAShapeLayer::layer();
    SWTest::pumpMainRunLoop();
    auto grow = CABasicAnimation::animationWithKeyPath("strokeEnd");
    grow->setFromValue(0.0);
    grow->setToValue(1.0);
    grow->setDuration(1);
    grow->setSpeed(2);  // twice as fast: over in half a second
    grow->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
    layer->addAnimation(*grow, "strokeAnimation");
    advance(0.25);
    auto shown = std::static_pointer_cast<CAShapeLayer>(layer->presentationLayer());
    EXPECT_NEAR(shown->strokeEnd(), 0.5, 1e-6);  // the middle of an even curve
    advance(0.1);
    EXPECT_GT(std::static_pointer_cast<CAShapeLayer>(layer->presentationLayer())->strokeEnd(), 0.7);

    // A spin repeated for ever: one turn a second, never ends.
    auto spin = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->setFromValue(0.0);
    spin->setToValue(2 * M_PI);
    spin->setDuration(1);
    spin->setRepeatCount(HUGE_VALF);
    bool spinStopped = false, spinFinished = true;
    spin->setCompletion([&](bool f) { spinStopped = true, spinFinished = f; });
    layer->addAnimation(*spin, "spinRotationAnimation");
    advance(10.25);
    double angle = std::get<double>(layer->presentationLayer()->valueForKeyPath("transform.rotation.z"));
    EXPECT_NEAR(angle, M_PI_2, 1e-6);
    EXPECT_FALSE(spinStopped);
    // Replacing it under the same key stops it as not finished.
    layer->addAnimation(*grow, "spinRotationAnimation");
    EXPECT_TRUE(spinStopped);
    EXPECT_FALSE(spinFinished);
    layer->removeAllAnimations();
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(CALayerTest, TransactionCompletionWaitsForItsAnimations) {
    auto layer = CAShapeLayer::layer();
    SWTest::pumpMainRunLoop();
    int completions = 0;
    CATransaction::begin();
    CATransaction::setCompletionBlock([&] { ++completions; });
    auto one = CABasicAnimation::animationWithKeyPath("strokeEnd");
    one->setToValue(1.0);
    one->setDuration(1);
    layer->addAnimation(*one, "a");
    CATransaction::begin();  // nested: its animation counts for the outer one too
    auto two = CABasicAnimation::animationWithKeyPath("lineWidth");
    two->setToValue(4.0);
    two->setDuration(3);
    layer->addAnimation(*two, "b");
    CATransaction::commit();
    CATransaction::commit();
    advance(1.5);
    EXPECT_EQ(completions, 0);
    advance(1.5);
    EXPECT_EQ(completions, 1);

    // Without animations the completion runs on the next pass.
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    EXPECT_TRUE(CATransaction::disableActions());
    CATransaction::setCompletionBlock([&] { ++completions; });
    layer->setStrokeEnd(0.5);
    CATransaction::commit();
    EXPECT_FALSE(CATransaction::disableActions());
    EXPECT_EQ(completions, 1);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(completions, 2);
}

TEST_F(CALayerTest, ViewAnimationBlocksWithDelayAndCompletion) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    SWTest::pumpMainRunLoop();
    std::vector<bool> completions;
    UIView::animateWithDuration(1, 0.5, UIViewAnimationOptionCurveLinear,
                                [&] {
                                    view->setAlpha(0);
                                    view->setCenter({150, 50});
                                },
                                [&](bool finished) { completions.push_back(finished); });
    // The model changes at once; the screen waits for the delay.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_NEAR(opacityShown(*view->layer()), 1, 1e-9);
    advance(0.5);
    EXPECT_NEAR(opacityShown(*view->layer()), 1, 1e-9);
    advance(0.25);
    EXPECT_NEAR(opacityShown(*view->layer()), 0.75, 1e-9);
    auto position = std::get<CGPoint>(view->layer()->presentationLayer()->valueForKeyPath("position"));
    EXPECT_NEAR(position.x, 75, 1e-6);
    EXPECT_TRUE(completions.empty());
    advance(0.75);
    EXPECT_EQ(completions, std::vector<bool>{true});

    // A block that is interrupted by another on the same property ends
    // unfinished; one that changes nothing completes on the next pass.
    UIView::animateWithDuration(1, [&] { view->setAlpha(1); }, [&](bool f) { completions.push_back(f); });
    advance(0.5);
    UIView::animateWithDuration(1, [&] { view->setAlpha(0.5); }, [&](bool f) { completions.push_back(f); });
    SWTest::pumpMainRunLoop();
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_FALSE(completions[1]);
    // The new animation starts from what was shown, not from the old model value.
    EXPECT_NEAR(opacityShown(*view->layer()), 0.5, 0.01);
    UIView::animateWithDuration(1, [] {}, [&](bool f) { completions.push_back(f); });
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(completions.size(), 3u);
    // Without animations, changes in a block take no animation of their own.
    UIView::performWithoutAnimation([&] { UIView::animateWithDuration(1, [&] { view->setAlpha(0.2); }); });
    EXPECT_NEAR(opacityShown(*view->layer()), 0.5, 0.01);  // the running animation still shows
    // A view that goes ends its animations unfinished.
    view.reset();
    SWTest::pumpMainRunLoop();
    ASSERT_EQ(completions.size(), 4u);
    EXPECT_FALSE(completions[3]);
}

TEST_F(CALayerTest, CrossDissolveFadesThePictureOfTheOldLookAway) {
    auto window = std::make_shared<UIWindow>();
    window->setBackgroundColor(UIColor::whiteColor());
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 100, 100));
    view->setBackgroundColor(UIColor(1, 0, 0, 1));
    window->addSubview(view);
    window->makeKeyAndVisible();
    SWTest::pumpMainRunLoop();

    std::vector<bool> completions;
    UIView::transitionWithView(view, 0.3, UIViewAnimationOptionTransitionCrossDissolve | UIViewAnimationOptionCurveLinear,
                               [&] { view->setBackgroundColor(UIColor(0, 0, 1, 1)); },
                               [&](bool finished) { completions.push_back(finished); });
    // The change itself is made at once; the old look covers it and fades.
    EXPECT_EQ(view->subviews().size(), 1u);
    EXPECT_TRUE(near(windowPixel(*window, 50, 50), RGBA{255, 0, 0, 255}));
    advance(0.15);
    EXPECT_TRUE(near(windowPixel(*window, 50, 50), RGBA{128, 0, 127, 255}, 4)) << windowPixel(*window, 50, 50);
    EXPECT_TRUE(completions.empty());
    advance(0.2);
    EXPECT_EQ(completions, std::vector<bool>{true});
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_TRUE(near(windowPixel(*window, 50, 50), RGBA{0, 0, 255, 255}));

    // Other kinds and switched-off animations change at once, and still
    // complete.
    UIView::transitionWithView(view, 0.3, UIViewAnimationOptionTransitionNone,
                               [&] { view->setBackgroundColor(UIColor(0, 1, 0, 1)); },
                               [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(view->subviews().empty());
    UIView::performWithoutAnimation([&] {
        UIView::transitionWithView(view, 0.3, UIViewAnimationOptionTransitionCrossDissolve,
                                   [&] { view->setBackgroundColor(UIColor(1, 1, 1, 1)); });
    });
    EXPECT_TRUE(view->subviews().empty());
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(completions.size(), 2u);
    EXPECT_TRUE(near(windowPixel(*window, 50, 50), RGBA{255, 255, 255, 255}));
}

// ---- drawing

struct Palette {
    static UIColor red() { return UIColor(1, 0, 0, 1); }
    static UIColor green() { return UIColor(0, 1, 0, 1); }
    static UIColor blue() { return UIColor(0, 0, 1, 1); }
};
const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhite{255, 255, 255, 255};

TEST_F(CALayerTest, WindowDrawsBackgroundsClippingAlphaCornersAndBorders) {
    auto window = std::make_shared<UIWindow>();
    window->setBackgroundColor(UIColor::whiteColor());
    auto clip = std::make_shared<UIView>(CGRectMake(10, 10, 100, 100));
    clip->setBackgroundColor(Palette::red());
    clip->setClipsToBounds(true);
    auto overflow = std::make_shared<UIView>(CGRectMake(50, 50, 100, 100));
    overflow->setBackgroundColor(Palette::green());
    clip->addSubview(overflow);
    window->addSubview(clip);
    auto faded = std::make_shared<UIView>(CGRectMake(200, 10, 50, 50));
    faded->setBackgroundColor(Palette::blue());
    faded->setAlpha(0.5);
    window->addSubview(faded);
    auto rounded = std::make_shared<UIView>(CGRectMake(10, 200, 100, 100));
    rounded->setBackgroundColor(Palette::blue());
    rounded->layer()->setCornerRadius(30);
    rounded->layer()->setBorderWidth(4);
    rounded->layer()->setBorderColor(Palette::red());
    window->addSubview(rounded);
    auto hidden = std::make_shared<UIView>(CGRectMake(200, 200, 50, 50));
    hidden->setBackgroundColor(Palette::red());
    hidden->setHidden(true);
    window->addSubview(hidden);
    auto scrolled = std::make_shared<UIView>(CGRectMake(300, 10, 50, 50));
    scrolled->setBounds({0, 25, 50, 50});  // content moved up by 25
    auto content = std::make_shared<UIView>(CGRectMake(0, 25, 50, 10));
    content->setBackgroundColor(Palette::green());
    scrolled->addSubview(content);
    window->addSubview(scrolled);

    auto image = window->snapshotImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(375, 667));
    EXPECT_EQ(image->scale(), 2);
    auto at = [&](double x, double y) { return SWTest::pixelAt(*image, static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    EXPECT_EQ(at(20, 20), kRed);
    EXPECT_EQ(at(100, 100), kGreen);   // the overflowing child inside the clip
    EXPECT_EQ(at(130, 130), kWhite);   // and cut off outside it
    EXPECT_TRUE(near(at(225, 35), RGBA{127, 127, 255, 255}));
    EXPECT_EQ(at(11, 201), kWhite);    // the rounded corner lets the window show
    EXPECT_EQ(at(60, 202), kRed);      // the border along the top
    EXPECT_EQ(at(60, 250), kBlue);
    EXPECT_EQ(at(225, 225), kWhite);   // hidden views draw nothing
    EXPECT_EQ(at(325, 15), kGreen);    // the bounds' origin scrolls the content
    EXPECT_EQ(at(325, 30), kWhite);
}

TEST_F(CALayerTest, ShapeLayersStrokePartOfTheirPathAndShadowsFallBelow) {
    auto window = std::make_shared<UIWindow>();
    window->setBackgroundColor(UIColor::whiteColor());
    auto host = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
    window->addSubview(host);
    auto line = CAShapeLayer::layer();
    line->setFrame({0, 0, 200, 200});
    UIBezierPath path;
    path.moveToPoint({20, 50});
    path.addLineToPoint({180, 50});
    line->setPath(path.CGPath());
    line->setFillColor(std::nullopt);
    line->setStrokeColor(Palette::red());
    line->setLineWidth(10);
    line->setStrokeEnd(0.5);
    host->layer()->addSublayer(line);
    auto turned = std::make_shared<UIView>(CGRectMake(50, 100, 100, 20));
    turned->setBackgroundColor(Palette::blue());
    turned->setTransform(CGAffineTransformMakeRotation(M_PI_2));  // now 20 wide, 100 high about (100, 110)
    turned->layer()->setShadowOpacity(1);
    turned->layer()->setShadowRadius(0);
    turned->layer()->setShadowOffset({20, 0});
    host->addSubview(turned);

    EXPECT_EQ(windowPixel(*window, 50, 50), kRed);
    EXPECT_EQ(windowPixel(*window, 150, 50), kWhite);  // past the stroke's end
    EXPECT_EQ(windowPixel(*window, 100, 70), kBlue);   // the turned bar's upper part
    EXPECT_EQ(windowPixel(*window, 60, 110), kWhite);  // where its unturned ends were
    // The shadow turns with the layer, as on the device: 20 points "right"
    // of the turned bar is 20 points below it on screen.
    EXPECT_EQ(windowPixel(*window, 100, 170), kBlack);
    EXPECT_EQ(windowPixel(*window, 120, 110), kWhite);

    // The stroke end animates on the clock.
    auto grow = CABasicAnimation::animationWithKeyPath("strokeEnd");
    grow->setFromValue(0.5);
    grow->setToValue(1.0);
    grow->setDuration(1);
    line->addAnimation(*grow, "strokeAnimation");
    line->setStrokeEnd(1);
    advance(0.5);
    EXPECT_EQ(windowPixel(*window, 130, 50), kRed);
    EXPECT_EQ(windowPixel(*window, 170, 50), kWhite);
    advance(0.5);
    EXPECT_EQ(windowPixel(*window, 170, 50), kRed);

    SWTest::TemporaryDirectory dir;
    EXPECT_TRUE(window->writePNG(dir / "window.png"));
    struct stat st {};
    ASSERT_EQ(stat((dir / "window.png").c_str(), &st), 0);
    EXPECT_GT(st.st_size, 100);
    EXPECT_FALSE(window->writePNG(dir / "missing/window.png"));
}

}  // namespace
