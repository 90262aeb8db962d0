/*
 * Tests of SWColorScheme: its default colours and styles, how they change with the foundation
 * version and build profile, and the process-wide current scheme. The fixture pins the version to
 * iOS 8 before each test and passes -1 after it, so every test begins from the same version.
 * defaultColors() is one table shared by two tests: EveryColourHasItsDefault checks it against a
 * fresh scheme, and SetColoursAndUnsetThem pairs it by index with a matching table of setters. The
 * current-scheme test changes global state, so it puts the initial scheme back before it returns.
 */
#include "View/Theming/SWColorScheme.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSFoundationVersion.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

using Color = std::optional<UIColor>;

// Scales 0–255 channels to the 0–1 range UIColor takes, with full alpha; for example rgb(243, 243,
// 248) gives about (0.953, 0.953, 0.973, 1).
UIColor rgb(int red, int green, int blue) { return UIColor(red / 255.0, green / 255.0, blue / 255.0, 1); }

class SWColorSchemeTests : public ::testing::Test {
protected:
    // Pins the version so the defaults table matches whatever the host reports; a test may still
    // override it before it builds a scheme, as ColoursBeforeFlatDesign does.
    void SetUp() override { SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0); }
    // Runs after every test, including those that changed the version part way through.
    void TearDown() override { SWSetFoundationVersionNumberForTesting(-1); }
};

// One row per colour: the name labels failures and must match the setter table, read fetches the
// value, and expected is std::nullopt for colours that have no default.
struct ColorCase {
    const char* property;
    // Some getters return a UIColor and others already return an optional, so the lambdas wrap the
    // plain ones in Color and every row compares the same way.
    std::function<Color(const SWColorScheme&)> read;
    Color expected;
};

// Every colour of a scheme that a theme left unset, from iOS 7 on.
std::vector<ColorCase> defaultColors() {
    UIColor white = UIColor::whiteColor();
    UIColor black = UIColor::blackColor();
    // The order of rows is significant, because SetColoursAndUnsetThem matches them to its setters
    // by position.
    return {
        {"generalTintColor", [](auto& s) { return Color(s.generalTintColor()); }, UIColor(0, 122 / 255.0, 1, 1)},
        {"generalInactiveColor", [](auto& s) { return Color(s.generalInactiveColor()); }, UIColor(0.5, 1)},
        {"generalWarningColor", [](auto& s) { return Color(s.generalWarningColor()); }, UIColor(1, 0.5, 0, 1)},
        {"generalErrorColor", [](auto& s) { return Color(s.generalErrorColor()); }, UIColor(1, 0, 0, 1)},
        {"generalTextColor", [](auto& s) { return Color(s.generalTextColor()); }, black},
        {"barTintColor", [](auto& s) { return s.barTintColor(); }, std::nullopt},
        {"barTextColor", [](auto& s) { return s.barTextColor(); }, std::nullopt},
        {"tableBackgroundColor", [](auto& s) { return Color(s.tableBackgroundColor()); }, rgb(243, 243, 248)},
        {"tableCellSeparatorColor", [](auto& s) { return s.tableCellSeparatorColor(); }, std::nullopt},
        {"tableCellBackgroundColor", [](auto& s) { return Color(s.tableCellBackgroundColor()); }, rgb(250, 250, 255)},
        {"tableCellSelectionColor", [](auto& s) { return s.tableCellSelectionColor(); }, std::nullopt},
        {"tableHeaderFooterLabelColor", [](auto& s) { return Color(s.tableHeaderFooterLabelColor()); },
         rgb(76, 86, 108)},
        {"tableHeaderFooterLabelShadowColor", [](auto& s) { return Color(s.tableHeaderFooterLabelShadowColor()); },
         white},
        {"tableIndexBackgroundColor", [](auto& s) { return Color(s.tableIndexBackgroundColor()); }, UIColor(1, 0.7)},
        {"cleanupProgressFillColor", [](auto& s) { return Color(s.cleanupProgressFillColor()); }, rgb(36, 205, 254)},
        {"cleanupProgressTrackColor", [](auto& s) { return Color(s.cleanupProgressTrackColor()); }, UIColor(0, 0.3)},
        {"cleanupProgressLabelColor", [](auto& s) { return Color(s.cleanupProgressLabelColor()); }, white},
        {"cleanupProgressLabelShadowColor", [](auto& s) { return Color(s.cleanupProgressLabelShadowColor()); },
         UIColor::clearColor()},
        {"cleanupLabelColor", [](auto& s) { return Color(s.cleanupLabelColor()); }, white},
        {"cleanupLabelShadowColor", [](auto& s) { return Color(s.cleanupLabelShadowColor()); }, black},
        {"textViewBackgroundColor", [](auto& s) { return Color(s.textViewBackgroundColor()); }, white},
        {"textViewTextColor", [](auto& s) { return Color(s.textViewTextColor()); }, black},
        {"textViewPrimaryHighlightColor", [](auto& s) { return Color(s.textViewPrimaryHighlightColor()); },
         rgb(150, 200, 255)},
        {"textViewSecondaryHighlightColor", [](auto& s) { return Color(s.textViewSecondaryHighlightColor()); },
         rgb(215, 240, 255)},
        {"activityIndicatorColor", [](auto& s) { return s.activityIndicatorColor(); }, std::nullopt},
        {"progressViewTrackColor", [](auto& s) { return s.progressViewTrackColor(); }, UIColor(0, 0.2)},
    };
}

