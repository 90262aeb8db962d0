// The gallery's generations: the same screens drawn by three systems side by
// side, iOS 6 (the older look), iOS 8 (the flat look) and iOS 13 with the
// dark interface style, each picture three screens wide.
#include <cairo.h>

#include <functional>

#include "DisplayHost/SWScreenRenderer.h"
#include "DisplayHost/SWUITestDriver.h"
#include "Foundation/NSFoundationVersion.h"
#include "GalleryPages.h"
#include "UIKit/SWAlertOverlayView.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIResponder.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITraitCollection.h"
#include "UIKit/UIWindow.h"

namespace {

// One column of a sheet: the Foundation version number set for testing and the interface style,
// both applied before that column's window is built.
struct Generation {
    const char* name;
    double foundation;
    UIUserInterfaceStyle style;
};

// The order here gives the columns from left to right.
const Generation kGenerations[] = {
    {"iOS 6", kSWFoundationVersion_iOS_6_0, UIUserInterfaceStyleLight},
    {"iOS 8", kSWFoundationVersion_iOS_8_0, UIUserInterfaceStyleLight},
    {"iOS 13 dark", kSWFoundationVersion_iOS_13_0, UIUserInterfaceStyleDark},
};

bool darkStyle() { return UITraitCollection::systemUserInterfaceStyle() == UIUserInterfaceStyleDark; }

// What a dark theme gives the screens' own views (tables and bars take the
// theme's colours; the controls follow the interface style themselves).
struct Colours {
    std::optional<UIColor> ground, cell, text;
};
// Gives no colours unless the style is dark and the Foundation version is at least iOS 13, so the
// first two columns keep the views' own colours. Callers check each field on its own.
Colours themeColours() {
    if (!darkStyle() || NSFoundationVersionNumber() < kSWFoundationVersion_iOS_13_0) return {};
    return {UIColor::blackColor(), UIColor(0.11, 0.11, 0.12, 1), UIColor::whiteColor()};
}

std::shared_ptr<UIImage> icon(int kind) {
    // A 26-point square context that is not opaque, at scale 0. Kind 0 draws a rounded square, 1 a
    // circle (radius 11 on a 22-point square), and any other kind a ten-point star.
    UIGraphicsBeginImageContextWithOptions({26, 26}, false, 0);
    UIColor::blackColor().setFill();
    if (kind == 0) UIBezierPath::bezierPathWithRoundedRect(CGRectMake(3, 3, 20, 20), 4).fill();
    else if (kind == 1) UIBezierPath::bezierPathWithRoundedRect(CGRectMake(2, 2, 22, 22), 11).fill();
    else {
        UIBezierPath star;
        star.moveToPoint({13, 1});
        star.addLineToPoint({17, 10});
        star.addLineToPoint({25, 10});
        star.addLineToPoint({19, 16});
        star.addLineToPoint({21, 25});
        star.addLineToPoint({13, 20});
        star.addLineToPoint({5, 25});
        star.addLineToPoint({7, 16});
        star.addLineToPoint({1, 10});
        star.addLineToPoint({9, 10});
        star.closePath();
        star.fill();
    }
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The settings screen: a grouped table of switches, a segmented control,
// a disclosure row and a checked row (shown selected).
class SettingsController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    SettingsController() { setTitle("Settings"); }
    // The table keeps raw pointers back to this controller and is held by shared pointers that may
    // outlive it, so both are cleared here. The cast gives nullptr the delegate type the setter is
    // called with.
    ~SettingsController() override {
        if (table_) {
            table_->setDataSource(nullptr);
            table_->setDelegate(static_cast<UITableViewDelegate*>(nullptr));
        }
    }
    void loadView() override {
        // Sized to the screen's bounds, which also makes it the controller's view.
        table_ = std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), UITableViewStyleGrouped);
        table_->setDataSource(this);
        table_->setDelegate(this);
        if (auto ground = themeColours().ground) table_->setBackgroundColor(ground);
        setView(table_);
    }
    UITableView& table() { return *table_; }
    long numberOfSectionsInTableView(UITableView&) override { return 2; }
    long numberOfRowsInSection(UITableView&, long section) override { return section == 0 ? 3 : 3; }
    std::optional<std::string> titleForHeaderInSection(UITableView&, long section) override {
        return section == 0 ? "Cleaning" : "Language";
    }
    std::optional<std::string> titleForFooterInSection(UITableView&, long section) override {
        if (section == 1) return std::string("Applies at the next launch.");
        return std::nullopt;
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        // A fresh cell is built on every call, with no reuse identifier. Only the first language
        // row uses Value1, so that its detail text "2" can show.
        auto cell = std::make_shared<UITableViewCell>(path.section == 1 && path.row == 0 ? UITableViewCellStyleValue1
                                                                                         : UITableViewCellStyleDefault,
                                                      "");
        Colours colours = themeColours();
        // In the dark theme a selected cell shows its own grey view rather than the default
        // highlight.
        if (colours.cell) {
            cell->setBackgroundColor(colours.cell);
            auto selection = std::make_shared<UIView>();
            selection->setBackgroundColor(UIColor(0.23, 0.23, 0.24, 1));
            cell->setSelectedBackgroundView(selection);
        }
        if (colours.text) cell->textLabel()->setTextColor(*colours.text);
        // Selection is switched off by default. Only the two language rows below it turn it back
        // on, so they are the only rows that can show as selected.
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        if (path.section == 0) {
            static const char* titles[] = {"Clean caches", "Keep logs", "Order"};
            cell->textLabel()->setText(titles[path.row]);
            if (path.row < 2) {
                auto toggle = std::make_shared<UISwitch>();
                toggle->setOn(path.row == 0);
                cell->setAccessoryView(toggle);
            } else {
                auto order = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Size", "Name", "Date"});
                // Before iOS 7 the control is given the bar style.
                if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0)
                    order->setSegmentedControlStyle(UISegmentedControlStyleBar);
                order->setSelectedSegmentIndex(0);
                cell->setAccessoryView(order);
            }
        } else {
            static const char* titles[] = {"Languages", "English", "Deutsch"};
            cell->textLabel()->setText(titles[path.row]);
            if (path.row == 0) {
                cell->detailTextLabel()->setText("2");
                cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
            } else {
                if (path.row == 1) cell->setAccessoryType(UITableViewCellAccessoryCheckmark);
                cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
            }
        }
        return cell;
    }

