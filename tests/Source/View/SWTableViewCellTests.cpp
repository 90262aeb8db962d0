// The system's table cells: their colours and selection by system version,
// their layout at two widths on a phone and a tablet (icon column, value
// gap, centred text, text-field and file-path cells).
#include "View/Table/SWTableViewCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "View/Theming/UIColor+SWColorScheme.h"
#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "UIKit/UIGraphics.h"

namespace {

// Draws a solid square of side points at scale 2 and ends the image context before returning. The
// layout tests use its side to choose whether an icon counts as small.
std::shared_ptr<UIImage> square(CGFloat side) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(side, side), false, 2);
    UIColor(0.2, 0.6, 0.2, 1).setFill();
    UIRectFillUsingBlendMode(CGRectMake(0, 0, side, side), kCGBlendModeNormal);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Fresh colours for every test: the current scheme is the process's.
class SchemeReset {
public:
    // SchemeReset is the last base of the fixture, so it runs after UIKitTest is set up and before
    // each test body, installing a default scheme.
    SchemeReset() { UIColorSWColorScheme::setSW_colorScheme(std::make_shared<SWColorScheme>()); }
};

// ---- colours, selection, fonts

class SWTableViewCellTest : public ::testing::Test, public SWTest::UIKitTest, public SchemeReset {};

// Installs its own scheme before any cell exists; each cell built in the loop must take these
// colours at construction. Default and Value1 text wraps to two lines, while Subtitle keeps one.
TEST_F(SWTableViewCellTest, TakesTheSchemeColoursAndKeepsItsStyle) {
    auto scheme = std::make_shared<SWColorScheme>();
    scheme->setGeneralTextColor(UIColor(0.9, 0.9, 0.9, 1));
    scheme->setGeneralInactiveColor(UIColor(0.5, 0.5, 0.6, 1));
    scheme->setTableCellBackgroundColor(UIColor(0.1, 0.1, 0.1, 1));
    scheme->setTableCellSelectionColor(UIColor(1, 1, 1, 0.1));
    UIColorSWColorScheme::setSW_colorScheme(scheme);
    struct Case {
        UITableViewCellStyle style;
        int lines;
    };
    for (auto [style, lines] : std::vector<Case>{{UITableViewCellStyleDefault, 2},
                                                 {UITableViewCellStyleValue1, 2},
                                                 {UITableViewCellStyleSubtitle, 1}}) {
        // SCOPED_TRACE tags every failure inside the loop with the style being tested.
        SCOPED_TRACE(style);
        SWTableViewCell cell(style, "id");
        EXPECT_EQ(cell.style(), style);
        EXPECT_TRUE(cell.selectable());
        EXPECT_EQ(cell.textLabel()->numberOfLines(), lines);
        EXPECT_EQ(cell.textLabel()->textColor(), UIColor(0.9, 0.9, 0.9, 1));
        EXPECT_EQ(cell.textLabel()->font(), UIFont::systemFontOfSize(14));
        EXPECT_EQ(cell.textLabel()->backgroundColor(), UIColor::clearColor());
        EXPECT_EQ(cell.backgroundColor(), UIColor(0.1, 0.1, 0.1, 1));
        EXPECT_EQ(cell.themeSelectionColor(), UIColor(1, 1, 1, 0.1));
        // The default style has no detail label, so there is no detail colour to report even
        // though the scheme sets an inactive colour.
        if (style == UITableViewCellStyleDefault) {
            EXPECT_EQ(cell.themeDetailTextColor(), std::nullopt);
        } else {
            EXPECT_EQ(cell.detailTextLabel()->textColor(), UIColor(0.5, 0.5, 0.6, 1));
            EXPECT_EQ(cell.themeDetailTextColor(), UIColor(0.5, 0.5, 0.6, 1));
        }
    }
}

// Only the weight follows the system version: bold below iOS 7, regular from iOS 7 on. The size
// stays 14 in every case.
TEST_F(SWTableViewCellTest, DefaultFontIsBoldBeforeIOS7) {
    struct Case {
        double foundation;
        bool bold;
    };
    for (auto [foundation, bold] : std::vector<Case>{{kSWFoundationVersion_iOS_5_0, true},
                                                     {kSWFoundationVersion_iOS_6_0, true},
                                                     {kSWFoundationVersion_iOS_7_0, false},
                                                     {kSWFoundationVersion_iOS_13_0, false}}) {
        SWSetFoundationVersionNumberForTesting(foundation);
        EXPECT_EQ(SWTableViewCell::defaultFont().isBold(), bold) << foundation;
        EXPECT_EQ(SWTableViewCell::defaultFont().pointSize(), 14);
        // A cell built after the version change must use the font for that version, so the font is
        // chosen when the cell is made.
        EXPECT_EQ(SWTableViewCell(UITableViewCellStyleDefault, "id").textLabel()->font(), SWTableViewCell::defaultFont());
    }
}

