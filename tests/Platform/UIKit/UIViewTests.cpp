// The view tree, geometry, autoresizing, conversions, hit testing, layout
// and appearance proxies.
#include <gtest/gtest.h>

#include "UIKitTestSupport.h"
#include "Device/DeviceHardware.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UIViewController.h"

namespace {

class UIViewTest : public ::testing::Test, public SWTest::UIKitTest {};

std::shared_ptr<UIView> makeView(CGRect frame) { return std::make_shared<UIView>(frame); }

void expectRect(CGRect actual, CGRect expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-6);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-6);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-6);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-6);
}

TEST_F(UIViewTest, SubviewOperationsKeepViewsAndLayersInStep) {
    auto parent = makeView({0, 0, 100, 100});
    auto a = makeView({}), b = makeView({}), c = makeView({});
    auto extra = CALayer::layer();
    parent->layer()->addSublayer(extra);  // a layer of the view's own, below every subview added later
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubview(c, 0);
    ASSERT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{c, a, b}));
    parent->bringSubviewToFront(c.get());
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{b, a, c}));
    parent->exchangeSubviewAtIndex(0, 2);
    EXPECT_EQ(parent->subviews(), (std::vector<std::shared_ptr<UIView>>{c, a, b}));
    const auto& layers = parent->layer()->sublayers();
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0], extra);
    EXPECT_EQ(layers[1].get(), c->layer());
    EXPECT_EQ(layers[3].get(), b->layer());

    // Moving a view to another superview takes it out of the first.
    auto other = makeView({});
    other->addSubview(a);
    EXPECT_EQ(a->superview(), other.get());
    EXPECT_EQ(parent->subviews().size(), 2u);
    EXPECT_EQ(a->layer()->superlayer(), other->layer());
    // A view cannot become its own descendant.
    a->addSubview(other);
    EXPECT_EQ(other->superview(), nullptr);

    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(b->layer()->superlayer(), nullptr);
    b->setTag(7);
    parent->addSubview(b);
    EXPECT_EQ(parent->viewWithTag(7), b.get());
    EXPECT_EQ(parent->viewWithTag(8), nullptr);

    // A parent that goes leaves its subviews without a superview.
    parent.reset();
    EXPECT_EQ(c->superview(), nullptr);
}

TEST_F(UIViewTest, FrameBoundsCentreAndTransform) {
    auto view = makeView({10, 20, 100, 50});
    EXPECT_EQ(view->center(), CGPointMake(60, 45));
    EXPECT_EQ(view->bounds(), CGRectMake(0, 0, 100, 50));
    view->setBounds({5, 5, 40, 40});
    expectRect(view->frame(), {40, 25, 40, 40});
    view->setTransform(CGAffineTransformMakeRotation(M_PI_2));
    // The frame is the turned bounds' box around the unchanged centre.
    expectRect(view->frame(), {40, 25, 40, 40});
    view->setTransform(CGAffineTransformMakeScale(2, 1));
    expectRect(view->frame(), {20, 25, 80, 40});
    EXPECT_EQ(view->bounds().size, CGSizeMake(40, 40));
}

TEST_F(UIViewTest, AutoresizingMasks) {
    struct Case {
        unsigned mask;
        CGRect expected;  // the child (20, 10, 60, 30) after the parent grows from 100 x 50 to 200 x 150
    };
    const Case cases[] = {
        {UIViewAutoresizingNone, {20, 10, 60, 30}},
        {UIViewAutoresizingFlexibleWidth, {20, 10, 160, 30}},
        {UIViewAutoresizingFlexibleLeftMargin, {120, 10, 60, 30}},
        {UIViewAutoresizingFlexibleRightMargin, {20, 10, 60, 30}},
        {UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleWidth, {20, 10, 160, 130}},
        // Flexible margins on both sides share the growth by their lengths: 20 : 20 and 10 : 10.
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
             UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin,
         {70, 60, 60, 30}},
        // Width and right margin: 60 : 20 of the 100 more points.
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleRightMargin, {20, 10, 135, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        auto parent = makeView({0, 0, 100, 50});
        auto child = makeView({20, 10, 60, 30});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 150});
        expectRect(child->frame(), c.expected);
    }
    // Nothing follows when the superview does not resize its subviews.
    auto parent = makeView({0, 0, 100, 50});
    auto child = makeView({20, 10, 60, 30});
    child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    parent->setAutoresizesSubviews(false);
    parent->addSubview(child);
    parent->setFrame({0, 0, 200, 50});
    EXPECT_EQ(child->frame().size.width, 60);
}

