// The theming engine without themes folders (the host has none): the list of
// built-in themes by system and build, the current theme and how choosing
// one stores and applies it, what applying gives the views that exist and
// those made later, a colour the next theme leaves out going back to the
// platform's own, a theme without a scheme applying the default one, and
// the choice kept over a restart.
#include "View/Theming/SWThemingEngine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "TestSupport.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UITabBar.h"
#include "UIKit/UITextField.h"
#include "View/Presenters/SWFullScreenPresenter.h"
#include "View/SWSearchView.h"
#include "View/SWTextView.h"
#include "View/Table/SWTableView.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Table/SWTableViewHeaderFooterLabel.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

// The user-interface settings in memory, counting what is stored.
class MemorySettings : public SWUserInterfaceSettings {
public:
    std::optional<std::string> theme() const override { return stored; }
    void setTheme(const std::optional<std::string>& theme) override {
        stored = theme;
        ++writes;
    }
    std::optional<std::string> stored;
    int writes = 0;
};

UIColor hex(uint32_t argb) {
    return UIColor(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                   ((argb >> 24) & 0xFF) / 255.0);
}

bool sameColor(const std::optional<UIColor>& a, const std::optional<UIColor>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return std::abs(a->red() - b->red()) < 1e-6 && std::abs(a->green() - b->green()) < 1e-6 &&
           std::abs(a->blue() - b->blue()) < 1e-6 && std::abs(a->alpha() - b->alpha()) < 1e-6;
}

const SWBuildProfile kIOS6Build{"iOS6_Sweepora", kSWFoundationVersion_iOS_5_0, kSWFoundationVersion_iOS_8_0};

class SWThemingEngineTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    SWThemingEngineTest() { UIColorSWColorScheme::setSW_colorScheme(std::make_shared<SWColorScheme>()); }
    ~SWThemingEngineTest() override {
        UITraitCollection::setSystemUserInterfaceStyle(UIUserInterfaceStyleLight);
        UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyleDefault);
        SWSetFoundationVersionNumberForTesting(-1);
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRectMake(0, 0, 375, 667));
    MemorySettings settings;
};

// ---- the list and the current theme

TEST_F(SWThemingEngineTest, BuiltInThemesBySystemAndBuild) {
    struct Case {
        const char* what;
        double version;
        const SWBuildProfile* build;
        UIUserInterfaceStyle system;
        std::vector<std::string> names;
        std::shared_ptr<SWTheme> defaultBase;  // what "Default" copies
    };
    const std::vector<std::string> builtIns{"Default (light)", "Default (dark)", "Default (black)"};
    std::vector<std::string> withDefault = builtIns;
    withDefault.insert(withDefault.begin(), "Default");
    const Case cases[] = {
        {"iOS 12", 1575.17, &SWCurrentBuildProfile(), UIUserInterfaceStyleDark, builtIns, nullptr},
        {"iOS 13, light", kSWFoundationVersion_iOS_13_0, &SWCurrentBuildProfile(), UIUserInterfaceStyleLight,
         withDefault, SWTheme::defaultLightTheme()},
        {"iOS 13, dark", kSWFoundationVersion_iOS_13_0, &SWCurrentBuildProfile(), UIUserInterfaceStyleDark, withDefault,
         SWTheme::defaultDarkTheme()},
        {"the iOS 6 build", kSWFoundationVersion_iOS_13_0, &kIOS6Build, UIUserInterfaceStyleDark, builtIns, nullptr},
    };
    for (const Case& each : cases) {
        SWSetFoundationVersionNumberForTesting(each.version);
        UITraitCollection::setSystemUserInterfaceStyle(each.system);
        SWThemingEngine engine(window, settings, *each.build);
        EXPECT_EQ(engine.themeNames(), each.names) << each.what;
        ASSERT_EQ(engine.themes().size(), each.names.size()) << each.what;
        EXPECT_EQ(engine.currentTheme(), each.names.front()) << each.what << ": nothing stored";
        if (each.defaultBase) {
            EXPECT_EQ(engine.themes().front()->info(), each.defaultBase->info()) << each.what;
        }
        EXPECT_EQ(engine.themeWithName("Default (black)"), SWTheme::oledDarkTheme()) << each.what;
        EXPECT_EQ(engine.themeWithName("Missing"), nullptr);
    }
}