private:
    std::shared_ptr<UITableView> table_;
};

// A plain table of names with the section index and a search bar on top.
class NamesController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    NamesController() { setTitle("Applications"); }
    ~NamesController() override {
        if (table_) {
            table_->setDataSource(nullptr);
            table_->setDelegate(static_cast<UITableViewDelegate*>(nullptr));
        }
    }
    // Plain table with a search bar as its header. In the dark theme the background and the
    // separator colour are both changed.
    void loadView() override {
        table_ = std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), UITableViewStylePlain);
        table_->setDataSource(this);
        table_->setDelegate(this);
        Colours colours = themeColours();
        if (colours.ground) {
            table_->setBackgroundColor(colours.ground);
            table_->setSeparatorColor(UIColor(1, 0.2));
        }
        auto search = std::make_shared<UISearchBar>(CGRectMake(0, 0, 375, 44));
        search->setPlaceholder("Search");
        table_->setTableHeaderView(search);
        setView(table_);
    }
    UITableView& table() { return *table_; }
    long numberOfSectionsInTableView(UITableView&) override { return 4; }
    long numberOfRowsInSection(UITableView&, long) override { return 3; }
    std::optional<std::string> titleForHeaderInSection(UITableView&, long section) override {
        return std::string(1, static_cast<char>('A' + section));
    }
    // The index lists all 26 letters, although the table has only four sections.
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView&) override {
        std::vector<std::string> titles;
        for (char c = 'A'; c <= 'Z'; ++c) titles.emplace_back(1, c);
        return titles;
    }
    long sectionForSectionIndexTitle(UITableView&, const std::string& title, long) override {
        // Letters past D fall to the last section: "Q" gives 16, clamped to 3. Letters A to D map
        // to their own sections.
        return std::min<long>(3, title[0] - 'A');
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        static const char* names[4][3] = {{"Atlas", "Aurora", "Axis"},
                                          {"Beacon", "Birch", "Bloom"},
                                          {"Cairn", "Cedar", "Comet"},
                                          {"Delta", "Dune", "Dusk"}};
        // Each cell shows names[section][row], which covers the four sections of three rows
        // reported above.
        auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
        cell->textLabel()->setText(names[path.section][path.row]);
        Colours colours = themeColours();
        // When the theme has a cell colour, these cells take the ground colour, the same colour
        // the table uses.
        if (colours.cell) cell->setBackgroundColor(colours.ground);
        if (colours.text) cell->textLabel()->setTextColor(*colours.text);
        return cell;
    }

private:
    std::shared_ptr<UITableView> table_;
};

