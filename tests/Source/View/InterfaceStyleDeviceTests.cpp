// The device's appearance choice as make-device stores it (a light and a
// dark iOS 13 device): the system interface style the trait collection
// reads, and the theme list, whose "Default" copies the built-in of that
// style. Then the file as the mobile user may leave it: only a whole
// number naming the dark style makes the system dark.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/PropertyList.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "TestSupport.h"
#include "UIKit/UITraitCollection.h"
#include "UIKit/UIWindow.h"
#include "View/Theming/SWTheme.h"
#include "View/Theming/SWThemingEngine.h"

#ifndef SW_DEVICE_APPEARANCE_DARK
#error "the test is built for a light or a dark device"
#endif

namespace {

// The user id the tests treat as the mobile user; files owned by it stand for ones the mobile user
// may have left.
constexpr uid_t kMobile = 501;

// Keeps the theme only in memory. Because stored starts empty, the engine sees no chosen theme and
// falls back to "Default".
class MemorySettings : public SWUserInterfaceSettings {
public:
    std::optional<std::string> theme() const override { return stored; }
    void setTheme(const std::optional<std::string>& theme) override { stored = theme; }
    std::optional<std::string> stored;
};

class InterfaceStyleOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        // The device's own system.
        SWSetFoundationVersionNumberForTesting(-1);
        UITraitCollection::reloadSystemUserInterfaceStyle();
    }
    // Read again after the cases have removed the file, so later tests do not see the last case's
    // style.
    void TearDown() override { UITraitCollection::reloadSystemUserInterfaceStyle(); }
};

TEST_F(InterfaceStyleOnDevice, TheThemeListStartsWithTheCopyOfTheDevicesStyle) {
    // Fixed at build time for the light or the dark device.
    const bool dark = SW_DEVICE_APPEARANCE_DARK;
    EXPECT_EQ(UITraitCollection::systemUserInterfaceStyle(), dark ? UIUserInterfaceStyleDark : UIUserInterfaceStyleLight);
    auto window = std::make_shared<UIWindow>();
    EXPECT_EQ(window->traitCollection().userInterfaceStyle, dark ? UIUserInterfaceStyleDark : UIUserInterfaceStyleLight);
    MemorySettings settings;
    SWThemingEngine engine(window, settings);
    ASSERT_FALSE(engine.themeNames().empty());
    EXPECT_EQ(engine.themeNames().front(), "Default");
    EXPECT_EQ(engine.currentTheme(), "Default");
    // The first theme's info must equal that of the built-in theme for the device's style.
    EXPECT_EQ(engine.themes().front()->info(),
              (dark ? SWTheme::defaultDarkTheme() : SWTheme::defaultLightTheme())->info());
}

TEST_F(InterfaceStyleOnDevice, OnlyAWholeNumberNamingDarkMakesTheSystemDark) {
    const std::string path = kSWInterfaceStylePreferencesPath;
    const std::string elsewhere = "/var/mobile/Library/Preferences/elsewhere.plist";
    // Puts one value under the mode key of a dictionary and serialises it as an XML property list.
    auto plist = [](PlistValue mode) {
        return PlistValue(PlistValue::Dictionary{{kSWInterfaceStyleModeKey, std::move(mode)}})
            .serialize(PlistValue::Format::XML);
    };
    struct Case {
        const char* what;
        std::optional<std::string> bytes;  // nothing: the case makes its own file
        UIUserInterfaceStyle expected;
    };
    // Only the integer 2 gives dark. The integers 1 and 100, text, a real number, a flag, a
    // non-dictionary, a broken or oversized file, and a missing file, pipe or link all leave the
    // system light.
    const Case cases[] = {
        {"dark", plist(2), UIUserInterfaceStyleDark},
        {"light", plist(1), UIUserInterfaceStyleLight},
        {"automatic", plist(100), UIUserInterfaceStyleLight},
        {"the number as text", plist(PlistValue("2")), UIUserInterfaceStyleLight},
        {"a real number", plist(2.0), UIUserInterfaceStyleLight},
        {"a flag", plist(true), UIUserInterfaceStyleLight},
        {"no dictionary", PlistValue(PlistValue::Array{PlistValue(2)}).serialize(PlistValue::Format::XML),
         UIUserInterfaceStyleLight},
        {"cut short", plist(2).substr(0, 60), UIUserInterfaceStyleLight},
        {"too large", plist(2) + std::string(PlistValue::kMaximumFileBytes, ' '), UIUserInterfaceStyleLight},
        {"missing", std::nullopt, UIUserInterfaceStyleLight},
        {"a pipe", std::nullopt, UIUserInterfaceStyleLight},
        {"the mobile user's link to a dark file", std::nullopt, UIUserInterfaceStyleLight},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        ::unlink(path.c_str());
        const std::string what = each.what;
        if (each.bytes) {
            SWTest::writeFile(path, *each.bytes);
            ASSERT_EQ(chown(path.c_str(), kMobile, kMobile), 0);
        } else if (what == "a pipe") {
            // A FIFO at the path. The reload is expected to return, and to leave the style light.
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            ASSERT_EQ(chown(path.c_str(), kMobile, kMobile), 0);
        } else if (what != "missing") {
            // The link's target names dark, yet the expected style is light.
            SWTest::writeFile(elsewhere, plist(2));
            ASSERT_EQ(chown(elsewhere.c_str(), kMobile, kMobile), 0);
            ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
            // lchown changes the owner of the link itself rather than of its target.
            ASSERT_EQ(lchown(path.c_str(), kMobile, kMobile), 0);
        }
        // The style is only re-read here, so each case needs this reload after changing the file.
        UITraitCollection::reloadSystemUserInterfaceStyle();
        EXPECT_EQ(UITraitCollection::systemUserInterfaceStyle(), each.expected);
    }
    ::unlink(path.c_str());
    ::unlink(elsewhere.c_str());
}

}  // namespace
