// Full-screen presenters and the activity HUD on the manual clock: fades,
// the retried dismissal, the result glyph, rotation on both sides of iOS 8,
// the HUD's sizes and styles, and who keeps a presenter alive.
#include <gtest/gtest.h>

#include <numbers>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Device/DeviceHardware.h"
#include "UIKit/UIVisualEffectView.h"
#include "View/Presenters/SWActivityHUD.h"

namespace {

class PresenterTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    PresenterTest() {
        window->makeKeyAndVisible();
        advance(0);
    }
    ~PresenterTest() override {
        advance(5);
        SWFullScreenPresenter::setSW_colorScheme(nullptr);
        UIVisualEffectView::setAvailableForTesting(std::nullopt);
    }

    // The alpha the content's overlay shows now (what fades).
    static double shownAlpha(SWFullScreenPresenter& presenter) {
        UIView* overlay = presenter.contentView()->brightnessView();
        return std::get<double>(overlay->layer()->presentationLayer()->valueForKeyPath("opacity"));
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
};

TEST_F(PresenterTest, FadesInAndOutAndRunsItsBlockOnce) {
    auto presenter = std::make_shared<SWFullScreenPresenter>(true, window.get());
    EXPECT_EQ(presenter->window(), window.get());
    EXPECT_EQ(presenter->fadeDuration(), 0.3);
    EXPECT_EQ(presenter->contentView()->blurEffectStyle(), 1);
    EXPECT_EQ(presenter->contentView()->frame(), window->bounds());
    int dismissed = 0;
    presenter->setOnDismiss([&] { ++dismissed; });

    presenter->present();
    EXPECT_TRUE(presenter->isPresented());
    EXPECT_TRUE(presenter->isAnimating());
    EXPECT_EQ(presenter->contentView()->superview(), window.get());
    EXPECT_EQ(SWFullScreenPresenter::presenters().count(presenter), 1u);
    advance(0.15);
    EXPECT_GT(shownAlpha(*presenter), 0.2);
    EXPECT_LT(shownAlpha(*presenter), 0.8);
    advance(0.16);
    EXPECT_FALSE(presenter->isAnimating());
    EXPECT_TRUE(presenter->contentView()->isVisible());

    presenter->setDismissDelay(0.5);
    presenter->dismiss();
    EXPECT_TRUE(presenter->isAnimating());
    EXPECT_EQ(SWFullScreenPresenter::presenters().count(presenter), 0u);  // the animation holds it now
    advance(0.45);
    EXPECT_NEAR(shownAlpha(*presenter), 1, 1e-6);  // still waiting out the delay
    advance(0.2);
    EXPECT_GT(shownAlpha(*presenter), 0.2);
    EXPECT_LT(shownAlpha(*presenter), 0.8);
    EXPECT_EQ(dismissed, 0);
    advance(0.2);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(presenter->isPresented());
    EXPECT_FALSE(presenter->isAnimating());
    EXPECT_EQ(presenter->contentView()->superview(), nullptr);

    // Not presented: nothing at all.
    presenter->dismiss();
    advance(2);
    EXPECT_EQ(dismissed, 1);
}

TEST_F(PresenterTest, ADismissalDuringTheFadeInWaitsForIt) {
    auto presenter = std::make_shared<SWFullScreenPresenter>(false, window.get());
    int dismissed = 0;
    presenter->setOnDismiss([&] { ++dismissed; });
    presenter->present();
    advance(0.05);
    presenter->dismiss();
    // Tried again at 0.2 (still fading in), then at 0.35: the fade-out starts.
    advance(0.15);
    EXPECT_TRUE(presenter->isPresented());
    EXPECT_TRUE(presenter->isAnimating());
    advance(0.11);
    EXPECT_FALSE(presenter->isAnimating());  // faded in at 0.3
    EXPECT_EQ(SWFullScreenPresenter::presenters().count(presenter), 1u);
    advance(0.05);
    EXPECT_EQ(SWFullScreenPresenter::presenters().count(presenter), 0u);
    EXPECT_EQ(dismissed, 0);
    advance(0.31);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(presenter->contentView()->superview(), nullptr);
}

TEST_F(PresenterTest, TheSetKeepsAShownPresenterAliveUntilItHasGone) {
    std::weak_ptr<SWFullScreenPresenter> weak;
    {
        auto presenter = std::make_shared<SWFullScreenPresenter>(true, window.get());
        weak = presenter;
        presenter->present();
    }
    advance(1);
    ASSERT_FALSE(weak.expired());
    weak.lock()->dismiss();
    advance(1);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(window->subviews().empty());

    // Without a window given, the top window (the first) is covered.
    auto covering = std::make_shared<SWFullScreenPresenter>();
    EXPECT_EQ(covering->window(), window.get());
}

TEST_F(PresenterTest, HUDShowsItsResultBeforeFading) {
    auto hud = std::make_shared<SWActivityHUD>(false, window.get());
    EXPECT_EQ(hud->dismissDelay(), 0.75);
    EXPECT_TRUE(hud->success());
    int dismissed = 0;
    hud->setOnDismiss([&] { ++dismissed; });
    hud->present();
    EXPECT_EQ(hud->hud()->superview(), hud->contentView().get());
    EXPECT_EQ(hud->hud()->center(), CGPointMake(187.5, 333.5));
    EXPECT_EQ(hud->activityView()->superview(), hud->hud().get());
    EXPECT_EQ(hud->activityView()->center(), CGPointMake(50, 50));
    EXPECT_TRUE(hud->activityView()->isSpinning());
    advance(2);

    hud->dismissWithSuccess(false);
    EXPECT_FALSE(hud->activityView()->isSpinning());
    EXPECT_EQ(hud->activityView()->glyphView()->style(), SWGlyphStyleCross);
    advance(0.7);
    EXPECT_NEAR(shownAlpha(*hud), 1, 1e-6);  // the cross stays for 0.75 s
    EXPECT_EQ(dismissed, 0);
    advance(0.36);
    EXPECT_EQ(dismissed, 1);

    // A plain dismissal shows the check mark.
    auto second = std::make_shared<SWActivityHUD>(false, window.get());
    second->present();
    advance(0.5);
    second->dismiss();
    EXPECT_EQ(second->activityView()->glyphView()->style(), SWGlyphStyleCheckmark);
}

// The HUD's end as the screen shows it, frame by frame, over bands of black
// and white: from iOS 8 the blurred backdrop stays while the result glyph is
// seen and then fades with the square; it never leaves a sharp screen under
// a square still up. Light and dark, on the systems whose blur goes through
// alpha (iOS 8) and through its effect (iOS 9 on).
TEST_F(PresenterTest, TheHUDsBlurStaysUntilItsResultHasBeenSeenAndFadesWithIt) {
    for (int x = 0; x < 375; x += 32) {
        auto band = std::make_shared<UIView>(CGRectMake(x, 0, 16, 667));
        band->setBackgroundColor(UIColor::blackColor());
        window->addSubview(band);
    }
    window->setBackgroundColor(UIColor::whiteColor());
    // How far apart the bands read in a row well above the square: 255
    // sharp, little under the blur.
    auto contrast = [&](const UIImage& picture) {
        int low = 255, high = 0;
        for (int x = 0; x < 2 * 96; ++x) {
            const int red = SWTest::pixelAt(picture, x, 2 * 120).r;
            low = std::min(low, red), high = std::max(high, red);
        }
        return high - low;
    };
    const double versions[] = {kSWFoundationVersion_iOS_8_0, kSWFoundationVersion_iOS_9_2, kSWFoundationVersion_iOS_13_0};
    for (double version : versions)
        for (bool light : {true, false}) {
            SCOPED_TRACE(testing::Message() << version << (light ? " light" : " dark"));
            SWSetFoundationVersionNumberForTesting(version);
            auto hud = std::make_shared<SWActivityHUD>(light, window.get());
            ASSERT_TRUE(hud->contentView()->isBlurred());
            hud->present();
            advance(1);
            auto up = window->snapshotImage();
            EXPECT_LT(contrast(*up), 60);
            // The square's middle, above the ring.
            const SWTest::RGBA square = SWTest::pixelAt(*up, 2 * 187, 2 * 300);

            hud->dismissWithSuccess(true);
            // The glyph's 0.75 s: blurred all along, the square as it was.
            for (double wait : {0.05, 0.3, 0.35}) {
                advance(wait);
                auto frame = window->snapshotImage();
                EXPECT_LT(contrast(*frame), 60) << "blur gone under the square";
                EXPECT_TRUE(SWTest::near(SWTest::pixelAt(*frame, 2 * 187, 2 * 300), square, 3)) << "the square changed";
            }
            // Halfway through the fade: both on their way, neither gone.
            advance(0.2);
            auto halfway = window->snapshotImage();
            const int fading = contrast(*halfway);
            EXPECT_GT(fading, 60) << "the blur does not fade";
            EXPECT_LT(fading, 230) << "the blur left before the square";
            EXPECT_FALSE(SWTest::near(SWTest::pixelAt(*halfway, 2 * 187, 2 * 300), square, 3));
            advance(0.3);
            EXPECT_FALSE(hud->isPresented());
            EXPECT_GT(contrast(*window->snapshotImage()), 250);
        }
}

TEST_F(PresenterTest, HUDSizesAndStyles) {
    auto light = std::make_shared<SWActivityHUD>(true, window.get());
    EXPECT_EQ(light->hud()->bounds(), CGRectMake(0, 0, 100, 100));
    EXPECT_EQ(light->hud()->layer()->cornerRadius(), 20);
    EXPECT_EQ(light->hud()->autoresizingMask(), 45u);
    EXPECT_EQ(light->hud()->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(0.2));
    auto activity = light->activityView();
    EXPECT_EQ(activity->bounds(), CGRectMake(0, 0, 60, 60));
    EXPECT_EQ(activity->autoresizingMask(), 45u);
    EXPECT_EQ(activity->fillColor(), UIColor::whiteColor().colorWithAlphaComponent(0.75));
    EXPECT_EQ(activity->fillWidth(), 4);
    EXPECT_EQ(activity->trackColor(), UIColor::clearColor());
    EXPECT_EQ(activity->trackWidth(), 4);
    EXPECT_FLOAT_EQ(activity->animationSpeed(), 1.25f);

    struct Case {
        bool light;
        bool blurAvailable;
        double alpha;
    } cases[] = {{true, true, 0.2}, {true, false, 0.2}, {false, true, 0.35}, {false, false, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.light << c.blurAvailable);
        UIVisualEffectView::setAvailableForTesting(c.blurAvailable);
        auto hud = std::make_shared<SWActivityHUD>(c.light, window.get());
        EXPECT_EQ(hud->contentView()->blurEffectStyle(), c.light ? 1 : 2);
        EXPECT_EQ(hud->hud()->backgroundColor(), UIColor::blackColor().colorWithAlphaComponent(c.alpha));
    }
    UIVisualEffectView::setAvailableForTesting(std::nullopt);

    // The presenters' scheme picks the style of the two kinds of HUD.
    auto scheme = std::make_shared<SWColorScheme>();
    scheme->setGeneralFullScreenPresenterStyle(SWFullScreenPresenterStyleLight);
    scheme->setCleanupFullScreenPresenterStyle(SWFullScreenPresenterStyleDark);
    SWFullScreenPresenter::setSW_colorScheme(scheme);
    EXPECT_TRUE(SWActivityHUD::hudWithGeneralStyle()->lightStyle());
    EXPECT_FALSE(SWActivityHUD::hudWithCleanupStyle()->lightStyle());
    EXPECT_EQ(SWActivityHUD::hudWithGeneralStyle()->window(), window.get());

    // A tablet's HUD is larger.
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPad5,3", 768, 1024, 2});
    auto tablet = std::make_shared<SWActivityHUD>(true, window.get());
    EXPECT_EQ(tablet->hud()->bounds(), CGRectMake(0, 0, 150, 150));
    EXPECT_EQ(tablet->hud()->layer()->cornerRadius(), 30);
    EXPECT_EQ(tablet->activityView()->bounds(), CGRectMake(0, 0, 90, 90));
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, 2});
}