// On iOS 6 a selectable cell uses the blue style with no selected background of its own. From iOS
// 7 on, it uses the default style over a background in the theme selection colour. An unselectable
// cell uses None on either system.
TEST_F(SWTableViewCellTest, SelectableByVersion) {
    UIColor selection(0, 0, 1, 0.25);
    struct Case {
        double foundation;
        bool selectable;
        UITableViewCellSelectionStyle style;
        bool ownBackground;  // a background of the selection colour
    };
    for (auto c : std::vector<Case>{{kSWFoundationVersion_iOS_6_0, true, UITableViewCellSelectionStyleBlue, false},
                                    {kSWFoundationVersion_iOS_6_0, false, UITableViewCellSelectionStyleNone, false},
                                    {kSWFoundationVersion_iOS_7_0, true, UITableViewCellSelectionStyleDefault, true},
                                    {kSWFoundationVersion_iOS_7_0, false, UITableViewCellSelectionStyleNone, false},
                                    {kSWFoundationVersion_iOS_13_0, true, UITableViewCellSelectionStyleDefault, true}}) {
        SCOPED_TRACE(testing::Message() << c.foundation << " selectable " << c.selectable);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        auto cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, "id");
        // The colour is set before selectability, so this also checks that setSelectable applies a
        // colour stored earlier.
        cell->setThemeSelectionColor(selection);
        cell->setSelectable(c.selectable);
        EXPECT_EQ(cell->selectable(), c.selectable);
        EXPECT_EQ(cell->selectionStyle(), c.style);
        // The colour is an optional, so a missing background colour compares unequal and counts as
        // having no background of its own.
        EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor() == std::optional<UIColor>(selection), c.ownBackground);
    }
}

TEST_F(SWTableViewCellTest, ANewSelectionColourRecoloursTheSelectedBackground) {
    auto cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, "id");
    // No colour yet: the platform's own grey shows a selection.
    EXPECT_EQ(cell->themeSelectionColor(), std::nullopt);
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleDefault);
    auto platformGrey = cell->selectedBackgroundView()->backgroundColor();
    EXPECT_TRUE(platformGrey && platformGrey->alpha() > 0);

    cell->setThemeSelectionColor(UIColor(1, 0, 0, 0.5));
    auto first = cell->selectedBackgroundView();
    EXPECT_EQ(first->backgroundColor(), UIColor(1, 0, 0, 0.5));
    cell->setThemeSelectionColor(UIColor(1, 0, 0, 0.5));
    // Setting an equal colour must leave the very same view in place, not a rebuilt one.
    EXPECT_EQ(cell->selectedBackgroundView(), first) << "the same colour changes nothing";
    cell->setThemeSelectionColor(UIColor(0, 1, 0, 0.5));
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), UIColor(0, 1, 0, 0.5));

    // An unselectable cell keeps the colour for later but shows none.
    cell->setSelectable(false);
    // A colour set while the cell is unselectable is stored, not shown. Turning selection back on
    // must bring out this latest colour rather than the earlier green.
    cell->setThemeSelectionColor(UIColor(0, 0, 1, 0.5));
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    cell->setSelectable(true);
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), UIColor(0, 0, 1, 0.5));
}

TEST_F(SWTableViewCellTest, ThemeColoursReachTheLabelsAndBackground) {
    SWTableViewCell cell(UITableViewCellStyleValue1, "id");
    cell.setThemeTextColor(UIColor(1, 0, 0, 1));
    cell.setThemeDetailTextColor(UIColor(0, 1, 0, 1));
    cell.setThemeBackgroundColor(UIColor(0, 0, 1, 1));
    EXPECT_EQ(cell.textLabel()->textColor(), UIColor(1, 0, 0, 1));
    EXPECT_EQ(cell.detailTextLabel()->textColor(), UIColor(0, 1, 0, 1));
    EXPECT_EQ(cell.backgroundColor(), UIColor(0, 0, 1, 1));
    // The default style has no detail: nothing to colour, nothing breaks.
    SWTableViewCell plain(UITableViewCellStyleDefault, "id");
    // Setting a detail colour on a cell with no detail label is ignored rather than stored.
    plain.setThemeDetailTextColor(UIColor(0, 1, 0, 1));
    EXPECT_EQ(plain.themeDetailTextColor(), std::nullopt);
}

