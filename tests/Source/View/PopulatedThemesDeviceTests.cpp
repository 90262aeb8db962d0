// The themes of a populated device (make-device --populate) as the theming
// engine finds and applies them: real folders, files and links in the
// application's themes folder, owned by the mobile user, and a theming
// add-on's folder in "/Library/Themes". Runs only inside a device sandbox,
// on the device's own system version.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Categories/UIColor+Additions.h"
#include "DeviceThemes.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "TestSupport.h"
#include "View/SWTextView.h"
#include "View/Table/SWTableView.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Theming/SWThemingEngine.h"
#include "View/Theming/UIColor+SWColorScheme.h"

// Colours print as their components in failure messages.
static void PrintTo(const UIColor& c, std::ostream* out) {
    *out << "UIColor(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
}

namespace {

using namespace DeviceThemes;

constexpr const char* kSettingsPath = "/tmp/theme-settings.plist";

UIColor hex(const PlistValue::Dictionary& info, const std::string& key) {
    return *UIColorAdditions::colorWithHexString(info.at(key).stringValue());
}

SWTest::RGBA rgba(const UIColor& c) {
    return {int(std::lround(c.red() * 255)), int(std::lround(c.green() * 255)), int(std::lround(c.blue() * 255)),
            int(std::lround(c.alpha() * 255))};
}

class OneRow : public UITableViewDataSource {
public:
    long numberOfRowsInSection(UITableView&, long) override { return 1; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        auto cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleValue1, "row");
        cell->textLabel()->setText("Caches");
        cell->detailTextLabel()->setText("12 MB");
        return cell;
    }
};

class PopulatedThemes : public ::testing::Test, public SWTest::UIKitTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice()) << "runs only inside a device sandbox";
        // The device's own system, not the view tests' iOS 8.
        SWSetFoundationVersionNumberForTesting(-1);
        ASSERT_TRUE(NSFileManager::fileExistsAtPath(std::string(kUserThemesPath) + "/" + kSepia + "/Info.plist"))
            << "the device is not populated";
        unlink(kSettingsPath);
        defaults = std::make_unique<NSUserDefaults>(kSettingsPath);
        settings = std::make_unique<SWPreferences::Settings>(*defaults);
        engine = std::make_unique<SWThemingEngine>(window, *settings);
    }
    void TearDown() override {
        if (table) table->setDataSource(nullptr);
        UIColorSWColorScheme::setSW_colorScheme(nullptr);
    }

    // A window holding a table with one cell and a text view below it, as
    // they are before any theme is applied.
    void showViews() {
        window->makeKeyAndVisible();
        table = std::make_shared<SWTableView>(CGRectMake(0, 20, 375, 300));
        table->setDataSource(&rows);
        window->addSubview(table);
        table->layoutIfNeeded();
        text = std::make_shared<SWTextView>(CGRectMake(0, 320, 375, 347));
        text->setEditable(false);
        text->setText("removed /var/mobile/Library/Caches/a.db\nkept /var/mobile/Library/Caches/b.db\n");
        window->addSubview(text);
    }
    SWTableViewCell* cell() { return dynamic_cast<SWTableViewCell*>(table->cellForRowAtIndexPath({0, 0})); }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::unique_ptr<NSUserDefaults> defaults;
    std::unique_ptr<SWPreferences::Settings> settings;
    std::unique_ptr<SWThemingEngine> engine;
    OneRow rows;
    std::shared_ptr<SWTableView> table;
    std::shared_ptr<SWTextView> text;
};

TEST_F(PopulatedThemes, ListsTheBuiltInsThenTheDevicesThemesByName) {
    std::vector<std::string> expected;
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_13_0) expected.push_back("Default");
    // Not Borrowed (its file is a link of the mobile user's), Shortcut (a
    // link to a folder), Unfinished (no file), Plain (no ".theme") nor the
    // add-on folders without a file for this application.
    for (const char* name : {"Default (light)", "Default (dark)", "Default (black)", kBroken, kGarbled, kHarbour, kNight,
                             kSepia})
        expected.push_back(name);
    EXPECT_EQ(engine->themeNames(), expected);
    // With nothing stored the first one is current.
    EXPECT_EQ(engine->currentTheme(), expected.front());

    // What each file held, as read from the device.
    EXPECT_EQ(engine->themeWithName(kSepia)->info(), sepia());
    EXPECT_EQ(engine->themeWithName(kNight)->info(), night());
    auto harbour = engine->themeWithName(kHarbour)->info();
    ASSERT_TRUE(harbour);
    EXPECT_EQ(harbour->size(), 4u);
    EXPECT_EQ(harbour->at("general.userInterfaceStyle"), PlistValue("0")) << "the text form has no numbers";
    for (const char* damaged : {kBroken, kGarbled}) {
        EXPECT_FALSE(engine->themeWithName(damaged)->info()) << damaged;
        EXPECT_EQ(engine->themeWithName(damaged)->colorScheme(), nullptr) << damaged;
    }
}