class FruitPicker : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    long numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    long numberOfRowsInComponent(UIPickerView&, long) override { return 7; }
    // The row indexes the seven titles, matching the count returned for the single component.
    std::string titleForRow(UIPickerView&, long row, long) override {
        static const char* titles[] = {"1 day", "2 days", "3 days", "1 week", "2 weeks", "1 month", "Never"};
        return titles[row];
    }
};

// A form: a rounded text field being edited (the keyboard up), a search
// bar and a picker.
class FormController : public UIViewController {
public:
    FormController() { setTitle("New rule"); }
    void loadView() override {
        // All frames are fixed points on a view the size of the screen. Without a dark theme the
        // background is a light grey.
        auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
        Colours colours = themeColours();
        view->setBackgroundColor(colours.ground.value_or(UIColor(0.94, 0.94, 0.96, 1)));
        search_ = std::make_shared<UISearchBar>(CGRectMake(0, 64, 375, 44));
        search_->setPlaceholder("Search rules");
        view->addSubview(search_);
        field_ = std::make_shared<UITextField>(CGRectMake(16, 120, 343, 31));
        field_->setBorderStyle(UITextBorderStyleRoundedRect);
        field_->setPlaceholder("Folder name");
        field_->setText("Caches");
        view->addSubview(field_);
        picker_ = std::make_shared<UIPickerView>(CGRectMake(0, 160, 375, 216));
        // The picker keeps pointers to fruit_, a member, which lives as long as this controller.
        picker_->setDataSource(&fruit_);
        picker_->setDelegate(&fruit_);
        // Selects "1 week" in component 0, without animation.
        picker_->selectRow(3, 0, false);
        view->addSubview(picker_);
        setView(view);
    }
    UITextField& field() { return *field_; }

private:
    FruitPicker fruit_;
    std::shared_ptr<UISearchBar> search_;
    std::shared_ptr<UITextField> field_;
    std::shared_ptr<UIPickerView> picker_;
};

// In the dark theme the navigation bar takes the black style.
std::shared_ptr<UINavigationController> navigation(std::shared_ptr<UIViewController> root) {
    auto nav = std::make_shared<UINavigationController>(root);
    if (themeColours().ground) nav->navigationBar()->setBarStyle(UIBarStyleBlack);
    return nav;
}

// Three tabs, the settings screen selected.
std::shared_ptr<UIViewController> tabs() {
    // Each tab is a navigation controller around one screen, with its title and icon. Every column
    // builds a new tree, so no views are shared between systems.
    auto clean = navigation(std::make_shared<NamesController>());
    clean->tabBarItem().setTitle("Clean");
    clean->tabBarItem().setImage(icon(0));
    auto tools = navigation(std::make_shared<FormController>());
    tools->tabBarItem().setTitle("Tools");
    tools->tabBarItem().setImage(icon(1));
    auto settings = navigation(std::make_shared<SettingsController>());
    settings->tabBarItem().setTitle("Settings");
    settings->tabBarItem().setImage(icon(2));
    auto controller = std::make_shared<UITabBarController>();
    if (themeColours().ground) controller->tabBar()->setBarStyle(UIBarStyleBlack);
    controller->setViewControllers({clean, tools, settings});
    // Index 2 is the settings tab.
    controller->setSelectedIndex(2);
    return controller;
}

UIViewController* selectedTop(UIViewController& root) {
    // The static casts are unchecked, so this works only on a tree made by tabs(), where every tab
    // is a navigation controller.
    auto& tabBar = static_cast<UITabBarController&>(root);
    auto* nav = static_cast<UINavigationController*>(tabBar.selectedViewController());
    return nav->topViewController();
}

// The name gives the PNG's file name. prepare runs on the root after the first advance and before
// the screen is drawn.
struct Scene {
    std::string name;
    std::function<void(UIViewController& root)> prepare;
};