TEST_F(SWTableViewCellTest, LayoutMarginsStayZero) {
    SWTableViewCell cell(UITableViewCellStyleDefault, "id");
    EXPECT_EQ(cell.layoutMargins(), UIEdgeInsetsZero);
    // The cell overrides the setter, so any margins passed in are dropped and the margins read
    // back as zero.
    cell.setLayoutMargins(UIEdgeInsets{8, 40, 8, 40});
    EXPECT_EQ(cell.layoutMargins(), UIEdgeInsetsZero);
}

// ---- layout: phone and tablet, two widths each

struct LayoutCase {
    // The machine name goes to FakeHardware, the screen sizes are in points, and cellWidth is the
    // frame width each cell gets.
    const char* machine;
    double screenWidth, screenHeight;
    CGFloat cellWidth;
};

// Lets gtest print a case as model and width in failure messages.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.machine << " " << c.cellWidth; }

class SWTableViewCellLayoutTest : public ::testing::TestWithParam<LayoutCase>, public SchemeReset {
protected:
    // Members are built in declaration order, so the hardware exists before the window. The
    // version is forced to iOS 8 for every layout case, and the window is made key so cells are
    // laid out inside a visible window.
    SWTableViewCellLayoutTest()
        : hardware_(GetParam().machine, GetParam().screenWidth, GetParam().screenHeight, 2),
          window_(std::make_shared<UIWindow>()) {
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
        window_->makeKeyAndVisible();
    }
    // Overwrites the iOS 8 value when each test ends, so it does not carry into the tests that
    // follow.
    ~SWTableViewCellLayoutTest() override { SWSetFoundationVersionNumberForTesting(-1); }

    // Gives the cell the case's width and the given height (44 by default), puts it in the window
    // and forces layout. The same pointer is returned so creation and placing fit in one
    // expression.
    template <class Cell>
    std::shared_ptr<Cell> place(std::shared_ptr<Cell> cell, CGFloat height = 44) {
        cell->setFrame(CGRectMake(0, 0, GetParam().cellWidth, height));
        window_->addSubview(cell);
        cell->layoutIfNeeded();
        return cell;
    }
    // The same content in the platform's cell, for what must stay where the
    // platform puts it.
    std::shared_ptr<UITableViewCell> platformCell(UITableViewCellStyle style, const std::string& text,
                                                  const std::string& detail, std::shared_ptr<UIImage> image) {
        // The platform cell gets the same font, so any difference in text frames comes from the
        // layout under test, not from text measurement.
        auto cell = std::make_shared<UITableViewCell>(style, "id");
        cell->textLabel()->setFont(SWTableViewCell::defaultFont());
        cell->textLabel()->setText(text);
        // The default style has no detail label, so the pointer is checked before use.
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText(detail);
        cell->imageView()->setImage(std::move(image));
        return place(cell);
    }

    SWTest::FakeHardware hardware_;
    std::shared_ptr<UIWindow> window_;
};

// Icons of 29 and 32 points get a column, and the text starts 42 points right of the icon's x. A
// 40-point icon gets no column, and its text goes where the platform cell puts it.
TEST_P(SWTableViewCellLayoutTest, SmallIconsGetAColumnOfTheirOwn) {
    struct Case {
        UITableViewCellStyle style;
        CGFloat icon;
        bool column;  // text at the icon's x + 42; else where the platform puts it
    };
    for (auto c : std::vector<Case>{{UITableViewCellStyleDefault, 29, true},
                                    {UITableViewCellStyleDefault, 32, true},
                                    {UITableViewCellStyleSubtitle, 29, true},
                                    {UITableViewCellStyleDefault, 40, false},
                                    {UITableViewCellStyleSubtitle, 40, false}}) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " icon " << c.icon);
        auto cell = std::make_shared<SWTableViewCell>(c.style, "id");
        cell->textLabel()->setText("Mail");
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText("12 MB");
        cell->imageView()->setImage(square(c.icon));
        place(cell);
        CGRect image = cell->imageView()->frame();
        // The icon is centred and rounded to whole points: 29 gives (44 − 29) / 2 = 7.5, which
        // rounds to 8; 32 gives 6; 40 gives 2.
        EXPECT_EQ(image.origin.y, std::round((44 - c.icon) / 2)) << "the icon is centred vertically";
        CGFloat textX = cell->textLabel()->frame().origin.x;
        if (c.column) {
            EXPECT_EQ(textX, image.origin.x + 42);
            if (c.style == UITableViewCellStyleSubtitle) {
                // In the subtitle style the detail label follows the text into the same column.
                EXPECT_EQ(cell->detailTextLabel()->frame().origin.x, textX);
            }
        } else {
            auto platform = platformCell(c.style, "Mail", "12 MB", square(c.icon));
            EXPECT_EQ(textX, platform->textLabel()->frame().origin.x);
        }
    }
}