TEST_F(SWThemingEngineTest, TheListIsBuiltOnceAndKept) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    SWThemingEngine engine(window, settings);
    auto first = engine.themes().front();
    EXPECT_EQ(first->info(), SWTheme::defaultLightTheme()->info());
    // The system turning dark later changes nothing in the kept list.
    UITraitCollection::setSystemUserInterfaceStyle(UIUserInterfaceStyleDark);
    EXPECT_EQ(engine.themes().front(), first);
    EXPECT_EQ(engine.themeNames().front(), "Default");
}

TEST_F(SWThemingEngineTest, AnUnknownStoredNameAnswersTheFirstThemeAndStays) {
    settings.stored = "Removed theme";
    SWThemingEngine engine(window, settings);
    EXPECT_EQ(engine.currentTheme(), "Default (light)");
    engine.applyCurrentTheme();
    EXPECT_EQ(UIColorSWColorScheme::SW_colorScheme(), SWTheme::defaultLightTheme()->colorScheme());
    EXPECT_EQ(settings.stored, "Removed theme");
    EXPECT_EQ(settings.writes, 0);
}

TEST_F(SWThemingEngineTest, SetCurrentThemeStoresAndAppliesOnlyAChange) {
    SWThemingEngine engine(window, settings);
    auto sentinel = std::make_shared<SWColorScheme>();

    // Nothing stored: stores and applies, even the theme that is current.
    engine.setCurrentTheme("Default (light)");
    EXPECT_EQ(settings.stored, "Default (light)");
    EXPECT_EQ(UIColorSWColorScheme::SW_colorScheme(), SWTheme::defaultLightTheme()->colorScheme());

    // The stored name again: stored, nothing applied.
    UIColorSWColorScheme::setSW_colorScheme(sentinel);
    engine.setCurrentTheme("Default (light)");
    EXPECT_EQ(UIColorSWColorScheme::SW_colorScheme(), sentinel);
    EXPECT_EQ(settings.writes, 2);

    // Another name: stored before it is applied.
    engine.setCurrentTheme("Default (black)");
    EXPECT_EQ(settings.stored, "Default (black)");
    EXPECT_EQ(UIColorSWColorScheme::SW_colorScheme(), SWTheme::oledDarkTheme()->colorScheme());
    EXPECT_EQ(SWFullScreenPresenter::SW_colorScheme(), SWTheme::oledDarkTheme()->colorScheme());
    EXPECT_EQ(engine.currentTheme(), "Default (black)");
}

TEST_F(SWThemingEngineTest, TheChoiceSurvivesARestart) {
    SWTest::TemporaryDirectory dir;
    {
        NSUserDefaults defaults(dir / "prefs.plist");
        SWPreferences::Settings stored(defaults);
        SWThemingEngine engine(window, stored);
        engine.setCurrentTheme("Default (dark)");
        ASSERT_TRUE(defaults.synchronize());
    }
    UIColorSWColorScheme::setSW_colorScheme(std::make_shared<SWColorScheme>());
    NSUserDefaults defaults(dir / "prefs.plist");
    SWPreferences::Settings stored(defaults);
    SWThemingEngine engine(std::make_shared<UIWindow>(), stored);
    EXPECT_EQ(engine.currentTheme(), "Default (dark)");
    engine.applyCurrentTheme();
    EXPECT_EQ(UIColorSWColorScheme::SW_colorScheme(), SWTheme::defaultDarkTheme()->colorScheme());
}

TEST_F(SWThemingEngineTest, ResettingTheChoiceAppliesTheFirstTheme) {
    SWThemingEngine engine(window, settings);
    engine.setCurrentTheme("Default (dark)");
    settings.setTheme(std::nullopt);
    engine.applyCurrentTheme();
    EXPECT_EQ(UIColorSWColorScheme::SW_colorScheme(), SWTheme::defaultLightTheme()->colorScheme());
    EXPECT_EQ(UIApplication::sharedApplication().statusBarStyle(), UIStatusBarStyleDarkContent);
}

// ---- applying

// The views the engine colours, in a window before any theme is applied.
struct Views {
    explicit Views(UIWindow& window) {
        window.addSubview(table);
        window.addSubview(cell);
        cell->contentView()->addSubview(cellField);
        window.addSubview(search);
        window.addSubview(label);
        window.addSubview(text);
        window.addSubview(spinner);
        window.addSubview(progress);
        window.addSubview(bar);
        window.addSubview(plainField);
    }
    UITextField* searchField() const { return search->searchBar()->searchField(); }

