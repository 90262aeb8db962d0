// The transparent toolbar and the bar-button helpers built on it: what they
// draw over what lies behind, the appearance the toolbar's class takes, the
// items' places, and the glyph colour on systems with and without tints.
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIImageView.h"
#include "View/SWBarButtonItemContainer.h"
#include "View/SWBarButtonSystemItemView.h"
#include "View/SWTransparentToolbar.h"

using SWTest::near;
using SWTest::RGBA;
using SWTest::windowPixel;

namespace {

const RGBA kRed{255, 0, 0, 255};

class TransparentBarsTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    TransparentBarsTest() {
        SWTransparentToolbar::resetAppearanceForTesting();
        window->setBackgroundColor(UIColor(1, 0, 0, 1));
        window->makeKeyAndVisible();
    }
    ~TransparentBarsTest() override {
        SWTransparentToolbar::resetAppearanceForTesting();
        SWBarButtonSystemItemView::resetTintCapabilityForTesting();
    }
    // Whether any pixel of the area (points) is near the colour.
    bool shows(CGRect area, RGBA colour) {
        auto image = window->snapshotImage();
        for (int y = static_cast<int>(area.origin.y * 2); y < static_cast<int>(CGRectGetMaxY(area) * 2); ++y)
            for (int x = static_cast<int>(area.origin.x * 2); x < static_cast<int>(CGRectGetMaxX(area) * 2); ++x)
                if (near(SWTest::pixelAt(*image, x, y), colour, 10)) return true;
        return false;
    }
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
};

TEST_F(TransparentBarsTest, ToolbarDrawsNothingOfItsOwn) {
    // From iOS 7 with the clear bar tint of its appearance, below it by
    // itself alone.
    for (double foundation : {kSWFoundationVersion_iOS_8_0, kSWFoundationVersion_iOS_6_0}) {
        SCOPED_TRACE(foundation);
        SWSetFoundationVersionNumberForTesting(foundation);
        UIAppearanceRegistry::resetForTesting();
        SWTransparentToolbar::resetAppearanceForTesting();
        auto done = std::make_shared<UIBarButtonItem>("Done", UIBarButtonItemStylePlain);
        auto plain = std::make_shared<UIToolbar>(CGRectMake(0, 100, 375, 44));
        auto transparent = std::make_shared<SWTransparentToolbar>(CGRectMake(0, 200, 375, 44));
        plain->setItems({std::make_shared<UIBarButtonItem>("Done", UIBarButtonItemStylePlain)});
        transparent->setItems({done});
        window->addSubview(plain);
        window->addSubview(transparent);
        // Beside the item and along the top edge, where a bar has its
        // hairline, the window shows through; the plain toolbar covers it.
        for (double y : {200.25, 222.0, 243.5}) EXPECT_TRUE(near(windowPixel(*window, 300, y), kRed)) << y;
        EXPECT_FALSE(near(windowPixel(*window, 300, 122), kRed, 40));
        // The item itself is there.
        ASSERT_NE(done->view(), nullptr);
        EXPECT_EQ(done->view()->superview(), transparent.get());
        EXPECT_FALSE(transparent->isOpaque());
        EXPECT_EQ(transparent->backgroundColor(), UIColor::clearColor());
        plain->removeFromSuperview();
        transparent->removeFromSuperview();
    }
}

TEST_F(TransparentBarsTest, AppearanceFromIOS7) {
    struct Case {
        double foundation;
        bool appearance;
    };
    for (Case c : {Case{kSWFoundationVersion_iOS_7_0, true}, Case{kSWFoundationVersion_iOS_13_0, true},
                   Case{kSWFoundationVersion_iOS_6_0, false}}) {
        SCOPED_TRACE(c.foundation);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        UIAppearanceRegistry::resetForTesting();
        SWTransparentToolbar::resetAppearanceForTesting();
        auto toolbar = std::make_shared<SWTransparentToolbar>(CGRectMake(0, 0, 320, 44));
        toolbar->setBarStyle(UIBarStyleBlack);
        // A plain toolbar made afterwards is not touched.
        auto plain = std::make_shared<UIToolbar>();
        plain->setBarStyle(UIBarStyleBlack);
        window->addSubview(toolbar);
        window->addSubview(plain);
        EXPECT_EQ(toolbar->barStyle(), c.appearance ? UIBarStyleDefault : UIBarStyleBlack);
        EXPECT_EQ(toolbar->barTintColor(), c.appearance ? std::optional(UIColor::clearColor()) : std::nullopt);
        EXPECT_EQ(plain->barStyle(), UIBarStyleBlack);
        EXPECT_EQ(plain->barTintColor(), std::nullopt);
        toolbar->removeFromSuperview();
        plain->removeFromSuperview();
    }
}

