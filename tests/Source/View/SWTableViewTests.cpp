// The system's table view, its header and footer labels and its
// title-and-comment header: fonts and insets by system and device, measured
// heights, the header installed and refreshed, and what a themed table
// looks like in a light and a dark scheme.
#include "View/Table/SWTableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "View/Theming/UIColor+SWColorScheme.h"
#include "Categories/UITableView+SWTableViewAdditions.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIAppearance.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Table/SWTableViewHeaderFooterLabel.h"
#include "View/Table/SWTitleCommentHeaderView.h"

namespace {

using SWTest::RGBA;

// Long enough to wrap onto several lines at every width used below, so the height checks cover
// multi-line text.
const std::string kLongText =
    "Removes caches, logs and leftovers of applications that are gone, and keeps what you chose to keep.";

// How many lines the text takes in the font at the width.
CGFloat textHeight(const std::string& text, const UIFont& font, CGFloat width) {
    // Measures with only the font set, then rounds up, the same rounding the label heights are
    // expected to use.
    NSStringDrawing::SWTextStyle style;
    style.font = font;
    return std::ceil(NSStringDrawing::sizeOfText(text, width, style).height);
}

class SWTableViewTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // Installs a default colour scheme before each test, so label and table colours never depend
    // on a scheme left behind by an earlier test.
    SWTableViewTest() { UIColorSWColorScheme::setSW_colorScheme(std::make_shared<SWColorScheme>()); }
};

// ---- header and footer labels

TEST_F(SWTableViewTest, HeaderFooterLabelFontsAndInsets) {
    // One row per combination of device identifier, foundation version and label style, with the
    // font and side inset the label is expected to choose.
    struct Case {
        const char* machine;
        double foundation;
        SWTableViewHeaderFooterLabelStyle style;
        UIFont font;
        CGFloat inset;
    };
    // The bold header font appears only in the iOS 6 cases, and footers always use the 14-point
    // system font. Only the two iPad2,1 cases at iOS 6 expect 47-point insets; every other case
    // expects 17.
    std::vector<Case> cases{
        {"iPhone4,1", kSWFoundationVersion_iOS_6_0, SWTableViewHeaderFooterLabelStyleHeader, UIFont::boldSystemFontOfSize(17), 17},
        {"iPhone4,1", kSWFoundationVersion_iOS_6_0, SWTableViewHeaderFooterLabelStyleFooter, UIFont::systemFontOfSize(14), 17},
        {"iPad2,1", kSWFoundationVersion_iOS_6_0, SWTableViewHeaderFooterLabelStyleHeader, UIFont::boldSystemFontOfSize(17), 47},
        {"iPad2,1", kSWFoundationVersion_iOS_6_0, SWTableViewHeaderFooterLabelStyleFooter, UIFont::systemFontOfSize(14), 47},
        {"iPhone7,2", kSWFoundationVersion_iOS_8_0, SWTableViewHeaderFooterLabelStyleHeader, UIFont::systemFontOfSize(17), 17},
        {"iPad4,1", kSWFoundationVersion_iOS_7_0, SWTableViewHeaderFooterLabelStyleHeader, UIFont::systemFontOfSize(17), 17},
        {"iPad4,1", kSWFoundationVersion_iOS_13_0, SWTableViewHeaderFooterLabelStyleFooter, UIFont::systemFontOfSize(14), 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machine << " " << c.foundation << " style " << c.style);
        // Sets up the machine identifier with a 768 by 1024 screen at scale 2 before the label is
        // built. The next line does the same for the foundation version.
        SWTest::FakeHardware hardware(c.machine, 768, 1024, 2);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        SWTableViewHeaderFooterLabel label(c.style);
        EXPECT_EQ(label.style(), c.style);
        EXPECT_EQ(label.font(), c.font);
        // Top and bottom stay zero; only the left and right sides take the inset.
        EXPECT_EQ(label.textInsets(), (UIEdgeInsets{0, c.inset, 0, c.inset}));
    }
    // Pins the version for the rest of the test, so the setStyle check does not inherit the iOS 13
    // version of the last case.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    // A new style brings its font.
    SWTableViewHeaderFooterLabel label(SWTableViewHeaderFooterLabelStyleHeader);
    label.setStyle(SWTableViewHeaderFooterLabelStyleFooter);
    EXPECT_EQ(label.font(), UIFont::systemFontOfSize(14));
}

