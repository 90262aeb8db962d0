// The categories that hide differences between systems and builds: the
// segmented controls, font resizing and minimum font sizes of the three
// builds on the systems each runs on; bar-button styles, the first window,
// and appearance proxies inside many containers.
#include <gtest/gtest.h>

#include <cmath>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Categories/UIFont+SWFontResize.h"
#include "Categories/UILabel+SWCompatibility.h"
#include "Categories/UISegmentedControl+SWCompatibility.h"
#include "Categories/UIView+SWCompatibility.h"
#include "Categories/UIWindow+Convenience.h"
#include "Foundation/NSFoundationVersion.h"

namespace {

const SWBuildProfile kIOS8Build{"iOS8_Sweepora", kSWFoundationVersion_iOS_8_0, 0};
const SWBuildProfile kIOS6Build{"iOS6_Sweepora", kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_8_0};
const SWBuildProfile kIOS4Build{"iOS4_Sweepora", 0, kSWFoundationVersion_iOS_6_0};

class ViewCompatibilityTest : public ::testing::Test, public SWTest::UIKitTest {};

// What each build does on a system it runs on.
struct BuildCase {
    const char* name;
    const SWBuildProfile* build;
    double foundation;
    int segmentedStyle;      // of every control the category makes
    bool fontByDescriptor;   // a medium system font keeps its weight
    bool minimumAsFactor;    // the minimum font size is kept as a factor
};

const BuildCase kBuildCases[] = {
    {"iOS 8 build on iOS 8", &kIOS8Build, kSWFoundationVersion_iOS_8_0, UISegmentedControlStylePlain, true, true},
    {"iOS 8 build on iOS 13", &kIOS8Build, kSWFoundationVersion_iOS_13_0, UISegmentedControlStylePlain, true, true},
    {"iOS 6 build on iOS 7", &kIOS6Build, kSWFoundationVersion_iOS_7_0, UISegmentedControlStyleBar, true, true},
    {"iOS 6 build on iOS 6", &kIOS6Build, kSWFoundationVersion_iOS_6_0, UISegmentedControlStyleBar, false, true},
    {"iOS 4 build on iOS 5", &kIOS4Build, kSWFoundationVersion_iOS_5_0, UISegmentedControlStyleBar, false, false},
    {"iOS 4 build on iOS 4", &kIOS4Build, 751.0, UISegmentedControlStyleBar, false, false},
};

TEST_F(ViewCompatibilityTest, EachBuildOnEachOfItsSystems) {
    for (const BuildCase& c : kBuildCases) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);

        auto control = UISegmentedControlSWCompatibility::SWControlWithItems({"Light", "Dark"}, *c.build);
        EXPECT_EQ(control->segmentedControlStyle(), c.segmentedStyle);
        ASSERT_EQ(control->numberOfSegments(), 2u);
        EXPECT_EQ(control->titleForSegmentAtIndex(1), "Dark");

        // A weight that no font name spells survives only through the
        // descriptor; a named font keeps its name and weight either way.
        UIFont medium = UIFont::systemFontOfSize(17, UIFontWeightMedium);
        UIFont small = UIFontSWFontResize::SWFontWithSize(medium, 11, *c.build);
        EXPECT_EQ(small.pointSize(), 11);
        EXPECT_EQ(small.fontName(), medium.fontName());
        EXPECT_EQ(small.weight(), c.fontByDescriptor ? UIFontWeightMedium : UIFontWeightRegular);
        UIFont bold = UIFontSWFontResize::SWFontWithSize(UIFont::fontWithName("Helvetica-Bold", 12), 20, *c.build);
        EXPECT_EQ(bold, UIFont::fontWithName("Helvetica-Bold", 20));

        auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 40, 40));
        label->setFont(UIFont::systemFontOfSize(20));
        UILabelSWCompatibility::setSWMinimumFontSize(*label, 8, *c.build);
        EXPECT_DOUBLE_EQ(UILabelSWCompatibility::SWMinimumFontSize(*label, *c.build), 8);
        EXPECT_DOUBLE_EQ(label->minimumScaleFactor(), c.minimumAsFactor ? 0.4 : 0);
        EXPECT_DOUBLE_EQ(label->minimumFontSize(), c.minimumAsFactor ? 0 : 8);
        // Either form stops the shrinking at 8 points: a text far too wide
        // for the label is laid out in one line of the 8-point font.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setText("a text far wider than forty points");
        EXPECT_EQ(label->textRectForBounds(label->bounds(), 1).size.height,
                  std::ceil(UIFont::systemFontOfSize(8).lineHeight()));
    }
}

TEST_F(ViewCompatibilityTest, MinimumFontSizeOfAFontWithoutSize) {
    // The factor would be size / 0; the label keeps no factor instead.
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFontOfSize(0));
    UILabelSWCompatibility::setSWMinimumFontSize(*label, 8, kIOS8Build);
    EXPECT_EQ(label->minimumScaleFactor(), 0);
    EXPECT_EQ(UILabelSWCompatibility::SWMinimumFontSize(*label, kIOS8Build), 0);
    // The build's own profile is the one tests link (iOS 8).
    label->setFont(UIFont::systemFontOfSize(16));
    UILabelSWCompatibility::setSWMinimumFontSize(*label, 12);
    EXPECT_DOUBLE_EQ(label->minimumScaleFactor(), 0.75);
    EXPECT_DOUBLE_EQ(UILabelSWCompatibility::SWMinimumFontSize(*label), 12);
}

TEST_F(ViewCompatibilityTest, BarButtonStyles) {
    EXPECT_EQ(UIBarButtonItemSWCompatibility::SWNormalStyle(), UIBarButtonItemStylePlain);
    EXPECT_EQ(UIBarButtonItemSWCompatibility::SWEmphasizedStyle(), UIBarButtonItemStyleDone);
    EXPECT_EQ(static_cast<int>(UIBarButtonItemSWCompatibility::SWEmphasizedStyle()), 2);
}

TEST_F(ViewCompatibilityTest, TopWindowIsTheFirstOfTheApplicationsWindows) {
    EXPECT_EQ(UIWindowConvenience::topWindow(), nullptr);
    // Listed back to front by level, made in the other order.
    auto alert = std::make_shared<UIWindow>();
    alert->setWindowLevel(UIWindowLevelAlert);
    EXPECT_EQ(UIWindowConvenience::topWindow(), alert.get());
    auto main = std::make_shared<UIWindow>();
    EXPECT_EQ(UIWindowConvenience::topWindow(), main.get());
    main.reset();
    EXPECT_EQ(UIWindowConvenience::topWindow(), alert.get());
}

// Twelve container classes, nested with the first innermost.
template <int N>
class Box : public UIView {};

template <int... N>
std::vector<UIViewClass> boxClasses(std::integer_sequence<int, N...>) {
    return {UIViewClass::of<Box<N>>()...};
}

template <int... N>
std::vector<std::shared_ptr<UIView>> boxViews(std::integer_sequence<int, N...>) {
    return {std::make_shared<Box<N>>()...};
}

TEST_F(ViewCompatibilityTest, AppearanceInsideContainersTakesTheFirstTen) {
    const UIColor red(1, 0, 0, 1);
    auto classes = boxClasses(std::make_integer_sequence<int, 12>());
    UIViewSWCompatibility::appearanceWhenContainedInInstancesOfClasses<UILabel>(classes).set(&UILabel::setTextColor,
                                                                                             red);
    // Boxes 0 to 9 around the label, none of 10 and 11: the proxy reaches it.
    // Without box 9 it does not.
    for (bool withTenth : {true, false}) {
        SCOPED_TRACE(withTenth ? "inside the first ten" : "outside the tenth");
        auto boxes = boxViews(std::make_integer_sequence<int, 10>());
        auto window = std::make_shared<UIWindow>();
        UIView* outer = window.get();
        for (int i = withTenth ? 9 : 8; i >= 0; --i) {
            outer->addSubview(boxes[i]);
            outer = boxes[i].get();
        }
        auto label = std::make_shared<UILabel>();
        outer->addSubview(label);
        EXPECT_EQ(label->textColor() == red, withTenth);
    }
}

}  // namespace