TEST_F(UIViewTest, RotationResizesScreenFillingWindowsAndTheirSubviews) {
    auto window = std::make_shared<UIWindow>();
    EXPECT_EQ(window->frame(), CGRectMake(0, 0, 375, 667));
    auto bar = makeView({0, 617, 375, 50});  // a bar along the bottom
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    auto content = makeView({0, 0, 375, 617});
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(content);
    window->addSubview(bar);
    window->makeKeyAndVisible();

    int notifications = 0;
    auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationDidChangeStatusBarOrientationNotification, nullptr, [&](const NSNotification&) { ++notifications; });
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(window->frame(), CGRectMake(0, 0, 667, 375));
    expectRect(bar->frame(), {0, 325, 667, 50});
    expectRect(content->frame(), {0, 0, 667, 325});
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
    expectRect(bar->frame(), {0, 617, 375, 50});

    // Before iOS 8 the screen and the windows stay upright.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_0);
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(window->frame(), CGRectMake(0, 0, 375, 667));
    UIApplication::sharedApplication().rotateToInterfaceOrientation(UIInterfaceOrientationPortrait);
}

TEST_F(UIViewTest, ConversionsFollowBoundsOriginsAndTransforms) {
    auto window = std::make_shared<UIWindow>();
    auto scroller = makeView({10, 10, 200, 200});
    scroller->setBounds({0, 50, 200, 200});  // scrolled down by 50
    auto box = makeView({20, 100, 40, 20});
    window->addSubview(scroller);
    scroller->addSubview(box);
    EXPECT_EQ(box->convertPointToView({0, 0}, nullptr), CGPointMake(30, 60));
    EXPECT_EQ(box->convertPointFromView({30, 60}, window.get()), CGPointMake(0, 0));
    expectRect(box->convertRectToView(box->bounds(), scroller.get()), {20, 100, 40, 20});

    // A half turn about the box's centre maps its corners to the opposite ones.
    box->setTransform(CGAffineTransformMakeRotation(M_PI));
    CGPoint p = box->convertPointToView({0, 0}, nullptr);
    EXPECT_NEAR(p.x, 70, 1e-9);
    EXPECT_NEAR(p.y, 80, 1e-9);
    CGPoint back = box->convertPointFromView(p, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // A view outside any window converts within its own tree.
    auto loose = makeView({5, 5, 10, 10});
    auto inner = makeView({1, 1, 2, 2});
    loose->addSubview(inner);
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), CGPointMake(1, 1));
}

TEST_F(UIViewTest, HitTestingThroughTransformsAndPastHiddenViews) {
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();  // a hidden window takes no touches
    auto panel = makeView({0, 0, 200, 200});
    auto button = makeView({150, 0, 50, 20});
    auto cover = makeView({0, 0, 200, 200});
    window->addSubview(panel);
    panel->addSubview(button);
    panel->addSubview(cover);
    // The cover is on top: it takes the touch...
    EXPECT_EQ(window->hitTest({160, 10}, nullptr), cover.get());
    // ...unless hidden, transparent or not interactive.
    for (int i = 0; i < 3; ++i) {
        cover->setHidden(i == 0);
        cover->setAlpha(i == 1 ? 0 : 1);
        cover->setUserInteractionEnabled(i != 2);
        EXPECT_EQ(window->hitTest({160, 10}, nullptr), button.get()) << i;
    }
    cover->removeFromSuperview();
    // Turned a quarter about the panel's centre (100, 100), the button's
    // band along the top lies along the right edge instead.
    panel->setTransform(CGAffineTransformMakeRotation(M_PI_2));
    EXPECT_EQ(window->hitTest({190, 160}, nullptr), button.get());
    EXPECT_EQ(window->hitTest({160, 10}, nullptr), panel.get());
    // Outside every view but the window, the window itself.
    EXPECT_EQ(window->hitTest({300, 300}, nullptr), window.get());
    EXPECT_EQ(window->hitTest({400, 10}, nullptr), nullptr);
}

