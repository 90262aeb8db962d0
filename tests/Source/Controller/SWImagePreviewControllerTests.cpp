// The image preview over a window on the manual clock: the zoom that gives
// the image's longer side 70 % of the space, upright and turned, the style
// from the colour scheme, and a tap anywhere closing it.
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Controller/ViewController/SWImagePreviewController.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"

namespace {

std::shared_ptr<UIImage> imageOfSize(CGFloat width, CGFloat height) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(width, height), true, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

class ImagePreviewTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    ImagePreviewTest() {
        window->makeKeyAndVisible();
        advance(0);
    }
    ~ImagePreviewTest() override {
        advance(5);
        SWFullScreenPresenter::setSW_colorScheme(nullptr);
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
};

TEST_F(ImagePreviewTest, TheLongerSideTakesSeventyPercent) {
    const CGSize screen = window->bounds().size;  // 375 x 667
    struct Case {
        const char* name;
        CGFloat width, height;
        CGFloat scale;
    } cases[] = {
        {"twice as wide as high", 1000, 500, screen.width / 1000},
        {"portrait", 300, 900, screen.height / 900},
        {"square", 200, 200, screen.width / 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto preview = SWImagePreviewController::imagePreviewControllerWithGeneralStyle();
        preview->setImage(imageOfSize(c.width, c.height));
        EXPECT_EQ(preview->preview().frame(), preview->contentView()->bounds());
        EXPECT_NEAR(preview->preview().zoomScale(), c.scale * SWImagePreviewController::kFillFactor, 1e-9);
        EXPECT_EQ(preview->preview().minimumZoomScale(), preview->preview().zoomScale());
        EXPECT_EQ(preview->preview().superview(), preview->contentView().get());
    }
    EXPECT_FLOAT_EQ(SWImagePreviewController::kFillFactor, 0.7f);

    // Turned to landscape, the scale follows the turned size.
    auto preview = SWImagePreviewController::imagePreviewControllerWithGeneralStyle();
    preview->setImage(imageOfSize(1000, 500));
    preview->rotationAnimationsWithRotatedSize(CGSizeMake(screen.height, screen.width));
    EXPECT_NEAR(preview->preview().zoomScale(), screen.height / 1000 * SWImagePreviewController::kFillFactor, 1e-9);
    // The same image again changes nothing.
    auto image = preview->image();
    preview->setImage(image);
    EXPECT_NEAR(preview->preview().zoomScale(), screen.height / 1000 * SWImagePreviewController::kFillFactor, 1e-9);
}

TEST_F(ImagePreviewTest, ATapAnywhereClosesIt) {
    auto preview = SWImagePreviewController::imagePreviewControllerWithGeneralStyle();
    preview->setImage(imageOfSize(100, 100));
    EXPECT_FALSE(preview->dismissGesture());
    bool dismissed = false;
    preview->setOnDismiss([&] { dismissed = true; });
    preview->present();
    ASSERT_TRUE(preview->dismissGesture());
    EXPECT_EQ(preview->contentView()->gestureRecognizers().size(), 1u);
    advance(0.5);

    // A corner, away from the image.
    ASSERT_TRUE(SWUITestDriver::tap(preview->contentView().get()));
    advance(0.05);
    // The tap is gone with the fade-out's start.
    EXPECT_FALSE(preview->dismissGesture());
    EXPECT_TRUE(preview->contentView()->gestureRecognizers().empty());
    advance(1);
    EXPECT_TRUE(dismissed);
    EXPECT_FALSE(preview->isPresented());
    EXPECT_EQ(preview->contentView()->superview(), nullptr);
}

TEST_F(ImagePreviewTest, TheStyleFollowsTheSchemesGeneralPresenterStyle) {
    for (NSInteger style : {NSInteger{SWFullScreenPresenterStyleLight}, NSInteger{0}}) {
        auto scheme = std::make_shared<SWColorScheme>();
        scheme->setGeneralFullScreenPresenterStyle(style);
        SWFullScreenPresenter::setSW_colorScheme(scheme);
        auto preview = SWImagePreviewController::imagePreviewControllerWithGeneralStyle();
        EXPECT_EQ(preview->lightStyle(), style == SWFullScreenPresenterStyleLight);
        EXPECT_EQ(preview->window(), window.get());
    }
}

}  // namespace