TEST_F(SWColorSchemeTests, EveryColourHasItsDefault) {
    SWColorScheme scheme;
    // EXPECT_EQ keeps going after a failure, so the streamed property name shows which colours
    // went wrong in a single run.
    for (const ColorCase& each : defaultColors()) {
        EXPECT_EQ(each.read(scheme), each.expected) << each.property;
    }
    // Translucency is not a colour, so it is checked here rather than in the table.
    EXPECT_TRUE(scheme.barIsTranslucent());
}

TEST_F(SWColorSchemeTests, ColoursBeforeFlatDesign) {
    // Set after SetUp but before the scheme is built, so this scheme is created under iOS 6.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_6_0);
    SWColorScheme scheme;
    // The iOS 6 tint rgb(0, 127, 234) differs from the iOS 8 default of (0, 122/255, 1).
    EXPECT_EQ(scheme.generalTintColor(), rgb(0, 127, 234));
    // Under iOS 8 this colour defaults to UIColor(0, 0.2); under iOS 6 it has no default.
    EXPECT_EQ(scheme.progressViewTrackColor(), std::nullopt);
    // Under iOS 8 the two presenter styles are 1 and 0, as StylesOfTheLightAndTheDarkScheme shows;
    // here both are Dark.
    EXPECT_EQ(scheme.generalFullScreenPresenterStyle(), SWFullScreenPresenterStyleDark);
    EXPECT_EQ(scheme.cleanupFullScreenPresenterStyle(), SWFullScreenPresenterStyleDark);
}

// A theme's colour replaces the default; taking it away brings the default
// back for defaulted colours and nothing for plain ones.
TEST_F(SWColorSchemeTests, SetColoursAndUnsetThem) {
    // Alpha 0.4 makes this colour unlike every default, so a passing read cannot happen by
    // coincidence.
    const UIColor theme(0.1, 0.2, 0.3, 0.4);
    using Setter = void (SWColorScheme::*)(Color);
    // Every colour setter takes a Color, so one member-pointer type covers them all.
    const std::vector<std::pair<const char*, Setter>> setters = {
        {"generalTintColor", &SWColorScheme::setGeneralTintColor},
        {"generalInactiveColor", &SWColorScheme::setGeneralInactiveColor},
        {"generalWarningColor", &SWColorScheme::setGeneralWarningColor},
        {"generalErrorColor", &SWColorScheme::setGeneralErrorColor},
        {"generalTextColor", &SWColorScheme::setGeneralTextColor},
        {"barTintColor", &SWColorScheme::setBarTintColor},
        {"barTextColor", &SWColorScheme::setBarTextColor},
        {"tableBackgroundColor", &SWColorScheme::setTableBackgroundColor},
        {"tableCellSeparatorColor", &SWColorScheme::setTableCellSeparatorColor},
        {"tableCellBackgroundColor", &SWColorScheme::setTableCellBackgroundColor},
        {"tableCellSelectionColor", &SWColorScheme::setTableCellSelectionColor},
        {"tableHeaderFooterLabelColor", &SWColorScheme::setTableHeaderFooterLabelColor},
        {"tableHeaderFooterLabelShadowColor", &SWColorScheme::setTableHeaderFooterLabelShadowColor},
        {"tableIndexBackgroundColor", &SWColorScheme::setTableIndexBackgroundColor},
        {"cleanupProgressFillColor", &SWColorScheme::setCleanupProgressFillColor},
        {"cleanupProgressTrackColor", &SWColorScheme::setCleanupProgressTrackColor},
        {"cleanupProgressLabelColor", &SWColorScheme::setCleanupProgressLabelColor},
        {"cleanupProgressLabelShadowColor", &SWColorScheme::setCleanupProgressLabelShadowColor},
        {"cleanupLabelColor", &SWColorScheme::setCleanupLabelColor},
        {"cleanupLabelShadowColor", &SWColorScheme::setCleanupLabelShadowColor},
        {"textViewBackgroundColor", &SWColorScheme::setTextViewBackgroundColor},
        {"textViewTextColor", &SWColorScheme::setTextViewTextColor},
        {"textViewPrimaryHighlightColor", &SWColorScheme::setTextViewPrimaryHighlightColor},
        {"textViewSecondaryHighlightColor", &SWColorScheme::setTextViewSecondaryHighlightColor},
        {"activityIndicatorColor", &SWColorScheme::setActivityIndicatorColor},
        {"progressViewTrackColor", &SWColorScheme::setProgressViewTrackColor},
    };
    const std::vector<ColorCase> cases = defaultColors();
    // The size and name checks stop the loop if the two tables drift apart, which would otherwise
    // test a setter against the wrong getter.
    ASSERT_EQ(setters.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_STREQ(setters[i].first, cases[i].property);
        // A fresh scheme for each row keeps one setting from leaking into the next row's checks.
        SWColorScheme scheme;
        (scheme.*setters[i].second)(theme);
        EXPECT_EQ(cases[i].read(scheme), theme) << cases[i].property;
        (scheme.*setters[i].second)(std::nullopt);
        // Setting std::nullopt has to restore the row's expected value: the default where there is
        // one, otherwise std::nullopt.
        EXPECT_EQ(cases[i].read(scheme), cases[i].expected) << cases[i].property;
    }
    // Non-colour settings are checked once on a separate scheme; each value set is read back
    // unchanged.
    SWColorScheme scheme;
    scheme.setBarIsTranslucent(false);
    scheme.setGeneralFullScreenPresenterStyle(SWFullScreenPresenterStyleDark);
    scheme.setCleanupFullScreenPresenterStyle(SWFullScreenPresenterStyleLight);
    EXPECT_FALSE(scheme.barIsTranslucent());
    EXPECT_EQ(scheme.generalFullScreenPresenterStyle(), SWFullScreenPresenterStyleDark);
    EXPECT_EQ(scheme.cleanupFullScreenPresenterStyle(), SWFullScreenPresenterStyleLight);
}