class LayoutProbe : public UIView {
public:
    using UIView::UIView;
    void layoutSubviews() override {
        ++layouts;
        if (!subviews().empty()) subviews().front()->setFrame({0, 0, bounds().size.width / 2, 10});
        order.push_back(this);
    }
    CGSize sizeThatFits(CGSize size) const override { return {size.width + 1, 33}; }
    int layouts = 0;
    static inline std::vector<UIView*> order;
};

TEST_F(UIViewTest, LayoutRunsOnceWhenAskedTopDown) {
    auto outer = std::make_shared<LayoutProbe>(CGRectMake(0, 0, 100, 100));
    auto inner = std::make_shared<LayoutProbe>(CGRectMake(0, 0, 10, 10));
    auto leaf = makeView({});
    outer->addSubview(inner);
    inner->addSubview(leaf);
    LayoutProbe::order.clear();
    outer->layoutIfNeeded();
    EXPECT_EQ(LayoutProbe::order, (std::vector<UIView*>{outer.get(), inner.get()}));
    EXPECT_EQ(inner->frame().size.width, 50);
    EXPECT_EQ(leaf->frame().size.width, 25);
    outer->layoutIfNeeded();
    EXPECT_EQ(outer->layouts, 1);
    outer->setFrame({0, 0, 60, 100});  // a new size asks for layout
    outer->layoutIfNeeded();
    EXPECT_EQ(outer->layouts, 2);
    inner->sizeToFit();
    EXPECT_EQ(inner->frame(), CGRectMake(0, 0, 31, 33));
}

TEST_F(UIViewTest, TintColourIsInheritedUntilSet) {
    auto parent = makeView({});
    auto child = makeView({});
    parent->addSubview(child);
    EXPECT_EQ(child->tintColor(), UIColor(0, 122.0 / 255, 1, 1));
    parent->setTintColor(UIColor::blackColor());
    EXPECT_EQ(child->tintColor(), UIColor::blackColor());
    child->setTintColor(UIColor::whiteColor());
    EXPECT_EQ(child->tintColor(), UIColor::whiteColor());
}

class TitledView : public UIView {
public:
    using UIView::UIView;
    void setTitleColor(UIColor colour) { titleColor = colour; }
    std::optional<UIColor> titleColor;
};

class Cell : public UIView {
public:
    using UIView::UIView;
};

TEST_F(UIViewTest, AppearanceProxiesReachExistingAndFutureViews) {
    auto window = std::make_shared<UIWindow>();
    auto existing = std::make_shared<TitledView>();
    window->addSubview(existing);
    auto cell = std::make_shared<Cell>();
    auto inCell = std::make_shared<TitledView>();
    cell->addSubview(inCell);
    window->addSubview(cell);

    const UIColor red(1, 0, 0, 1), grey(0.5, 1), blue(0, 0, 1, 1);
    UIAppearanceProxy<TitledView>::appearance().set(&TitledView::setTitleColor, red);
    UIAppearanceProxy<TitledView>::appearanceWhenContainedInInstancesOfClasses({UIViewClass::of<Cell>()})
        .set(&TitledView::setTitleColor, grey);
    UIAppearanceProxy<UIView>::appearance().set(&UIView::setBackgroundColor, std::optional<UIColor>(blue));
    // A view already in the window keeps its values until it enters again.
    EXPECT_FALSE(existing->titleColor);
    existing->removeFromSuperview();
    window->addSubview(existing);
    EXPECT_EQ(existing->titleColor, red);
    EXPECT_EQ(existing->backgroundColor(), blue);
    // A view made later gets them when it enters a window, by its place.
    auto later = std::make_shared<TitledView>();
    auto laterInCell = std::make_shared<TitledView>();
    EXPECT_FALSE(later->titleColor);
    window->addSubview(later);
    cell->addSubview(laterInCell);
    EXPECT_EQ(later->titleColor, red);
    EXPECT_EQ(laterInCell->titleColor, grey);
    // Re-adding the window's subviews refreshes the views already there.
    UIAppearanceProxy<TitledView>::appearance().set(&TitledView::setTitleColor, blue);
    auto subviews = window->subviews();
    for (const auto& v : subviews) {
        v->removeFromSuperview();
        window->addSubview(v);
    }
    EXPECT_EQ(existing->titleColor, blue);
    EXPECT_EQ(inCell->titleColor, grey);
}