TEST_F(PresenterTest, RotationFromIOS8OnResizesOnly) {
    auto hud = std::make_shared<SWActivityHUD>(true, window.get());
    hud->present();
    advance(0.5);
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
    auto content = hud->contentView();
    EXPECT_EQ(content->bounds(), CGRectMake(0, 0, 667, 375));
    EXPECT_EQ(content->center(), CGPointMake(333.5, 187.5));
    EXPECT_TRUE(CGAffineTransformIsIdentity(content->transform()));
    EXPECT_TRUE(content->layer()->hasAnimations());  // over the status bar's 0.4 s
    advance(0.45);
    EXPECT_FALSE(content->layer()->hasAnimations());
    content->layoutIfNeeded();
    EXPECT_EQ(hud->hud()->center(), CGPointMake(333.5, 187.5));  // kept in the middle
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
    advance(0.45);
    EXPECT_EQ(content->bounds(), CGRectMake(0, 0, 375, 667));
}

TEST_F(PresenterTest, RotationBeforeIOS8TurnsTheLayer) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_0);
    // Made while the interface is already turned: turned at once.
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeLeft);
    auto presenter = std::make_shared<SWFullScreenPresenter>(true, window.get());
    auto content = presenter->contentView();
    EXPECT_FALSE(content->layer()->hasAnimations());
    EXPECT_EQ(content->bounds().size, CGSizeMake(667, 375));
    EXPECT_EQ(content->center(), window->center());
    EXPECT_NEAR(std::atan2(content->transform().b, content->transform().a), -std::numbers::pi / 2, 1e-9);

    struct Case {
        UIInterfaceOrientation orientation;
        double angle;
        CGSize size;
    } cases[] = {
        {UIInterfaceOrientationPortraitUpsideDown, std::numbers::pi, {375, 667}},
        {UIInterfaceOrientationLandscapeRight, std::numbers::pi / 2, {667, 375}},
        {UIInterfaceOrientationPortrait, 0, {375, 667}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        presenter->rotateToInterfaceOrientation(c.orientation, false);
        EXPECT_NEAR(std::fabs(std::atan2(content->transform().b, content->transform().a)), std::fabs(c.angle), 1e-9);
        EXPECT_NEAR(content->bounds().size.width, c.size.width, 1e-9);
        EXPECT_NEAR(content->bounds().size.height, c.size.height, 1e-9);
        EXPECT_EQ(content->center(), CGPointMake(187.5, 333.5));
    }
}

}  // namespace