TEST_F(SWTableViewTest, HeaderFooterLabelStartsWithTheGroupedTableLook) {
    SWTableViewHeaderFooterLabel label(SWTableViewHeaderFooterLabelStyleFooter);
    EXPECT_EQ(label.frame(), CGRectZero);
    EXPECT_EQ(label.backgroundColor(), UIColor::clearColor());
    EXPECT_EQ(label.textColor(), UIColor(76 / 255.0, 86 / 255.0, 108 / 255.0, 1));
    EXPECT_EQ(label.shadowColor(), UIColor::whiteColor());
    EXPECT_EQ(label.shadowOffset(), CGSizeMake(0, 1));
    EXPECT_EQ(label.numberOfLines(), 0);
    EXPECT_FALSE(label.adjustsFontSizeToFitWidth());
    EXPECT_EQ(label.textAlignment(), NSTextAlignmentLeft);
    // The theme setters replace the initial colours; passing nullopt as the shadow colour removes
    // the shadow instead of keeping the initial white.
    label.setThemeTextColor(UIColor(1, 0, 0, 1));
    label.setThemeShadowColor(std::nullopt);
    EXPECT_EQ(label.textColor(), UIColor(1, 0, 0, 1));
    EXPECT_EQ(label.shadowColor(), std::nullopt);
}

TEST_F(SWTableViewTest, HeaderFooterLabelHeightIsTheTextsPlusOneLine) {
    struct Case {
        std::string text;
        CGFloat width;
    };
    // The empty text expects zero height; the long text at 200, 320 and 768 points wraps to
    // different line counts.
    for (const auto& c : std::vector<Case>{{"", 320}, {"Caches", 320}, {kLongText, 320}, {kLongText, 200}, {kLongText, 768}}) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' at " << c.width);
        auto label = std::make_shared<SWTableViewHeaderFooterLabel>(SWTableViewHeaderFooterLabelStyleFooter);
        // A non-zero origin shows that sizing changes only the size and keeps (5, 7).
        label->setFrame(CGRectMake(5, 7, 10, 10));
        label->setText(c.text);
        label->sizeToFitWithWidth(c.width);
        CGRect f = label->frame();
        EXPECT_EQ(f.origin, CGPointMake(5, 7));
        EXPECT_EQ(f.size.width, c.width);
        // The text is measured where it is drawn: inside 17 points a side.
        CGFloat expected = c.text.empty() ? 0 : textHeight(c.text, label->font(), c.width - 34) + label->font().lineHeight();
        // Worked case: at width 320 the text is measured at 320 - 34 = 286 points and one line
        // height is added below it; an empty text gets no extra line.
        EXPECT_DOUBLE_EQ(f.size.height, expected);
    }
    // A long text at a narrow width takes more lines than at a wide one.
    SWTableViewHeaderFooterLabel narrow(SWTableViewHeaderFooterLabelStyleFooter), wide(SWTableViewHeaderFooterLabelStyleFooter);
    narrow.setText(kLongText);
    wide.setText(kLongText);
    narrow.sizeToFitWithWidth(200);
    wide.sizeToFitWithWidth(768);
    // Allows one point of slack: the narrow label must be about two lines taller than the wide
    // one.
    EXPECT_GE(narrow.frame().size.height - wide.frame().size.height, 2 * narrow.font().lineHeight() - 1);
}