// A setter that sets the proxies itself while they apply (a view that sets
// up its parts): it gives every titled view blue from then on.
void setBackgroundAndTitleLaterViewsBlue(UIView& view, std::optional<UIColor> colour) {
    view.setBackgroundColor(colour);
    UIAppearanceProxy<TitledView>::appearance().set(&TitledView::setTitleColor, UIColor(0, 0, 1, 1));
}

// The view entering gets the proxies as they were when it entered, with the
// setter that changed them running once; views entering later get the new
// values.
TEST_F(UIViewTest, ProxiesSetWhileTheyApplyReachOnlyLaterViews) {
    const UIColor red(1, 0, 0, 1), grey(0.5, 1), blue(0, 0, 1, 1);
    UIAppearanceProxy<TitledView>::appearance().set(&setBackgroundAndTitleLaterViewsBlue, std::optional<UIColor>(grey));
    UIAppearanceProxy<TitledView>::appearance().set(&TitledView::setTitleColor, red);
    auto window = std::make_shared<UIWindow>();
    auto first = std::make_shared<TitledView>();
    window->addSubview(first);
    EXPECT_EQ(first->backgroundColor(), grey);
    EXPECT_EQ(first->titleColor, red);
    auto second = std::make_shared<TitledView>();
    window->addSubview(second);
    EXPECT_EQ(second->backgroundColor(), grey);
    EXPECT_EQ(second->titleColor, blue);
}

// A view whose setter reports its calls to the appearance registry.
class NotedView : public UIView {
public:
    using UIView::UIView;
    void setTitleColor(UIColor colour) {
        UIAppearanceRegistry::noteSet(*this, &NotedView::setTitleColor);
        titleColor = colour;
    }
    std::optional<UIColor> titleColor;
};

TEST_F(UIViewTest, AValueSetOnTheViewItselfWinsOverTheProxies) {
    const UIColor red(1, 0, 0, 1), grey(0.5, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    UIAppearanceProxy<NotedView>::appearance().set(&NotedView::setTitleColor, red);
    UIAppearanceProxy<NotedView>::appearanceWhenContainedInInstancesOfClasses({UIViewClass::of<Cell>()})
        .set(&NotedView::setTitleColor, green);
    UIAppearanceProxy<UIView>::appearance().set(&UIView::setBackgroundColor, std::optional<UIColor>(blue));
    UIAppearanceProxy<UISwitch>::appearance().set(&UISwitch::setOnTintColor, std::optional<UIColor>(red));

    auto window = std::make_shared<UIWindow>();
    auto own = std::make_shared<NotedView>();
    own->setTitleColor(grey);
    auto unset = std::make_shared<NotedView>();
    auto cell = std::make_shared<Cell>();
    auto ownInCell = std::make_shared<NotedView>();
    ownInCell->setTitleColor(grey);
    cell->addSubview(ownInCell);
    auto ownToggle = std::make_shared<UISwitch>();
    ownToggle->setOnTintColor(grey);
    auto toggle = std::make_shared<UISwitch>();
    const std::vector<std::shared_ptr<UIView>> views{own, unset, cell, ownToggle, toggle};
    auto enter = [&] {
        for (const auto& view : views) {
            view->removeFromSuperview();
            window->addSubview(view);
        }
    };
    enter();
    // Set before entering: kept, against plain and contained proxies alike;
    // the proxies' other setters still reach the view.
    EXPECT_EQ(own->titleColor, grey);
    EXPECT_EQ(own->backgroundColor(), blue);
    EXPECT_EQ(ownInCell->titleColor, grey);
    EXPECT_EQ(ownToggle->onTintColor(), grey);
    EXPECT_EQ(ownToggle->backgroundColor(), blue);
    // Left unset: the proxies' values.
    EXPECT_EQ(unset->titleColor, red);
    EXPECT_EQ(toggle->onTintColor(), red);

    // A value the proxy gave marks nothing: its next value reaches the view.
    UIAppearanceProxy<UISwitch>::appearance().set(&UISwitch::setOnTintColor, std::optional<UIColor>(green));
    enter();
    EXPECT_EQ(toggle->onTintColor(), green);
    EXPECT_EQ(ownToggle->onTintColor(), grey);

    // Set after a proxy's value reached the view: kept when it enters again,
    // whatever the proxy holds then.
    unset->setTitleColor(grey);
    toggle->setOnTintColor(grey);
    UIAppearanceProxy<NotedView>::appearance().set(&NotedView::setTitleColor, blue);
    UIAppearanceProxy<UISwitch>::appearance().set(&UISwitch::setOnTintColor, std::optional<UIColor>(red));
    enter();
    EXPECT_EQ(unset->titleColor, grey);
    EXPECT_EQ(toggle->onTintColor(), grey);
    // A view made now still gets the proxy's value.
    auto later = std::make_shared<NotedView>();
    window->addSubview(later);
    EXPECT_EQ(later->titleColor, blue);
}

TEST_F(UIViewTest, SnapshotViewKeepsWhatTheViewShowedThen) {
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    auto view = makeView(CGRectMake(10, 20, 100, 50));
    view->setBackgroundColor(UIColor(1, 0, 0, 1));
    auto child = makeView(CGRectMake(50, 0, 50, 50));
    child->setBackgroundColor(UIColor(0, 0, 1, 1));
    view->addSubview(child);
    window->addSubview(view);
    auto snapshot = std::dynamic_pointer_cast<UIImageView>(view->snapshotViewAfterScreenUpdates(true));
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->frame(), CGRectMake(0, 0, 100, 50));
    EXPECT_FALSE(snapshot->isUserInteractionEnabled());
    // Later changes do not reach the picture.
    view->setBackgroundColor(UIColor(0, 1, 0, 1));
    child->removeFromSuperview();
    window->addSubview(snapshot);
    advance(0);
    EXPECT_TRUE(SWTest::near(SWTest::windowPixel(*window, 25, 25), SWTest::RGBA{255, 0, 0, 255}));
    EXPECT_TRUE(SWTest::near(SWTest::windowPixel(*window, 75, 25), SWTest::RGBA{0, 0, 255, 255}));
    EXPECT_EQ(makeView(CGRectZero)->snapshotViewAfterScreenUpdates(false), nullptr);
}