// The styles of a fresh scheme, of a light theme (every flag set) and of a
// dark one (every flag clear).
TEST_F(SWColorSchemeTests, StylesOfTheLightAndTheDarkScheme) {
    SWColorScheme fresh;
    SWColorScheme light;
    SWColorScheme dark;
    // Each scheme receives the same flag in all six apply calls: 1 for the light scheme and 0 for
    // the dark one.
    for (auto [scheme, flag] : {std::pair{&light, NSInteger{1}}, std::pair{&dark, NSInteger{0}}}) {
        scheme->applyGeneralUserInterfaceStyle(flag);
        scheme->applyGeneralKeyboardStyle(flag);
        scheme->applyBarStyle(flag);
        scheme->applyGeneralStatusBarStyle(flag);
        scheme->applyCleanupStatusBarStyle(flag);
        scheme->applyScrollViewIndicatorStyle(flag);
    }
    struct StyleCase {
        const char* property;
        NSInteger (SWColorScheme::*read)() const;
        NSInteger fresh, light, dark;
    };
    // Columns are fresh (no apply call), light, then dark. For example, the general status bar is
    // 3 on a fresh scheme, 1 after flag 1 and 3 after flag 0. No apply call touches the presenter
    // styles, so their three columns agree.
    const StyleCase cases[] = {
        {"generalUserInterfaceStyle", &SWColorScheme::generalUserInterfaceStyle, 1, 1, 2},
        {"generalKeyboardStyle", &SWColorScheme::generalKeyboardStyle, 0, 2, 1},
        {"barStyle", &SWColorScheme::barStyle, 0, 0, 1},
        {"generalStatusBarStyle", &SWColorScheme::generalStatusBarStyle, 3, 1, 3},
        {"cleanupStatusBarStyle", &SWColorScheme::cleanupStatusBarStyle, 1, 1, 3},
        {"scrollViewIndicatorStyle", &SWColorScheme::scrollViewIndicatorStyle, 1, 2, 1},
        {"generalFullScreenPresenterStyle", &SWColorScheme::generalFullScreenPresenterStyle, 1, 1, 1},
        {"cleanupFullScreenPresenterStyle", &SWColorScheme::cleanupFullScreenPresenterStyle, 0, 0, 0},
    };
    for (const StyleCase& each : cases) {
        // Comparisons are made on the raw NSInteger values returned through the member pointer.
        EXPECT_EQ((fresh.*each.read)(), each.fresh) << each.property;
        EXPECT_EQ((light.*each.read)(), each.light) << each.property;
        EXPECT_EQ((dark.*each.read)(), each.dark) << each.property;
    }
    // Any non-zero flag counts as set.
    dark.applyScrollViewIndicatorStyle(-1);
    // -1 takes the same branch as a flag of 1.
    EXPECT_EQ(dark.scrollViewIndicatorStyle(), SWScrollViewIndicatorStyleWhite);
}