TEST_F(TransparentBarsTest, ContainerHoldsItsItemsFivePointsFurtherRight) {
    auto first = std::make_shared<UIBarButtonItem>("Edit", UIBarButtonItemStylePlain);
    auto second = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemAdd);
    SWBarButtonItemContainer container(CGRectMake(0, 0, 120, 44), {first, second});
    SWTransparentToolbar& toolbar = container.toolbar();
    EXPECT_EQ(container.customView().get(), &toolbar);
    EXPECT_EQ(toolbar.items().size(), 2u);
    EXPECT_EQ(toolbar.bounds(), CGRectMake(-5, 0, 120, 44));
    EXPECT_EQ(toolbar.autoresizingMask(), 16u);
    EXPECT_EQ(container.autoresizingMask(), 16u);
    EXPECT_EQ(container.width(), 120);

    // Beside a plain transparent toolbar of the same frame, each item sits
    // 5 points further right.
    auto plain = std::make_shared<SWTransparentToolbar>(CGRectMake(0, 100, 120, 44));
    plain->setItems({std::make_shared<UIBarButtonItem>("Edit", UIBarButtonItemStylePlain)});
    auto shown = container.customView();
    shown->setFrame(CGRectMake(0, 200, 120, 44));
    window->addSubview(plain);
    window->addSubview(shown);
    window->layoutIfNeeded();
    CGRect inContainer = first->view()->convertRectToView(first->view()->bounds(), window.get());
    CGRect inPlain = plain->items()[0]->view()->convertRectToView(plain->items()[0]->view()->bounds(), window.get());
    EXPECT_EQ(inContainer.origin.x, inPlain.origin.x + 5);
}

TEST_F(TransparentBarsTest, SystemItemViewAndItsGlyphColour) {
    window->setBackgroundColor(UIColor::whiteColor());
    const UIColor red(1, 0, 0, 1), green(0, 0.8, 0, 1);
    struct Case {
        const char* name;
        double foundation;
        bool tinted;  // the item takes the colour as its tint
    };
    for (Case c : {Case{"items take a tint", kSWFoundationVersion_iOS_8_0, true},
                   Case{"iOS 5 items take a tint", kSWFoundationVersion_iOS_5_0, true},
                   Case{"items without tint", 751.0, false}}) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        SWBarButtonSystemItemView::resetTintCapabilityForTesting();
        int taps = 0;
        auto view = std::make_shared<SWBarButtonSystemItemView>(CGRectMake(100, 100, 35, 44), UIBarButtonSystemItemRefresh,
                                                                [&taps](UIBarButtonItem&) { ++taps; });
        ASSERT_EQ(view->items().size(), 3u);
        EXPECT_EQ(view->items()[0]->systemItem(), UIBarButtonSystemItemFlexibleSpace);
        EXPECT_EQ(view->glyphItem().systemItem(), UIBarButtonSystemItemRefresh);
        EXPECT_EQ(view->items()[2]->systemItem(), UIBarButtonSystemItemFlexibleSpace);
        EXPECT_EQ(view->glyphColor(), std::nullopt);
        window->addSubview(view);
        EXPECT_FALSE(shows(CGRectMake(100, 100, 35, 44), RGBA{255, 0, 0, 255}));

        view->setGlyphColor(red);
        EXPECT_EQ(view->glyphColor(), red);
        UIBarButtonItem* item = &view->glyphItem();
        if (c.tinted) {
            EXPECT_EQ(item->systemItem(), UIBarButtonSystemItemRefresh);
            EXPECT_EQ(item->tintColor(), red);
        } else {
            // An image of the glyph in the colour, with the item's action.
            EXPECT_NE(dynamic_cast<UIImageView*>(item->customView().get()), nullptr);
            EXPECT_EQ(item->tintColor(), std::nullopt);
            EXPECT_FALSE(view->isOpaque());
        }
        item->performAction();
        EXPECT_EQ(taps, 1);
        // The glyph is drawn in the colour, and nothing of a bar behind it.
        EXPECT_TRUE(shows(CGRectMake(100, 100, 35, 44), RGBA{255, 0, 0, 255}));
        EXPECT_TRUE(near(windowPixel(*window, 101, 101), RGBA{255, 255, 255, 255}));

        // The same colour again: nothing is redone.
        view->setGlyphColor(red);
        EXPECT_EQ(&view->glyphItem(), item);
        // Another colour: the glyph takes it.
        view->setGlyphColor(green);
        EXPECT_EQ(&view->glyphItem() == item, c.tinted);
        EXPECT_FALSE(shows(CGRectMake(100, 100, 35, 44), RGBA{255, 0, 0, 255}));
        EXPECT_TRUE(shows(CGRectMake(100, 100, 35, 44), RGBA{0, 204, 0, 255}));
        view->glyphItem().performAction();
        EXPECT_EQ(taps, 2);
        view->removeFromSuperview();
    }
}

}  // namespace