    std::shared_ptr<SWTableView> table = std::make_shared<SWTableView>(CGRectMake(0, 0, 375, 300));
    std::shared_ptr<SWTableViewCell> cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleValue1, "cell");
    std::shared_ptr<UITextField> cellField = std::make_shared<UITextField>();
    std::shared_ptr<SWSearchView> search = std::make_shared<SWSearchView>(CGRectMake(0, 0, 375, 44));
    std::shared_ptr<SWTableViewHeaderFooterLabel> label =
        std::make_shared<SWTableViewHeaderFooterLabel>(SWTableViewHeaderFooterLabelStyleHeader);
    std::shared_ptr<SWTextView> text = std::make_shared<SWTextView>(CGRectMake(0, 0, 375, 200));
    std::shared_ptr<UIActivityIndicatorView> spinner = std::make_shared<UIActivityIndicatorView>();
    std::shared_ptr<UIProgressView> progress = std::make_shared<UIProgressView>();
    std::shared_ptr<UINavigationBar> bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, 375, 44));
    std::shared_ptr<UITextField> plainField = std::make_shared<UITextField>();
};

// What the dark built-in theme gives each of the views.
void expectDarkTheme(const Views& v, const std::string& when) {
    const UIColor white(1, 1, 1, 1);
    const SWColorScheme defaults;
    SCOPED_TRACE(when);
    EXPECT_TRUE(sameColor(v.table->themeBackgroundColor(), hex(0xFF202020)));
    EXPECT_TRUE(sameColor(v.table->backgroundColor(), hex(0xFF202020)));
    EXPECT_TRUE(sameColor(v.table->separatorColor(), hex(0x25FFFFFF)));
    EXPECT_TRUE(sameColor(v.table->themeIndexBackgroundColor(), hex(0x80000000)));
    EXPECT_EQ(v.table->indicatorStyle(), UIScrollViewIndicatorStyleWhite);
    EXPECT_TRUE(sameColor(v.cell->themeTextColor(), white));
    EXPECT_TRUE(sameColor(v.cell->themeDetailTextColor(), defaults.generalInactiveColor()));
    EXPECT_TRUE(sameColor(v.cell->themeBackgroundColor(), hex(0x0AFFFFFF)));
    EXPECT_TRUE(sameColor(v.cell->themeSelectionColor(), hex(0x18FFFFFF)));
    for (UITextField* field : {v.cellField.get(), v.searchField()}) {
        EXPECT_TRUE(sameColor(field->textColor(), white));
        EXPECT_TRUE(sameColor(field->placeholderLabel()->textColor(), defaults.generalInactiveColor()));
        EXPECT_EQ(field->keyboardAppearance(), UIKeyboardAppearanceDark);
    }
    EXPECT_FALSE(sameColor(v.plainField->textColor(), white)) << "a field in no cell and no search view keeps its text";
    EXPECT_EQ(v.plainField->keyboardAppearance(), UIKeyboardAppearanceDark);
    EXPECT_TRUE(sameColor(v.label->textColor(), white));
    EXPECT_TRUE(sameColor(v.label->shadowColor(), hex(0x00000000)));
    EXPECT_TRUE(sameColor(v.text->backgroundColor(), hex(0xFF202020)));
    EXPECT_TRUE(sameColor(v.text->textColor(), white));
    EXPECT_TRUE(sameColor(v.text->primaryHighlightColor(), hex(0xFF4887B4)));
    EXPECT_TRUE(sameColor(v.text->secondaryHighlightColor(), hex(0xFF284B64)));
    EXPECT_TRUE(sameColor(v.spinner->color(), white));
    EXPECT_TRUE(sameColor(v.progress->trackTintColor(), hex(0x25FFFFFF)));
    EXPECT_TRUE(sameColor(v.progress->progressTintColor(), defaults.generalTintColor()));
    EXPECT_EQ(v.bar->barStyle(), UIBarStyleBlack);
    EXPECT_TRUE(v.bar->isTranslucent());
    EXPECT_EQ(v.bar->barTintColor(), std::nullopt);
}