TEST_F(UIViewTest, HorizontalSizeClassFromTheScreenAndItsOrientation) {
    struct Case {
        const char* name;
        double foundation;
        SWDeviceHardwareInfo hardware;
        bool landscape;
        UIUserInterfaceSizeClass expected;
    };
    const SWDeviceHardwareInfo phone{"iPhone7,2", 375, 667, 2}, plus{"iPhone7,1", 414, 736, 3},
        x{"iPhone10,3", 375, 812, 3}, max{"iPhone11,6", 414, 896, 3}, tablet{"iPad4,1", 768, 1024, 2};
    const Case cases[] = {
        {"before iOS 8", kSWFoundationVersion_iOS_7_0, tablet, false, UIUserInterfaceSizeClassUnspecified},
        {"phone", kSWFoundationVersion_iOS_8_0, phone, false, UIUserInterfaceSizeClassCompact},
        {"phone turned", kSWFoundationVersion_iOS_8_0, phone, true, UIUserInterfaceSizeClassCompact},
        {"plus", kSWFoundationVersion_iOS_8_0, plus, false, UIUserInterfaceSizeClassCompact},
        {"plus turned", kSWFoundationVersion_iOS_8_0, plus, true, UIUserInterfaceSizeClassRegular},
        {"x turned", kSWFoundationVersion_iOS_11_0, x, true, UIUserInterfaceSizeClassCompact},
        {"max turned", kSWFoundationVersion_iOS_13_0, max, true, UIUserInterfaceSizeClassRegular},
        {"tablet", kSWFoundationVersion_iOS_8_0, tablet, false, UIUserInterfaceSizeClassRegular},
        {"tablet turned", kSWFoundationVersion_iOS_11_0, tablet, true, UIUserInterfaceSizeClassRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        SWSetDeviceHardwareForTesting(c.hardware);
        UIApplication::sharedApplication().setStatusBarOrientation(c.landscape ? UIInterfaceOrientationLandscapeRight
                                                                               : UIInterfaceOrientationPortrait);
        EXPECT_EQ(UITraitCollection::screenHorizontalSizeClass(), c.expected);
        EXPECT_EQ(makeView(CGRectZero)->traitCollection().horizontalSizeClass, c.expected);
        EXPECT_EQ(std::make_shared<UIViewController>()->traitCollection().horizontalSizeClass, c.expected);
    }
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationPortrait);
    SWSetDeviceHardwareForTesting(phone);
}

}  // namespace
