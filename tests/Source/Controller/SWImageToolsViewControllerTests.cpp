// The image tools screen on pretend devices: the row of the device's own
// kind of image is grey and does nothing, the others offer the analyze or
// clean sheet, with the test-mode advice only while test mode is off.
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Controller/ViewController/SWImageToolsViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "DisplayHost/SWUITestDriver.h"
#include "InstalledTheme.h"
#include "Services/SWDeviceInformation.h"
#include "UIKit/UIScreen.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

class Settings : public SWAssetsSettings {
public:
    bool testMode() const override { return testMode_; }
    void setTestMode(bool testMode) override { testMode_ = testMode; }

private:
    bool testMode_ = false;
};

// The rows' texts are their keys on the host.
const char* const kRows[] = {"2xImages", "3xImages", "iPadImages", "4InchImages", "iTunesArtworkImages"};

class ImageToolsTest : public ::testing::Test {
protected:
    ~ImageToolsTest() override { SWDeviceInformation::resetForTesting(); }
    std::shared_ptr<SWImageToolsViewController> show(std::shared_ptr<UIWindow> window) {
        auto screen = std::make_shared<SWImageToolsViewController>(settings);
        window->setRootViewController(std::make_shared<SWNavigationController>(screen));
        window->makeKeyAndVisible();
        SWUITestDriver::advance(1);
        return screen;
    }
    Settings settings;
};

TEST_F(ImageToolsTest, TheDevicesOwnKindIsGreyAndOffersNothing) {
    struct Case {
        const char* model;
        double width, height, scale;
        std::vector<std::string> grey;
    } cases[] = {
        {"iPhone7,1", 414, 736, 3, {"3xImages"}},               // a 3x phone
        {"iPhone5,2", 320, 568, 2, {"2xImages", "4InchImages"}},  // a 4-inch 2x phone
        {"iPad6,11", 768, 1024, 2, {"2xImages", "iPadImages"}},
        // A model the tables do not know: nothing of it is removed on a guess.
        {"iPhone99,1", 375, 667, 2, {"2xImages", "3xImages", "4InchImages"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        SWTest::FakeHardware hardware(c.model, c.width, c.height, c.scale);
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
        SWScopedManualClock clock;
        SWDeviceInformation::resetForTesting();
        auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        auto screen = show(window);
        for (const char* row : kRows) {
            SCOPED_TRACE(row);
            const bool grey = std::find(c.grey.begin(), c.grey.end(), row) != c.grey.end();
            EXPECT_EQ(SWImageToolsViewController::isDeviceOwnKind(row), grey);
            auto path = screen->dataSource().indexPathOfRowWithName(row, SWImageToolsViewController::kToolsSection);
            ASSERT_TRUE(path);
            auto* cell = dynamic_cast<SWTableViewCell*>(screen->tableView()->cellForRowAtIndexPath(*path));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->selectable(), !grey);
            EXPECT_EQ(cell->themeTextColor(), grey ? UIColorSWColorScheme::generalInactiveColor()
                                                   : UIColorSWColorScheme::generalTextColor());
            ASSERT_TRUE(SWUITestDriver::tapRow(cell->textLabel()->text()) || grey);
            SWUITestDriver::advance(1);
            auto sheet = SWUITestDriver::visibleAlert();
            EXPECT_EQ(sheet.has_value(), !grey);
            if (sheet) {
                EXPECT_TRUE(sheet->sheet);
                ASSERT_TRUE(SWUITestDriver::pressAlertButton("CANCEL"));
                SWUITestDriver::advance(1);
            }
        }
        window->setRootViewController(nullptr);
        SWUITestDriver::advance(1);
    }
}

// The grey of the device's own kind is the screen's: a theme's text colour
// for cells does not cover it, also when the theme is applied again.
TEST_F(ImageToolsTest, TheOwnKindStaysGreyUnderATheme) {
    SWTest::FakeHardware hardware("iPhone7,1", 414, 736, 3);
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    SWScopedManualClock clock;
    SWDeviceInformation::resetForTesting();
    for (const char* theme : SWTest::kInstalledThemes) {
        SCOPED_TRACE(theme);
        auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        SWTest::InstalledTheme installed(window, theme);
        auto screen = show(window);
        for (int pass = 0; pass < 2; ++pass) {
            for (const char* row : kRows) {
                auto path = screen->dataSource().indexPathOfRowWithName(row, SWImageToolsViewController::kToolsSection);
                ASSERT_TRUE(path);
                auto* cell = dynamic_cast<SWTableViewCell*>(screen->tableView()->cellForRowAtIndexPath(*path));
                ASSERT_TRUE(cell);
                EXPECT_EQ(cell->themeTextColor(), std::string(row) == "3xImages"
                                                      ? UIColorSWColorScheme::generalInactiveColor()
                                                      : UIColorSWColorScheme::generalTextColor())
                    << row << ", pass " << pass;
            }
            installed.applyAgain();
            SWUITestDriver::advance(1);
        }
        window->setRootViewController(nullptr);
        SWUITestDriver::advance(1);
    }
}

TEST_F(ImageToolsTest, TheSheetAdvisesTestModeOnlyWhileItIsOff) {
    SWTest::FakeHardware hardware("iPhone7,1", 414, 736, 3);
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    SWScopedManualClock clock;
    SWDeviceInformation::resetForTesting();
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    auto screen = show(window);
    for (bool testMode : {false, true}) {
        SCOPED_TRACE(testMode);
        settings.setTestMode(testMode);
        ASSERT_TRUE(SWUITestDriver::tapRow("RETINAIMAGES (@2x)"));
        SWUITestDriver::advance(1);
        auto sheet = SWUITestDriver::visibleAlert();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->title, testMode ? "" : "TESTMODEADV");
        EXPECT_EQ(sheet->buttons, (std::vector<std::string>{"ANALYZEBTN", "CLEANBTN", "CANCEL"}));
        ASSERT_TRUE(SWUITestDriver::pressAlertButton("CANCEL"));
        SWUITestDriver::advance(1);
    }
    window->setRootViewController(nullptr);
    SWUITestDriver::advance(1);
}

}  // namespace