TEST_F(SWThemingEngineTest, ApplyingReachesExistingViewsAndViewsMadeLater) {
    Views existing(*window);
    SWThemingEngine engine(window, settings);
    engine.setCurrentTheme("Default (dark)");
    expectDarkTheme(existing, "views in the window before");
    EXPECT_EQ(window->subviews().size(), 9u) << "every view added again";
    EXPECT_EQ(window->subviews().front(), existing.table) << "in their order";

    Views later(*window);
    expectDarkTheme(later, "views made after");

    const SWColorScheme defaults;
    EXPECT_TRUE(sameColor(window->backgroundColor(), hex(0xFF202020)));
    EXPECT_TRUE(sameColor(window->tintColor(), defaults.generalTintColor()));
    EXPECT_EQ(UIApplication::sharedApplication().statusBarStyle(), UIStatusBarStyleLightContent);
    EXPECT_TRUE(sameColor(UIBarButtonItem::appearanceTintColor(), defaults.generalTintColor()));
    EXPECT_TRUE(sameColor(UIBarButtonItem::appearanceTitleTextColor(0), defaults.generalTintColor()));
    EXPECT_TRUE(sameColor(UIBarButtonItem::appearanceTitleTextColor(2), defaults.generalInactiveColor()));
    EXPECT_EQ(window->overrideUserInterfaceStyle(), UIUserInterfaceStyleUnspecified) << "no override before iOS 13";
}

TEST_F(SWThemingEngineTest, TheWindowTakesTheThemesStyleFromIOS13InTheIOS8BuildOnly) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0);
    SWThemingEngine engine(window, settings);
    engine.setCurrentTheme("Default (dark)");
    EXPECT_EQ(window->overrideUserInterfaceStyle(), UIUserInterfaceStyleDark);
    EXPECT_EQ(window->traitCollection().userInterfaceStyle, UIUserInterfaceStyleDark);
    engine.setCurrentTheme("Default (light)");
    EXPECT_EQ(window->overrideUserInterfaceStyle(), UIUserInterfaceStyleLight);

    auto other = std::make_shared<UIWindow>();
    SWThemingEngine older(other, settings, kIOS6Build);
    older.setCurrentTheme("Default (dark)");
    EXPECT_EQ(other->overrideUserInterfaceStyle(), UIUserInterfaceStyleUnspecified);
}

TEST_F(SWThemingEngineTest, AColourTheNextSchemeLeavesOutGoesBackToThePlatformsOwn) {
    SWThemingEngine engine(window, settings);
    auto coloured = SWTheme("Coloured", PlistValue::Dictionary{{"table.cell.selectionColor", "#FF0000"},
                                                                {"activityIndicator.color", "#00FF00"},
                                                                {"progressView.trackColor", "#0000FF"},
                                                                {"table.cell.separatorColor", "#FF00FF"},
                                                                {"bar.tintColor", "#123456"},
                                                                {"bar.textColor", "#654321"}})
                        .loadColorScheme();
    engine.applyColorScheme(coloured);
    Views first(*window);
    EXPECT_TRUE(sameColor(first.cell->themeSelectionColor(), hex(0xFFFF0000)));
    EXPECT_TRUE(sameColor(first.spinner->color(), hex(0xFF00FF00)));
    EXPECT_TRUE(sameColor(first.bar->barTintColor(), hex(0xFF123456)));

    auto bare = SWTheme("Bare", PlistValue::Dictionary{}).loadColorScheme();
    engine.applyColorScheme(bare);
    Views second(*window);
    const UIColor platformSeparator = UITableView().separatorColor();
    for (const Views* v : {&first, &second}) {
        if (v == &first) {
            // Existing views take the values when they enter the window again.
            std::vector<std::shared_ptr<UIView>> views = window->subviews();
            for (const auto& view : views) {
                view->removeFromSuperview();
                window->addSubview(view);
            }
        }
        EXPECT_EQ(v->cell->themeSelectionColor(), std::nullopt);
        EXPECT_EQ(v->spinner->color(), std::nullopt);
        EXPECT_TRUE(sameColor(v->progress->trackTintColor(), bare->progressViewTrackColor())) << "the scheme's default";
        EXPECT_TRUE(sameColor(v->table->separatorColor(), platformSeparator));
        EXPECT_EQ(v->bar->barTintColor(), std::nullopt);
        EXPECT_EQ(v->bar->titleTextColor(), std::nullopt);
    }
}