TEST_F(SWTableViewTest, HeaderFooterLabelSizeToFitAddsALine) {
    SWTableViewHeaderFooterLabel label(SWTableViewHeaderFooterLabelStyleHeader);
    label.sizeToFit();
    EXPECT_EQ(label.frame().size, CGSizeZero) << "an empty text takes no room";
    label.setText("Caches");
    label.sizeToFit();
    NSStringDrawing::SWTextStyle style;
    style.font = label.font();
    CGSize text = NSStringDrawing::sizeOfText("Caches", 0, style);
    // The expected width is the measured text width rounded up plus 34, the 17-point inset on each
    // side.
    EXPECT_DOUBLE_EQ(label.frame().size.width, std::ceil(text.width) + 34);
    EXPECT_DOUBLE_EQ(label.frame().size.height, std::ceil(text.height) + label.font().lineHeight());
}

// ---- the title-and-comment header

TEST_F(SWTableViewTest, TitleAndCommentStackAtTheWidth) {
    // Runs at two widths, so the comment wraps to a different number of lines each time.
    for (CGFloat width : {320.0, 768.0}) {
        SCOPED_TRACE(width);
        // Origin y 3 must survive sizing, while the 1 by 1 size is replaced by sizeToFitWithWidth.
        auto header = std::make_shared<SWTitleCommentHeaderView>(CGRectMake(0, 3, 1, 1));
        header->setTitle("Sweepora");
        header->setComment(kLongText);
        EXPECT_EQ(header->title(), "Sweepora");
        EXPECT_EQ(header->comment(), kLongText);
        EXPECT_EQ(header->titleLabel()->style(), SWTableViewHeaderFooterLabelStyleHeader);
        EXPECT_EQ(header->commentLabel()->style(), SWTableViewHeaderFooterLabelStyleFooter);
        EXPECT_EQ(header->titleLabel()->textAlignment(), NSTextAlignmentCenter);
        EXPECT_EQ(header->commentLabel()->textAlignment(), NSTextAlignmentCenter);
        header->sizeToFitWithWidth(width);
        header->layoutIfNeeded();
        // Each label's height follows the standalone label rule: text measured inside 34 points of
        // insets, plus one line. The header stacks the title at y 0 and the comment directly
        // beneath it.
        CGFloat title = textHeight("Sweepora", header->titleLabel()->font(), width - 34) + header->titleLabel()->font().lineHeight();
        CGFloat comment = textHeight(kLongText, header->commentLabel()->font(), width - 34) +
                          header->commentLabel()->font().lineHeight();
        EXPECT_EQ(header->frame(), CGRectMake(0, 3, width, title + comment));
        EXPECT_EQ(header->titleLabel()->frame(), CGRectMake(0, 0, width, title));
        EXPECT_EQ(header->commentLabel()->frame(), CGRectMake(0, title, width, comment));
    }
}

TEST_F(SWTableViewTest, LayoutRefitsTheHeaderToItsWidth) {
    auto header = std::make_shared<SWTitleCommentHeaderView>();
    header->setTitle("Sweepora");
    header->setComment("");
    header->sizeToFitWithWidth(320);
    CGFloat oneLine = header->frame().size.height;
    // With an empty comment, the header's height is the title label's alone.
    EXPECT_EQ(header->commentLabel()->frame().size.height, 0) << "an empty comment takes no room";
    header->setComment(kLongText);
    // No second sizeToFitWithWidth call is made: laying out alone must re-fit the header at its
    // current width, so it grows to hold the long comment.
    header->layoutIfNeeded();
    EXPECT_GT(header->frame().size.height, oneLine);
    EXPECT_EQ(header->commentLabel()->frame().origin.y, header->titleLabel()->frame().size.height);
}

// ---- the table

