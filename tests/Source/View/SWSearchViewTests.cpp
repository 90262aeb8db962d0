// The search bar of the searchable text view: its counter, its buttons, its
// parts and their places on each system.
#include <string>

#include <gtest/gtest.h>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIToolbar.h"
#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "View/SWSearchView.h"
#include "View/SWTransparentToolbar.h"

namespace {

// Mixes gtest's fixture with SWTest::UIKitTest and adds nothing of its own, so each test here gets
// only what those two bases set up.
class SWSearchViewTest : public ::testing::Test, public SWTest::UIKitTest {};

// A new view starts at 0/0. Each case then sets a total and a current index, and the label shows
// both capped. {1200, 1500} shows 999/999 because both sides are capped. {12, 1500} shows 12/999
// because only the total is over the cap. {7, 5} shows 5/5 because the shown index never passes
// the total. {4, 0} shows 0/0. The getters still return the unclamped numbers, so the capping
// happens only in the label text.
TEST_F(SWSearchViewTest, TheCounterShowsAtMost999) {
    auto view = std::make_shared<SWSearchView>(CGRectMake(0, 0, 375, 44));
    EXPECT_EQ(view->countLabel()->text(), "0/0");
    struct Case {
        NSUInteger current, total;
        const char* shown;
    } cases[] = {
        {0, 0, "0/0"}, {3, 10, "3/10"}, {1200, 1500, "999/999"}, {12, 1500, "12/999"}, {7, 5, "5/5"}, {4, 0, "0/0"},
    };
    for (const auto& c : cases) {
        // The total is set before the index so that the index is clamped against this case's total
        // rather than the one left from the previous case.
        view->setTotalCount(c.total);
        view->setCurrentIndex(c.current);
        EXPECT_EQ(view->countLabel()->text(), c.shown) << c.current << "/" << c.total;
        EXPECT_EQ(view->currentIndex(), c.current);
        EXPECT_EQ(view->totalCount(), c.total);
    }
}

// The delegate appends one word per callback, so the final string records both which buttons
// reached it and their order.
TEST_F(SWSearchViewTest, ButtonsTellTheDelegate) {
    struct Delegate : SWSearchViewDelegate {
        void searchViewTappedNextButton(SWSearchView&) override { calls += "next "; }
        void searchViewTappedPrevButton(SWSearchView&) override { calls += "previous "; }
        std::string calls;
    } delegate;
    auto view = std::make_shared<SWSearchView>(CGRectMake(0, 0, 375, 44));
    const auto& items = view->toolBar()->items();
    // The toolbar must hold exactly previous, a flexible space and next, in that order. The later
    // code reaches next by index 2, so any new item would shift it.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->systemItem(), SWBarButtonSystemItemPrevious);
    EXPECT_EQ(items[1]->systemItem(), UIBarButtonSystemItemFlexibleSpace);
    EXPECT_EQ(items[2]->systemItem(), SWBarButtonSystemItemNext);
    // With no delegate set, a tap must not crash and has nothing to record; the string stays empty
    // until the two later taps.
    view->nextButtonTapped();  // no delegate: nothing
    view->setSearchViewDelegate(&delegate);
    view->prevButtonTapped();
    view->nextButtonTapped();
    EXPECT_EQ(delegate.calls, "previous next ");
    // Items that outlive the view reach nothing.
    auto next = view->toolBar()->items()[2];
    // The copied item keeps the next button alive after the view is gone. Its action must then
    // reach neither the view nor the delegate, so the record does not change.
    view.reset();
    next->performAction();
    EXPECT_EQ(delegate.calls, "previous next ");
}

// Model and system version pick the sizes. Phones get a 75-point label and tablets an 85-point
// one. Before iOS 8 the search bar also starts 8 points left of the label's right edge.
TEST_F(SWSearchViewTest, PartsAndPlaces) {
    struct Case {
        double version;
        const char* model;
        CGFloat labelWidth;
        CGFloat fieldInset;  // the search bar starts this far left of the label's edge
    } cases[] = {
        {kSWFoundationVersion_iOS_8_0, "iPhone7,2", 75, 0},
        {kSWFoundationVersion_iOS_7_1, "iPhone7,2", 75, 8},
        {kSWFoundationVersion_iOS_6_0, "iPhone4,1", 75, 8},
        {kSWFoundationVersion_iOS_8_0, "iPad4,1", 85, 0},
    };
    for (const auto& c : cases) {
        SWSetFoundationVersionNumberForTesting(c.version);
        // The fake hardware lives for one loop pass. Its screen width is 768 for iPad models and
        // 375 otherwise, with a height of 1024 and scale 2.
        SWTest::FakeHardware hardware(c.model, std::string(c.model).starts_with("iPad") ? 768 : 375, 1024, 2);
        auto view = std::make_shared<SWSearchView>(CGRectMake(0, 0, 400, 44));
        view->layoutIfNeeded();
        // The subview order is checked because it decides what draws on top: the label at the
        // back, then the search bar, with the toolbar in front.
        ASSERT_EQ(view->subviews().size(), 3u);
        EXPECT_EQ(view->subviews()[0].get(), view->countLabel());
        EXPECT_EQ(view->subviews()[1].get(), view->searchBar());
        EXPECT_EQ(view->subviews()[2].get(), view->toolBar());
        const CGRect label = view->countLabel()->frame();
        EXPECT_EQ(label.size.width, c.labelWidth) << c.model;
        EXPECT_NEAR(label.origin.y, (44 - label.size.height) / 2, 1e-9);
        // Traced for the 400-point view on a phone: the toolbar is at x 325 with width 75. The
        // search bar is at x 75, width 250 on iOS 8. On iOS 7.1 the inset of 8 gives x 67 and
        // width 258.
        EXPECT_EQ(view->toolBar()->frame(), CGRectMake(400 - c.labelWidth, 0, c.labelWidth, 44)) << c.version;
        EXPECT_EQ(view->searchBar()->frame(),
                  CGRectMake(c.labelWidth - c.fieldInset, 0, 400 - 2 * c.labelWidth + c.fieldInset, 44)) << c.version;
        EXPECT_EQ(view->searchBar()->searchField()->autocapitalizationType(), UITextAutocapitalizationTypeNone);
        EXPECT_EQ(view->searchBar()->searchField()->autocorrectionType(), UITextAutocorrectionTypeNo);
        // iOS 7 and later use the minimal style on a clear tint, while earlier systems fall back
        // to the black translucent bar style.
        if (c.version >= kSWFoundationVersion_iOS_7_0) {
            EXPECT_EQ(view->searchBar()->searchBarStyle(), UISearchBarStyleMinimal);
            EXPECT_EQ(view->searchBar()->barTintColor(), UIColor::clearColor());
        } else {
            EXPECT_EQ(view->searchBar()->barStyle(), UIBarStyleBlackTranslucent);
        }
        EXPECT_EQ(view->countLabel()->textAlignment(), NSTextAlignmentCenter);
        EXPECT_TRUE(view->countLabel()->adjustsFontSizeToFitWidth());
    }
}

}  // namespace