TEST_F(PopulatedThemes, AppliedThemesColourAnExistingCellAndTextView) {
    showViews();
    const SWColorScheme defaults(SWCurrentBuildProfile());
    const PlistValue::Dictionary s = sepia(), n = night();
    const PlistValue::Dictionary h = PlistValue::parse(harbourText())->dictionaryValue();
    struct Case {
        const char* theme;
        UIColor cell, textGround, textColour, primary;
        NSInteger style;
    };
    const NSInteger light = SWUserInterfaceStyleLight, dark = SWUserInterfaceStyleDark;
    // Each after another theme, so that nothing of the one before may stay.
    const std::vector<Case> cases{
        {kSepia, hex(s, "table.cell.backgroundColor"), hex(s, "textView.backgroundColor"), hex(s, "textView.textColor"),
         hex(s, "textView.primaryHighlightColor"), light},
        {kNight, hex(n, "table.cell.backgroundColor"), hex(n, "textView.backgroundColor"), hex(n, "textView.textColor"),
         hex(n, "textView.primaryHighlightColor"), dark},
        // Its "0" is text, so the interface stays light; what it leaves out
        // is the default.
        {kHarbour, hex(h, "table.cell.backgroundColor"), defaults.textViewBackgroundColor(), defaults.textViewTextColor(),
         hex(h, "textView.primaryHighlightColor"), light},
        {kSepia, hex(s, "table.cell.backgroundColor"), hex(s, "textView.backgroundColor"), hex(s, "textView.textColor"),
         hex(s, "textView.primaryHighlightColor"), light},
        // Damaged files give the default scheme.
        {kBroken, defaults.tableCellBackgroundColor(), defaults.textViewBackgroundColor(), defaults.textViewTextColor(),
         defaults.textViewPrimaryHighlightColor(), defaults.generalUserInterfaceStyle()},
        {kNight, hex(n, "table.cell.backgroundColor"), hex(n, "textView.backgroundColor"), hex(n, "textView.textColor"),
         hex(n, "textView.primaryHighlightColor"), dark},
        {kGarbled, defaults.tableCellBackgroundColor(), defaults.textViewBackgroundColor(), defaults.textViewTextColor(),
         defaults.textViewPrimaryHighlightColor(), defaults.generalUserInterfaceStyle()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        engine->setCurrentTheme(c.theme);
        EXPECT_EQ(engine->currentTheme(), c.theme);
        ASSERT_NE(cell(), nullptr);
        EXPECT_EQ(cell()->themeBackgroundColor(), c.cell);
        EXPECT_EQ(text->backgroundColor(), c.textGround);
        EXPECT_EQ(text->textColor(), c.textColour);
        EXPECT_EQ(text->primaryHighlightColor(), c.primary);
        EXPECT_EQ(UIColorSWColorScheme::SW_colorScheme()->generalUserInterfaceStyle(), c.style);
        if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_13_0) {
            EXPECT_EQ(window->overrideUserInterfaceStyle(), static_cast<UIUserInterfaceStyle>(c.style));
        }
        // On screen too (every cell colour here is opaque): the cell's
        // ground between its texts, the text view's below its two lines.
        CGRect row = cell()->convertRectToView(cell()->bounds(), window.get());
        EXPECT_TRUE(SWTest::near(SWTest::windowPixel(*window, 180, CGRectGetMidY(row)), rgba(c.cell)))
            << "the cell's ground: " << SWTest::windowPixel(*window, 180, CGRectGetMidY(row));
        EXPECT_TRUE(SWTest::near(SWTest::windowPixel(*window, 180, 600), rgba(c.textGround)))
            << "the text view's ground: " << SWTest::windowPixel(*window, 180, 600);
    }
}

}  // namespace