TEST_F(SWTableViewTest, MadeGroupedOverAPlainBackground) {
    struct Case {
        double foundation;
        UIEdgeInsets separatorInset;
    };
    // Only the iOS 6 version expects a 15-point left separator inset; later versions expect no
    // inset.
    for (auto [foundation, inset] : std::vector<Case>{{kSWFoundationVersion_iOS_6_0, UIEdgeInsets{0, 15, 0, 0}},
                                                      {kSWFoundationVersion_iOS_8_0, UIEdgeInsetsZero},
                                                      {kSWFoundationVersion_iOS_13_0, UIEdgeInsetsZero}}) {
        SCOPED_TRACE(foundation);
        SWSetFoundationVersionNumberForTesting(foundation);
        auto table = std::make_shared<SWTableView>(CGRectMake(0, 20, 320, 400));
        EXPECT_EQ(table->style(), UITableViewStyleGrouped);
        // ASSERT stops the pass here, so the background view is never dereferenced when it is
        // null.
        ASSERT_TRUE(table->backgroundView());
        // The background view takes the table's whole frame, origin included.
        EXPECT_EQ(table->backgroundView()->frame(), CGRectMake(0, 20, 320, 400));
        EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleSingleLine);
        EXPECT_EQ(table->separatorInset(), inset);
        EXPECT_FALSE(table->cellLayoutMarginsFollowReadableWidth());
        // The theme colour must reach the background view, not just be stored and read back.
        table->setThemeBackgroundColor(UIColor(0.1, 0.2, 0.3, 1));
        EXPECT_EQ(table->backgroundView()->backgroundColor(), UIColor(0.1, 0.2, 0.3, 1));
        EXPECT_EQ(table->themeBackgroundColor(), UIColor(0.1, 0.2, 0.3, 1));
    }
}

TEST_F(SWTableViewTest, IndexBackgroundByVersion) {
    UIColor colour(1, 1, 1, 0.7);
    struct Case {
        double foundation;
        bool tracking, resting;
    };
    // At iOS 5 neither index colour is set and the theme value reads back empty. iOS 6 sets only
    // the tracking colour, and iOS 7 sets both.
    for (auto c : std::vector<Case>{{kSWFoundationVersion_iOS_5_0, false, false},
                                    {kSWFoundationVersion_iOS_6_0, true, false},
                                    {kSWFoundationVersion_iOS_7_0, true, true}}) {
        SCOPED_TRACE(c.foundation);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        SWTableView table(CGRectMake(0, 0, 320, 400));
        table.setThemeIndexBackgroundColor(colour);
        EXPECT_EQ(table.themeIndexBackgroundColor().has_value(), c.tracking);
        EXPECT_EQ(table.sectionIndexTrackingBackgroundColor().has_value(), c.tracking);
        EXPECT_EQ(table.sectionIndexBackgroundColor().has_value(), c.resting);
    }
}

// One section of texts.
class Rows : public UITableViewDataSource {
public:
    // The section argument is unused, so the row count comes only from texts.
    long numberOfRowsInSection(UITableView&, long) override { return long(texts.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        // The cast gives null when no cell of this type can be reused. A new Value1 cell is then
        // made under the same identifier, so later dequeues can return it.
        auto cell = std::dynamic_pointer_cast<SWTableViewCell>(table.dequeueReusableCellWithIdentifier("row"));
        if (!cell) cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleValue1, "row");
        // path.row indexes texts directly; it stays in range because the row count above is
        // texts.size().
        cell->textLabel()->setText(texts[path.row]);
        cell->detailTextLabel()->setText("12 MB");
        return cell;
    }
    std::vector<std::string> texts{"Caches", "Logs"};
};

TEST_F(SWTableViewTest, HeaderTitleInstallsAHeaderOfTheTablesWidth) {
    auto window = std::make_shared<UIWindow>();
    window->makeKeyAndVisible();
    Rows rows;
    auto table = std::make_shared<SWTableView>(window->bounds());
    // The data source is a stack object held by address; setDataSource(nullptr) at the end
    // detaches it before rows goes out of scope.
    table->setDataSource(&rows);
    window->addSubview(table);
    table->setHeaderTitle("Sweepora", "Cleans your device");
    auto* header = dynamic_cast<SWTitleCommentHeaderView*>(table->tableHeaderView().get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->title(), "Sweepora");
    EXPECT_EQ(header->comment(), "Cleans your device");
    // The header takes the table's width, which comes from the window's bounds.
    EXPECT_EQ(header->frame().size.width, 375);
    table->layoutIfNeeded();
    CGFloat before = header->frame().size.height;
    CGFloat firstRow = table->rectForRowAtIndexPath({0, 0}).origin.y;
    // The first row must start at or below the header's bottom edge.
    EXPECT_GE(firstRow, before);

    // A longer comment: the table takes the header's new height once told.
    header->setComment(kLongText + " " + kLongText);
    header->layoutIfNeeded();
    CGFloat grown = header->frame().size.height;
    ASSERT_GT(grown, before);
    // Once the header is refreshed, row 0 must move down by exactly grown - before, and the same
    // header object must stay installed.
    UITableViewSWTableViewAdditions::sw_refreshTableHeaderView(*table);
    table->layoutIfNeeded();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).origin.y, firstRow + grown - before);
    EXPECT_EQ(table->tableHeaderView().get(), header);

    // Without a header there is nothing to refresh.
    table->setTableHeaderView(nullptr);
    // Refreshing with no header must leave the table still without one.
    UITableViewSWTableViewAdditions::sw_refreshTableHeaderView(*table);
    EXPECT_EQ(table->tableHeaderView(), nullptr);
    table->setDataSource(nullptr);
}