TEST_P(SWTableViewCellLayoutTest, AValueCellsDetailShowsWholeAndPushesTheTextAside) {
    struct Case {
        std::string text, detail;
        bool pushes;  // the text needs more room than the detail leaves
    };
    std::string longText =
        "Caches of every application installed on this device, with their logs, temporary files and saved states";
    for (const auto& c : std::vector<Case>{{"Caches", "12 MB", false},
                                           {longText, "1,204 files in 38 folders", true},
                                           {"Logs", std::string(200, 'x'), true}}) {
        SCOPED_TRACE(c.text + " / " + c.detail);
        // The cell is placed before it gets text, so the layout forced afterwards is the one that
        // measures the new strings.
        auto cell = place(std::make_shared<SWTableViewCell>(UITableViewCellStyleValue1, "id"));
        cell->textLabel()->setText(c.text);
        cell->detailTextLabel()->setText(c.detail);
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        CGRect detail = cell->detailTextLabel()->frame();
        CGRect text = cell->textLabel()->frame();
        // The detail's natural size is measured with no limit, which gives the width it needs to
        // show whole.
        CGSize natural = cell->detailTextLabel()->sizeThatFits(CGSizeMake(0, 0));
        auto platform = platformCell(UITableViewCellStyleValue1, c.text, c.detail, nullptr);
        EXPECT_EQ(CGRectGetMaxX(detail), CGRectGetMaxX(platform->detailTextLabel()->frame())) << "its right edge stays";
        // Whole, unless it would start left of the text.
        EXPECT_EQ(detail.size.width, std::min(natural.width, CGRectGetMaxX(detail) - text.origin.x));
        EXPECT_EQ(detail.origin.y, std::round((44 - natural.height) / 2));
        if (c.pushes) {
            // A pushed text ends 4 points before the detail. The width is floored at 0 when the
            // detail already reaches the text's x, as with the 200-character detail. The pushed
            // text also takes the full 44-point height.
            EXPECT_EQ(text.size.width, std::max<CGFloat>(0, detail.origin.x - 4 - text.origin.x));
            EXPECT_EQ(text.size.height, 44);
        } else {
            // Short text with a short detail is left exactly where the platform puts it.
            EXPECT_EQ(text, platform->textLabel()->frame());
        }
    }
}

TEST_P(SWTableViewCellLayoutTest, ACentredTextIsCentredOnTheWholeCell) {
    for (auto accessory : {UITableViewCellAccessoryNone, UITableViewCellAccessoryDisclosureIndicator}) {
        auto cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, "id");
        cell->textLabel()->setText("Restore");
        cell->textLabel()->setTextAlignment(NSTextAlignmentCenter);
        cell->setAccessoryType(accessory);
        place(cell);
        // The label lives in the content view, which narrows when an accessory shows, so it is
        // measured in the cell's coordinates. It must be centred on the full cell width either
        // way, within half a point, and 22 is half of 44.
        CGRect inCell = cell->textLabel()->convertRectToView(cell->textLabel()->bounds(), cell.get());
        EXPECT_NEAR(CGRectGetMidX(inCell), GetParam().cellWidth / 2, 0.5) << accessory;
        EXPECT_NEAR(CGRectGetMidY(inCell), 22, 0.5);
    }
}

