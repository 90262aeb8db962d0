// The gallery's page of themes: the three built-in themes and the Sepia
// theme of a populated device, each applied by the theming engine to a
// phone screen of its own (a navigation bar, a grouped table with its
// header and a selected cell, a searchable text view with its matches
// highlighted), shown side by side at half size.
#include <cstdio>
#include <string>
#include <vector>

#include "DeviceThemes.h"
#include "DisplayHost/SWUITestDriver.h"
#include "GalleryPages.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIWindow.h"
#include "View/SWSearchView.h"
#include "View/SWTextView.h"
#include "View/Table/SWTableView.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Table/SWTableViewHeaderFooterLabel.h"
#include "View/Theming/SWThemingEngine.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

constexpr CGFloat kWidth = 375, kHeight = 667;
constexpr CGFloat kTableBottom = 392, kSearchHeight = 44;

// The engine keeps the chosen name here; the gallery chooses none.
class NoSettings : public SWUserInterfaceSettings {
public:
    std::optional<std::string> theme() const override { return std::nullopt; }
    void setTheme(const std::optional<std::string>&) override {}
};

// The cleanup steps as the main screen lists them, one of them selected.
class StepRows : public UITableViewDataSource, public UITableViewDelegate {
public:
    long numberOfRowsInSection(UITableView&, long) override { return long(std::size(kRows)); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        auto cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleValue1, "step");
        cell->textLabel()->setText(kRows[path.row].text);
        cell->detailTextLabel()->setText(kRows[path.row].detail);
        return cell;
    }
    CGFloat heightForHeaderInSection(UITableView& table, long section) override {
        return viewForHeaderInSection(table, section)->frame().size.height;
    }
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView& table, long) override {
        auto label = std::make_shared<SWTableViewHeaderFooterLabel>(SWTableViewHeaderFooterLabelStyleHeader);
        label->setText("Cleanup steps");
        label->sizeToFitWithWidth(table.bounds().size.width);
        return label;
    }

private:
    struct Row {
        const char* text;
        const char* detail;
    };
    static constexpr Row kRows[] = {
        {"Caches", "148 MB"}, {"Log files", "12 MB"}, {"Temporary files", "3 MB"}, {"Message attachments", "61 MB"}};
};

// A run's log, short lines that fit the screen's width.
std::string searchedLog() {
    std::string text;
    const char* outcome[] = {"removed", "kept   ", "failed ", "removed"};
    char line[96];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(line, sizeof line, "%s Logs/CrashReporter/report-%02d.ips\n", outcome[i % 4], i);
        text += line;
    }
    return text;
}

// One phone screen in the theme's colours, drawn in a window of its own
// while the theme is applied, so that its views take the theme's
// appearance values as they enter the window.
std::shared_ptr<UIImage> themedScreen(const SWTheme& theme) {
    auto window = std::make_shared<UIWindow>();
    NoSettings settings;
    SWThemingEngine engine(window, settings);
    UIAppearanceRegistry::resetForTesting();
    engine.applyColorScheme(theme.colorScheme());

    auto screen = std::make_shared<UIView>(CGRectMake(0, 0, kWidth, kHeight));
    auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 20, kWidth, 44));
    bar->setBackgroundExtension(20);
    auto item = std::make_shared<UINavigationItem>(theme.name());
    item->setRightBarButtonItem(std::make_shared<UIBarButtonItem>("Clean", UIBarButtonItemStylePlain));
    bar->setItems({item});
    StepRows rows;
    auto table = std::make_shared<SWTableView>(CGRectMake(0, 64, kWidth, kTableBottom - 64));
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->setHeaderTitle("Sweepora", "Caches, logs and leftovers, found in 2.4 s.");
    // The log viewer while searching: the search view fills its bar, the
    // counter in the inactive colour, the log in a typewriter face.
    auto searchBar = std::make_shared<UINavigationBar>(CGRectMake(0, kTableBottom, kWidth, kSearchHeight));
    auto search = std::make_shared<SWSearchView>(searchBar->bounds());
    search->searchBar()->setText("failed");
    search->countLabel()->setTextColor(UIColorSWColorScheme::generalInactiveColor());
    searchBar->addSubview(search);
    auto text = std::make_shared<SWTextView>(
        CGRectMake(0, kTableBottom + kSearchHeight, kWidth, kHeight - kTableBottom - kSearchHeight));
    text->setEditable(false);
    text->setFont(UIFont::fontWithName("Courier New", 13));
    text->setText(searchedLog());
    text->setAnimatedSearch(false);
    text->setScrollPosition(SWTextViewScrollPositionMiddle);
    screen->addSubview(table);
    screen->addSubview(text);
    screen->addSubview(searchBar);
    screen->addSubview(bar);
    window->addSubview(screen);
    window->makeKeyAndVisible();

    table->reloadData();
    table->selectRowAtIndexPath(NSIndexPath{0, 2}, false, UITableViewScrollPositionNone);
    for (int i = 0; i < 2; ++i) text->scrollToString("failed");
    text->highlightOccurrencesInMaskedVisibleRange();
    search->setTotalCount(text->numberOfMatches());
    search->setCurrentIndex(text->indexOfFoundString() + 1);
    SWUITestDriver::advance(0.3);
    auto image = window->snapshotImage();

    table->setDataSource(nullptr);
    table->setDelegate(static_cast<UITableViewDelegate*>(nullptr));
    window->setHidden(true);
    return image;
}

std::shared_ptr<UIView> themesPage() {
    std::vector<std::shared_ptr<SWTheme>> themes{SWTheme::defaultLightTheme(), SWTheme::defaultDarkTheme(),
                                                 SWTheme::oledDarkTheme(),
                                                 std::make_shared<SWTheme>(DeviceThemes::kSepia, DeviceThemes::sepia())};
    // Two by two at half size, a point of black between them.
    auto page = std::make_shared<UIView>(CGRectMake(0, 0, kWidth, kHeight));
    page->setBackgroundColor(UIColor::blackColor());
    const CGFloat w = (kWidth - 1) / 2, h = (kHeight - 1) / 2;
    for (size_t i = 0; i < themes.size(); ++i) {
        auto view = std::make_shared<UIImageView>(themedScreen(*themes[i]));
        view->setFrame(CGRectMake((i % 2) * (w + 1), (i / 2) * (h + 1), w, h));
        page->addSubview(view);
    }
    // Nothing of the last theme stays for the pages after this one.
    UIAppearanceRegistry::resetForTesting();
    UIColorSWColorScheme::setSW_colorScheme(nullptr);
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyleDefault, false);
    return page;
}

}  // namespace

std::vector<GalleryPage> galleryThemePages() { return {{"themes", themesPage, nullptr}}; }