// The builds for older systems use the platform's default status-bar style
// for dark content; the iOS 4 build keeps the default keyboard.
TEST_F(SWColorSchemeTests, StylesOfTheOlderBuilds) {
    // Each profile gives an executable name and two foundation versions; the name labels failures
    // in the loop.
    const SWBuildProfile iOS6{"iOS6_Sweepora", kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_8_0};
    const SWBuildProfile iOS4{"iOS4_Sweepora", 0, kSWFoundationVersion_iOS_6_0};
    // Both older builds behave the same way for status bars, so one loop checks them both.
    for (const SWBuildProfile* build : {&iOS6, &iOS4}) {
        SWColorScheme scheme(*build);
        // Before any apply call, the general bar is Default and the cleanup bar is LightContent.
        EXPECT_EQ(scheme.generalStatusBarStyle(), SWStatusBarStyleDefault) << build->executableName;
        EXPECT_EQ(scheme.cleanupStatusBarStyle(), SWStatusBarStyleLightContent) << build->executableName;
        // A flag of 0 gives Default on both bars in these builds.
        scheme.applyGeneralStatusBarStyle(0);
        scheme.applyCleanupStatusBarStyle(0);
        EXPECT_EQ(scheme.generalStatusBarStyle(), SWStatusBarStyleDefault) << build->executableName;
        EXPECT_EQ(scheme.cleanupStatusBarStyle(), SWStatusBarStyleDefault) << build->executableName;
        // A flag of 1 still switches the general bar to LightContent.
        scheme.applyGeneralStatusBarStyle(1);
        EXPECT_EQ(scheme.generalStatusBarStyle(), SWStatusBarStyleLightContent) << build->executableName;
    }
    SWColorScheme iOS6Scheme(iOS6);
    SWColorScheme iOS4Scheme(iOS4);
    // The iOS 6 keyboard follows the flag, while the iOS 4 keyboard stays Default whatever the
    // flag.
    for (NSInteger flag : {0, 1}) {
        iOS6Scheme.applyGeneralKeyboardStyle(flag);
        iOS4Scheme.applyGeneralKeyboardStyle(flag);
        EXPECT_EQ(iOS6Scheme.generalKeyboardStyle(), flag ? SWKeyboardAppearanceLight : SWKeyboardAppearanceDark);
        EXPECT_EQ(iOS4Scheme.generalKeyboardStyle(), SWKeyboardAppearanceDefault);
    }
}

TEST_F(SWColorSchemeTests, TheCurrentSchemeIsTheDefaultUntilOneIsSet) {
    namespace current = UIColorSWColorScheme;
    // A current scheme exists before any call to set one, and reading it again returns the same
    // pointer.
    auto initial = current::SW_colorScheme();
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(current::SW_colorScheme(), initial);
    // The free accessors read through the current scheme, so with the initial scheme they return
    // iOS 8 defaults.
    EXPECT_EQ(current::generalTintColor(), UIColor(0, 122 / 255.0, 1, 1));
    EXPECT_EQ(current::generalStatusBarStyle(), SWStatusBarStyleDarkContent);

    // Held by std::shared_ptr, so the test and the current-scheme slot share one object; the later
    // equality checks compare pointers.
    auto dark = std::make_shared<SWColorScheme>();
    dark->setGeneralTintColor(UIColor(1, 0.5, 0, 1));
    dark->setTableBackgroundColor(UIColor(0.1, 1));
    dark->setTableCellSelectionColor(UIColor(0.2, 1));
    // A flag of 1 changes the general status bar from DarkContent to LightContent.
    dark->applyGeneralStatusBarStyle(1);
    // From here on, every accessor in the namespace reads from dark.
    current::setSW_colorScheme(dark);
    EXPECT_EQ(current::SW_colorScheme(), dark);
    EXPECT_EQ(current::generalTintColor(), UIColor(1, 0.5, 0, 1));
    EXPECT_EQ(current::tableBackgroundColor(), UIColor(0.1, 1));
    EXPECT_EQ(current::tableCellSelectionColor(), UIColor(0.2, 1));
    EXPECT_EQ(current::generalStatusBarStyle(), SWStatusBarStyleLightContent);
    EXPECT_EQ(current::cleanupLabelColor(), UIColor::whiteColor());  // unset: the default

    current::setSW_colorScheme(nullptr);  // refused: readers keep a scheme
    EXPECT_EQ(current::SW_colorScheme(), dark);
    // Restores the initial scheme so that tests run afterwards in this process see the default
    // again.
    current::setSW_colorScheme(initial);
}

}  // namespace