TEST_F(SWThemingEngineTest, NoSchemeAppliesTheDefaultScheme) {
    SWThemingEngine engine(window, settings);
    engine.setCurrentTheme("Default (black)");
    Views views(*window);
    engine.applyColorScheme(nullptr);

    auto current = UIColorSWColorScheme::SW_colorScheme();
    ASSERT_TRUE(current) << "never empty";
    const SWColorScheme defaults;
    EXPECT_TRUE(sameColor(current->tableBackgroundColor(), defaults.tableBackgroundColor()));
    EXPECT_EQ(current->generalUserInterfaceStyle(), defaults.generalUserInterfaceStyle());
    EXPECT_EQ(SWFullScreenPresenter::SW_colorScheme(), current);
    Views later(*window);
    EXPECT_TRUE(sameColor(later.table->themeBackgroundColor(), defaults.tableBackgroundColor()));
    EXPECT_TRUE(sameColor(later.cell->themeTextColor(), defaults.generalTextColor()));
    EXPECT_EQ(later.bar->barTintColor(), std::nullopt) << "the black theme's bar tint is gone";
    EXPECT_TRUE(later.bar->isTranslucent()) << "and so is its opaque bar";
    EXPECT_EQ(UIApplication::sharedApplication().statusBarStyle(), UIStatusBarStyleDarkContent);
}

TEST_F(SWThemingEngineTest, NothingIsAppliedBelowIOS5) {
    SWSetFoundationVersionNumberForTesting(800);
    auto before = UIColorSWColorScheme::SW_colorScheme();
    SWThemingEngine engine(window, settings);
    engine.setCurrentTheme("Default (dark)");
    EXPECT_EQ(settings.stored, "Default (dark)");
    EXPECT_EQ(UIColorSWColorScheme::SW_colorScheme(), before);
    Views views(*window);
    EXPECT_EQ(views.spinner->color(), std::nullopt);
}

TEST_F(SWThemingEngineTest, TabBarsBarButtonTitlesAndSearchFieldsByBuildAndSystem) {
    struct Case {
        const char* what;
        double version;
        const SWBuildProfile* build;
        bool tabTint, selectedImageTint, titleColours;
    };
    const Case cases[] = {
        {"iOS 8 build on iOS 8", kSWFoundationVersion_iOS_8_0, &SWCurrentBuildProfile(), true, false, true},
        {"iOS 6 build on iOS 7", kSWFoundationVersion_iOS_7_0, &kIOS6Build, true, false, true},
        {"iOS 6 build on iOS 6", kSWFoundationVersion_iOS_6_0, &kIOS6Build, false, true, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        SWSetFoundationVersionNumberForTesting(each.version);
        UIAppearanceRegistry::resetForTesting();
        auto tint = SWTheme("Tinted", PlistValue::Dictionary{{"general.tintColor", "#FF8000"},
                                                             {"general.textColor", "#00FF00"},
                                                             {"general.inactiveColor", "#0000FF"}})
                        .loadColorScheme(*each.build);
        auto fresh = std::make_shared<UIWindow>();
        SWThemingEngine engine(fresh, settings, *each.build);
        engine.applyColorScheme(tint);
        auto bar = std::make_shared<UITabBar>();
        fresh->addSubview(bar);
        auto search = std::make_shared<SWSearchView>(CGRectMake(0, 0, 320, 44));
        fresh->addSubview(search);
        UITextField* field = search->searchBar()->searchField();
        EXPECT_EQ(sameColor(field->textColor(), hex(0xFF00FF00)), each.titleColours) << "text colour from iOS 7";
        EXPECT_TRUE(sameColor(field->placeholderLabel()->textColor(), hex(0xFF0000FF))) << "placeholder in every system";
        EXPECT_EQ(sameColor(bar->tintColor(), hex(0xFFFF8000)), each.tabTint);
        EXPECT_EQ(sameColor(bar->selectedImageTintColor(), hex(0xFFFF8000)), each.selectedImageTint);
        EXPECT_EQ(UIBarButtonItem::appearanceTitleTextColor(0).has_value(), each.titleColours);
        EXPECT_TRUE(sameColor(UIBarButtonItem::appearanceTintColor(), hex(0xFFFF8000)));
    }
}

}  // namespace