// With a label, the text takes 0.3 of the content width and the field starts 15 points after it.
// An empty label collapses to a zero rect and the field starts at 15. The field spans from 0.05 ×
// 44 = 2.2 to 2.2 + 39.6, and ends 5 points short of the content edge without an accessory or
// flush with it when one shows.
TEST_P(SWTableViewCellLayoutTest, TextFieldBesideTheText) {
    struct Case {
        std::string label;
        UITableViewCellAccessoryType accessory;
    };
    for (const auto& c : std::vector<Case>{{"Name", UITableViewCellAccessoryNone},
                                           {"Name", UITableViewCellAccessoryDisclosureIndicator},
                                           {"", UITableViewCellAccessoryNone},
                                           {"", UITableViewCellAccessoryDisclosureIndicator}}) {
        SCOPED_TRACE(testing::Message() << "'" << c.label << "' accessory " << c.accessory);
        auto cell = std::make_shared<SWTextFieldTableViewCell>(UITableViewCellStyleDefault, "id");
        cell->textLabel()->setText(c.label);
        cell->setAccessoryType(c.accessory);
        place(cell);
        CGRect content = cell->contentView()->frame();
        CGRect text = cell->textLabel()->frame();
        CGRect field = cell->textField()->frame();
        if (c.label.empty()) {
            EXPECT_EQ(text, CGRectZero);
            EXPECT_EQ(field.origin.x, 15);
        } else {
            EXPECT_EQ(text.size.width, 0.3 * content.size.width);
            EXPECT_EQ(text.size.height, 44);
            EXPECT_DOUBLE_EQ(field.origin.x, CGRectGetMaxX(text) + 15);
        }
        EXPECT_DOUBLE_EQ(field.origin.y, 0.05 * 44);
        EXPECT_DOUBLE_EQ(field.size.height, 0.9 * 44);
        CGFloat end = c.accessory == UITableViewCellAccessoryNone ? content.size.width - 5 : content.size.width;
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(field), end);
        if (c.accessory != UITableViewCellAccessoryNone) {
            // The cell's last subview is taken to be the accessory, and the field, in cell
            // coordinates, must end at or before its left edge.
            EXPECT_LE(CGRectGetMaxX(cell->textField()->convertRectToView(cell->textField()->bounds(), cell.get())),
                      CGRectGetMinX(cell->subviews().back()->frame()))
                << "the field stops before the accessory";
        }
    }
}

// The browse button is a square as tall as the cell at the content's right edge. The field width
// is content width − field x − height + 5, so for a 60-point cell the field ends at content width
// − 55, 5 points under the button. Its height is 0.9 × 60 = 54.
TEST_P(SWTableViewCellLayoutTest, FilePathCellEndsInASquareBrowseButton) {
    for (CGFloat height : {44.0, 60.0}) {
        auto cell = std::make_shared<SWFilePathTableViewCell>(UITableViewCellStyleDefault, "id");
        cell->textLabel()->setText("Path");
        place(cell, height);
        CGSize content = cell->contentView()->frame().size;
        CGRect field = cell->textField()->frame();
        EXPECT_EQ(cell->browseButton()->frame(), CGRectMake(content.width - height, 0, height, height));
        EXPECT_EQ(cell->browseButton()->superview(), cell->contentView());
        EXPECT_DOUBLE_EQ(field.origin.x, CGRectGetMaxX(cell->textLabel()->frame()) + 15);
        EXPECT_DOUBLE_EQ(field.size.width, content.width - field.origin.x - height + 5);
        EXPECT_DOUBLE_EQ(field.size.height, 0.9 * height);
    }
}

// Each TEST_P above runs once per case: a phone at 320 and 375 points wide, and a tablet at 540
// and 768.
INSTANTIATE_TEST_SUITE_P(PhoneAndTablet, SWTableViewCellLayoutTest,
                         ::testing::Values(LayoutCase{"iPhone7,2", 375, 667, 320}, LayoutCase{"iPhone7,2", 375, 667, 375},
                                           LayoutCase{"iPad4,1", 768, 1024, 540}, LayoutCase{"iPad4,1", 768, 1024, 768}));

// The file-path cell carries the text-field cell's traits: it cannot be selected, and its field
// sits in the content view with no border, no autocapitalisation or autocorrection, an
// always-visible clear button and a 15-point font.
TEST_F(SWTableViewCellTest, TextFieldCellTraits) {
    SWFilePathTableViewCell cell(UITableViewCellStyleDefault, "id");
    UITextField* field = cell.textField();
    EXPECT_FALSE(cell.selectable());
    EXPECT_EQ(cell.selectionStyle(), UITableViewCellSelectionStyleNone);
    EXPECT_EQ(field->superview(), cell.contentView());
    EXPECT_EQ(field->borderStyle(), UITextBorderStyleNone);
    EXPECT_EQ(field->autocapitalizationType(), UITextAutocapitalizationTypeNone);
    EXPECT_EQ(field->autocorrectionType(), UITextAutocorrectionTypeNo);
    EXPECT_EQ(field->clearButtonMode(), UITextFieldViewModeAlways);
    EXPECT_EQ(field->contentVerticalAlignment(), UIControlContentVerticalAlignmentCenter);
    EXPECT_EQ(field->font(), UIFont::systemFontOfSize(15));
    EXPECT_EQ(cell.browseButton()->buttonType(), UIButtonTypeCustom);
}

}  // namespace