const std::vector<Scene>& scenes() {
    // Built once, on the first call.
    static const std::vector<Scene> all{
        {"generations-grouped-table",
         [](UIViewController& root) {
             auto* settings = static_cast<SettingsController*>(selectedTop(root));
             // Selects a row without animating or scrolling; in this table only the language rows
             // have a selection style other than none.
             settings->table().selectRowAtIndexPath(NSIndexPath{1, 2}, false, UITableViewScrollPositionNone);
         }},
        {"generations-plain-table", [](UIViewController& root) { static_cast<UITabBarController&>(root).setSelectedIndex(0); }},
        {"generations-under-bars",
         [](UIViewController& root) {
             // Rows scrolled up under the navigation bar: blurred through it from iOS 7.
             auto* settings = static_cast<SettingsController*>(selectedTop(root));
             // Shifts the settings table up by 60 points.
             settings->table().setContentOffset({0, 60});
         }},
        {"generations-alert",
         [](UIViewController&) {
             // The delegate is null, with "Later" as the cancel title and one other button. It
             // shows over whatever the window holds; the sheet below behaves the same way, and
             // writeGenerationPages closes both by tapping their last button.
             auto alert = std::make_shared<UIAlertView>("Respring", "The home screen restarts to apply the changes.", nullptr,
                                                        "Later", std::vector<std::string>{"Respring"});
             alert->show();
         }},
        {"generations-sheet",
         [](UIViewController&) {
             auto sheet = std::make_shared<UIActionSheet>("Clean now?", nullptr, "Cancel", "Clean",
                                                          std::vector<std::string>{"Analyze"});
             sheet->showInView(nullptr);
         }},
        {"generations-keyboard",
         [](UIViewController& root) {
             // field() dereferences field_, which exists only after loadView has run. So the Tools
             // tab is selected and time advanced before the field is asked to become first
             // responder; becoming first responder brings up the keyboard.
             static_cast<UITabBarController&>(root).setSelectedIndex(1);
             SWUITestDriver::advance(0.1);
             static_cast<FormController*>(selectedTop(root))->field().becomeFirstResponder();
         }},
        {"generations-period-parts", galleryShowPeriodParts},
    };
    return all;
}

}  // namespace

// For each scene, draws one sheet of three screens in pixels, 16 points apart, on grey. For
// example, at scale 2 on a 375×667 screen, w is 750, h is 1334 and the gap is 32, so the sheet is
// 2314 wide and the columns start at x 0, 782 and 1564. Each sheet is saved as a PNG and its path
// printed; the first failing write returns 1, and sheets already written stay on disk.
int writeGenerationPages(const std::string& folder) {
    for (const auto& scene : scenes()) {
        CGFloat scale = UIScreen::mainScreen().scale();
        CGSize screen = UIScreen::mainScreen().bounds().size;
        const int gap = static_cast<int>(16 * scale);
        const int w = static_cast<int>(screen.width * scale), h = static_cast<int>(screen.height * scale);
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3 * w + 2 * gap, h);
        cairo_t* cr = cairo_create(sheet);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
        int column = 0;
        for (const auto& generation : kGenerations) {
            // The version and style are set before the window and controllers are made, so
            // loadView and themeColours already see this generation.
            SWSetFoundationVersionNumberForTesting(generation.foundation);
            UITraitCollection::setSystemUserInterfaceStyle(generation.style);
            auto window = std::make_shared<UIWindow>();
            window->setBackgroundColor(UIColor::blackColor());
            auto root = tabs();
            window->setRootViewController(root);
            window->makeKeyAndVisible();
            // advance(0) lets the new tree load and lay out before prepare reaches into it.
            // advance(1) then gives any changes time to settle before the screen is drawn.
            SWUITestDriver::advance(0);
            scene.prepare(*root);
            SWUITestDriver::advance(1);
            // When no picture comes back, the column still advances and stays grey.
            if (cairo_surface_t* picture = SWScreenRenderer::renderScreen()) {
                cairo_set_source_surface(cr, picture, column * (w + gap), 0);
                cairo_paint(cr);
                cairo_surface_destroy(picture);
            }
            ++column;
            // Teardown, so the next column starts clean: each visible alert or sheet is closed by
            // tapping its last button, the keyboard's first responder is resigned, and the window
            // is emptied and hidden, with time advanced between steps.
            for (auto* alert : SWAlertOverlayView::visibleAlerts())
                if (auto* view = alert->buttonView(alert->content().buttons.size() - 1)) SWUITestDriver::tap(view);
            if (auto responder = UIResponder::currentFirstResponder()) responder->resignFirstResponder();
            SWUITestDriver::advance(1);
            window->setRootViewController(nullptr);
            window->setHidden(true);
            SWUITestDriver::advance(1);
        }
        // Leaves the process at iOS 8 with the light style, whatever the last column used.
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
        UITraitCollection::setSystemUserInterfaceStyle(UIUserInterfaceStyleLight);
        cairo_destroy(cr);
        std::string path = folder + "/" + scene.name + ".png";
        cairo_status_t status = cairo_surface_write_to_png(sheet, path.c_str());
        cairo_surface_destroy(sheet);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "ui-gallery: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