// ---- pixels in a light and a dark scheme

struct SchemeCase {
    // A named way to fill the scheme, so one fixture runs once per look; operator<< lets gtest
    // print the case by its name.
    const char* name;
    std::function<void(SWColorScheme&)> fill;
};

std::ostream& operator<<(std::ostream& out, const SchemeCase& c) { return out << c.name; }

UIColor hex(unsigned rgb, double alpha = 1) {
    // Splits a 0xRRGGBB integer into channels divided by 255, with alpha passed separately, so
    // hex(0, 0) is fully transparent.
    return UIColor(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

RGBA rgba(const UIColor& c) {
    // Turns 0..1 channels into rounded 0..255 integers; for example, 0.5 gives 127.5, which lround
    // makes 128.
    return {int(std::lround(c.red() * 255)), int(std::lround(c.green() * 255)), int(std::lround(c.blue() * 255)),
            int(std::lround(c.alpha() * 255))};
}

// What a colour of the alpha shows over an opaque ground.
UIColor over(const UIColor& top, const UIColor& ground) {
    // Blends the top colour over an opaque ground; for example, a channel of 1 at alpha 0.25 over
    // 0 gives 0.25. The result is always opaque.
    double a = top.alpha();
    return UIColor(top.red() * a + ground.red() * (1 - a), top.green() * a + ground.green() * (1 - a),
                   top.blue() * a + ground.blue() * (1 - a), 1);
}

int distance(const RGBA& a, const RGBA& b) {
    // The largest difference on any one colour channel; alpha is ignored.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class SWTableViewSchemeTest : public ::testing::TestWithParam<SchemeCase>, public SWTest::UIKitTest {
protected:
    SWTableViewSchemeTest() : scheme(std::make_shared<SWColorScheme>()) {
        // The scheme is filled and installed, and every appearance value is set, before the table,
        // its cells and its header labels are created, so they are made with the themed colours.
        GetParam().fill(*scheme);
        UIColorSWColorScheme::setSW_colorScheme(scheme);
        // What the theme gives the table views, as the theming engine sets it.
        UIAppearanceProxy<SWTableView>::appearance().set(&SWTableView::setThemeBackgroundColor,
                                                         std::optional<UIColor>(scheme->tableBackgroundColor()));
        UIAppearanceProxy<SWTableViewCell>::appearance().set(&SWTableViewCell::setThemeTextColor, scheme->generalTextColor());
        UIAppearanceProxy<SWTableViewCell>::appearance().set(&SWTableViewCell::setThemeDetailTextColor,
                                                             scheme->generalInactiveColor());
        UIAppearanceProxy<SWTableViewCell>::appearance().set(&SWTableViewCell::setThemeSelectionColor,
                                                             scheme->tableCellSelectionColor());
        UIAppearanceProxy<SWTableViewHeaderFooterLabel>::appearance().set(&SWTableViewHeaderFooterLabel::setThemeTextColor,
                                                                          scheme->tableHeaderFooterLabelColor());
        UIAppearanceProxy<SWTableViewHeaderFooterLabel>::appearance().set(
            &SWTableViewHeaderFooterLabel::setThemeShadowColor, std::optional<UIColor>(scheme->tableHeaderFooterLabelShadowColor()));
        window->makeKeyAndVisible();
        table = std::make_shared<SWTableView>(window->bounds());
        table->setDataSource(&rows);
        table->setHeaderTitle("Sweepora", "Cleans your device");
        window->addSubview(table);
        // Lays out the rows and the header before any test takes a snapshot.
        table->layoutIfNeeded();
    }
    // Detaches the data source before rows, a member, is destroyed.
    ~SWTableViewSchemeTest() override { table->setDataSource(nullptr); }

    // The pixel nearest in colour to the wanted one within a rectangle of
    // the window (in points).
    RGBA nearest(const UIImage& shot, CGRect rect, const RGBA& wanted) {
        // best starts far outside 0..255, so the first pixel examined always replaces it.
        RGBA best{-999, -999, -999, 0};
        // Multiplies point coordinates by 2 to index the snapshot's pixels, as every pixel lookup
        // in these tests does.
        for (int y = int(rect.origin.y * 2); y < int(CGRectGetMaxY(rect) * 2); ++y)
            for (int x = int(rect.origin.x * 2); x < int(CGRectGetMaxX(rect) * 2); ++x) {
                RGBA p = SWTest::pixelAt(shot, x, y);
                if (distance(p, wanted) < distance(best, wanted)) best = p;
            }
        return best;
    }
    // Converts the view's own bounds into window coordinates, where the snapshot pixels are.
    CGRect inWindow(UIView& view) { return view.convertRectToView(view.bounds(), window.get()); }
    // A cell's colour may let the table's show through.
    UIColor cellGround() const { return over(scheme->tableCellBackgroundColor(), scheme->tableBackgroundColor()); }

    std::shared_ptr<SWColorScheme> scheme;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    Rows rows;
    std::shared_ptr<SWTableView> table;
};

TEST_P(SWTableViewSchemeTest, GroundsCellsAndTextsTakeTheSchemesColours) {
    auto shot = window->snapshotImage();
    // With a single section, {0, 1} is section 0, row 1: the second row.
    CGRect row = table->rectForRowAtIndexPath({0, 1});
    // Sixty points below the last row, only bare table ground is expected.
    EXPECT_TRUE(SWTest::near(SWTest::pixelAt(*shot, 10, int((CGRectGetMaxY(row) + 60) * 2)), rgba(scheme->tableBackgroundColor())))
        << "the table's ground";
    // A point 4 points in from the cell's right edge, at mid-height, is expected to show only the
    // cell ground.
    EXPECT_TRUE(SWTest::near(SWTest::pixelAt(*shot, int((CGRectGetMaxX(row) - 4) * 2), int(CGRectGetMidY(row) * 2)),
                             rgba(cellGround())))
        << "a cell's ground";

    auto* cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(cell, nullptr);
    // Text is antialiased, so no fixed pixel is checked. Instead, the pixel nearest in colour
    // within the label's rectangle must come within 24 per channel of the scheme's colour.
    EXPECT_LE(distance(nearest(*shot, inWindow(*cell->textLabel()), rgba(scheme->generalTextColor())),
                       rgba(scheme->generalTextColor())), 24)
        << "the cell's text";
    EXPECT_LE(distance(nearest(*shot, inWindow(*cell->detailTextLabel()), rgba(scheme->generalInactiveColor())),
                       rgba(scheme->generalInactiveColor())), 24)
        << "the cell's detail";

    auto* header = dynamic_cast<SWTitleCommentHeaderView*>(table->tableHeaderView().get());
    ASSERT_NE(header, nullptr);
    CGRect title = inWindow(*header->titleLabel());
    EXPECT_LE(distance(nearest(*shot, title, rgba(scheme->tableHeaderFooterLabelColor())),
                       rgba(scheme->tableHeaderFooterLabelColor())), 24)
        << "the header's title";
    CGRect comment = inWindow(*header->commentLabel());
    EXPECT_LE(distance(nearest(*shot, comment, rgba(scheme->tableHeaderFooterLabelColor())),
                       rgba(scheme->tableHeaderFooterLabelColor())), 24)
        << "the header's comment";
    // Nothing is drawn within the label's side insets.
    RGBA ground = rgba(scheme->tableBackgroundColor());
    // Scans the 17-point strip at each side of the title. furthest starts at the ground and keeps
    // the pixel that differs most, and even that pixel must stay near the ground.
    for (CGRect side : {CGRectMake(title.origin.x, title.origin.y, 17, title.size.height),
                        CGRectMake(CGRectGetMaxX(title) - 17, title.origin.y, 17, title.size.height)}) {
        RGBA furthest = ground;
        for (int y = int(side.origin.y * 2); y < int(CGRectGetMaxY(side) * 2); ++y)
            for (int x = int(side.origin.x * 2); x < int(CGRectGetMaxX(side) * 2); ++x) {
                RGBA p = SWTest::pixelAt(*shot, x, y);
                if (distance(p, ground) > distance(furthest, ground)) furthest = p;
            }
        EXPECT_TRUE(SWTest::near(furthest, ground)) << furthest;
    }
}

TEST_P(SWTableViewSchemeTest, ASelectedRowShowsTheSelectionColour) {
    // Selects without animation or scrolling, then lays out before the snapshot so the selected
    // look is drawn.
    table->selectRowAtIndexPath(NSIndexPath{0, 1}, false, UITableViewScrollPositionNone);
    table->layoutIfNeeded();
    auto shot = window->snapshotImage();
    CGRect row = table->rectForRowAtIndexPath({0, 1});
    // Two blends: the selection colour over the cell ground, which is itself the cell colour over
    // the table ground. The tolerance of 3 below leaves room for rounding.
    RGBA expected = rgba(over(*scheme->tableCellSelectionColor(), cellGround()));
    EXPECT_TRUE(SWTest::near(SWTest::pixelAt(*shot, int((CGRectGetMaxX(row) - 4) * 2), int(CGRectGetMidY(row) * 2)), expected, 3))
        << expected;
    // The unselected row 0 must still show the plain cell ground.
    CGRect other = table->rectForRowAtIndexPath({0, 0});
    EXPECT_TRUE(SWTest::near(SWTest::pixelAt(*shot, int((CGRectGetMaxX(other) - 4) * 2), int(CGRectGetMidY(other) * 2)),
                             rgba(cellGround())));
}

// The colours of the built-in light and dark looks.
INSTANTIATE_TEST_SUITE_P(
    LightAndDark, SWTableViewSchemeTest,
    ::testing::Values(SchemeCase{"light",
                                 [](SWColorScheme& s) {
                                     // Only the colours these tests read back are set;
                                     // generalInactiveColor keeps the value of a
                                     // default-constructed scheme.
                                     s.setTableBackgroundColor(hex(0xF2F2F6));
                                     s.setTableCellBackgroundColor(hex(0xFAFAFF));
                                     s.setGeneralTextColor(hex(0x000000));
                                     s.setTableHeaderFooterLabelColor(hex(0x4C566C));
                                     // A shadow colour with alpha 0 is transparent, so no shadow
                                     // shows around the header text.
                                     s.setTableHeaderFooterLabelShadowColor(hex(0, 0));
                                     s.setTableCellSelectionColor(hex(0, 0x10 / 255.0));
                                 }},
                      SchemeCase{"dark",
                                 [](SWColorScheme& s) {
                                     s.setTableBackgroundColor(hex(0x202020));
                                     // This cell colour has a low alpha, so the table ground shows
                                     // through it, which is the blend cellGround computes.
                                     s.setTableCellBackgroundColor(hex(0xFFFFFF, 0x0A / 255.0));
                                     s.setGeneralTextColor(hex(0xFFFFFF));
                                     s.setTableHeaderFooterLabelColor(hex(0xFFFFFF));
                                     s.setTableHeaderFooterLabelShadowColor(hex(0, 0));
                                     s.setTableCellSelectionColor(hex(0xFFFFFF, 0x18 / 255.0));
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
