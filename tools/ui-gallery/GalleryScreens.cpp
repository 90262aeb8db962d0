// The gallery's screens built of view controllers: a navigation stack
// inside a tab bar.
#include "GalleryPages.h"

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWebView.h"

namespace {

// A tab icon drawn here: a rounded square, or a circle.
std::shared_ptr<UIImage> icon(bool round) {
    // A 26-point square canvas that is not opaque, so everything outside the shape stays
    // transparent; scale 0 takes the screen's scale.
    UIGraphicsBeginImageContextWithOptions({26, 26}, false, 0);
    UIColor::blackColor().setFill();
    (round ? UIBezierPath::bezierPathWithRoundedRect(CGRectMake(2, 2, 22, 22), 11)
           : UIBezierPath::bezierPathWithRoundedRect(CGRectMake(3, 3, 20, 20), 4))
        .fill();
    // The image must be taken before the context ends, since ending it removes the current image
    // context.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// A plain screen with a line of text in the middle.
std::shared_ptr<UIViewController> textScreen(const std::string& title, const std::string& text) {
    auto controller = std::make_shared<UIViewController>();
    controller->setTitle(title);
    // Asking for view() loads the controller's default view so the background and label can be set
    // on it right away.
    auto view = controller->view();
    view->setBackgroundColor(UIColor(243 / 255.0, 243 / 255.0, 248 / 255.0, 1));
    auto label = std::make_shared<UILabel>(CGRectMake(20, 300, 335, 30));
    label->setText(text);
    label->setTextAlignment(NSTextAlignmentCenter);
    // Flexible width and vertical margins keep the label centred, across and at its relative
    // height, when the view is resized from the 375-point design to the real screen.
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                               UIViewAutoresizingFlexibleBottomMargin);
    view->addSubview(label);
    return controller;
}

// Three tabs, each a navigation controller over a text screen; the second starts selected and
// carries the badge "3", so pushDetail, which pushes onto the selected tab, lands on Clean.
std::shared_ptr<UIViewController> tabsWithStack() {
    auto tools = std::make_shared<UINavigationController>(textScreen("Tools", "The first tab"));
    tools->tabBarItem().setTitle("Tools");
    tools->tabBarItem().setImage(icon(false));
    auto clean = std::make_shared<UINavigationController>(textScreen("Clean", "The second tab"));
    clean->tabBarItem().setTitle("Clean");
    clean->tabBarItem().setImage(icon(true));
    clean->tabBarItem().setBadgeValue("3");
    auto settings = std::make_shared<UINavigationController>(textScreen("Settings", "The third tab"));
    settings->tabBarItem().setTitle("Settings");
    settings->tabBarItem().setImage(icon(false));
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({tools, clean, settings});
    tabs->setSelectedIndex(1);
    return tabs;
}

// ROOT has to be the controller from tabsWithStack; the push is animated, so the screen's settle
// time is what lets the transition finish before the picture.
void pushDetail(UIViewController& root) {
    auto& tabs = static_cast<UITabBarController&>(root);
    auto* nav = static_cast<UINavigationController*>(tabs.selectedViewController());
    auto detail = textScreen("Caches", "Pushed onto the Clean tab");
    // The edit button is put on the pushed screen's bar so the bar shows an item on its right
    // during the transition.
    detail->navigationItem().setRightBarButtonItem(detail->editButtonItem());
    nav->pushViewController(detail, true);
}

// A table screen over rows described as a table: the cell style, text,
// detail, accessory and whether the row has an icon.
struct GalleryRow {
    // Picks both the cell's layout and its reuse identifier in cellForRowAtIndexPath.
    UITableViewCellStyle style;
    std::string text;
    // Dropped for styles whose cell has no detail label.
    std::string detail;
    UITableViewCellAccessoryType accessory;
    bool icon;
};

// Acts as its own table data source and delegate; sections_ is its model, and rows are erased from
// it when deleted in edit mode.
class GalleryTableController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    // Headers and footers may be shorter than sections; a missing or empty entry gives that
    // section no title.
    GalleryTableController(std::string title, UITableViewStyle style, std::vector<std::string> headers,
                           std::vector<std::vector<GalleryRow>> sections, std::vector<std::string> footers = {})
        : style_(style), headers_(std::move(headers)), footers_(std::move(footers)), sections_(std::move(sections)) {
        setTitle(title);
    }
    // The table keeps raw pointers to this controller, so both links are cleared before the
    // controller goes away.
    ~GalleryTableController() override {
        if (table_) {
            table_->setDataSource(nullptr);
            table_->setDelegate(static_cast<UITableViewDelegate*>(nullptr));
        }
    }
    // The controller's view is the table itself, screen-sized and in the style passed in.
    void loadView() override {
        table_ = std::make_shared<UITableView>(UIScreen::mainScreen().bounds(), style_);
        table_->setDataSource(this);
        table_->setDelegate(this);
        setView(table_);
    }
    // Forwards to the table so the edit button also puts the rows into edit mode; without this
    // only the controller's own flag would change.
    void setEditing(bool editing, bool animated) override {
        UIViewController::setEditing(editing, animated);
        table_->setEditing(editing, animated);
    }
    UITableView& table() { return *table_; }

    long numberOfSectionsInTableView(UITableView&) override { return long(sections_.size()); }
    long numberOfRowsInSection(UITableView&, long section) override { return long(sections_[section].size()); }
    std::optional<std::string> titleForHeaderInSection(UITableView&, long section) override {
        // With cellStyles' footers {"", "Rows show…"}, section 0 gets no footer because its entry
        // is empty, and section 1 gets the text.
        if (section >= long(headers_.size()) || headers_[section].empty()) return std::nullopt;
        return headers_[section];
    }
    std::optional<std::string> titleForFooterInSection(UITableView&, long section) override {
        if (section >= long(footers_.size()) || footers_[section].empty()) return std::nullopt;
        return footers_[section];
    }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        const GalleryRow& row = sections_[path.section][path.row];
        // One reuse identifier per style (for example "style" followed by the style's number), so
        // a recycled cell always has the layout this row asks for.
        std::string identifier = "style" + std::to_string(row.style);
        auto cell = table.dequeueReusableCellWithIdentifier(identifier);
        if (!cell) cell = std::make_shared<UITableViewCell>(row.style, identifier);
        cell->textLabel()->setText(row.text);
        // A Default-style cell has no detail label, so its row's detail text is simply not shown.
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText(row.detail);
        cell->setAccessoryType(row.accessory);
        // Icons alternate by row: even rows get the circle, odd rows the rounded square; in the
        // second section "Detail button" (row 2) is round and "Detail disclosure" (row 3) square.
        // Passing nullptr clears an icon left over in a reused cell.
        cell->imageView()->setImage(row.icon ? icon(path.row % 2 == 0) : nullptr);
        return cell;
    }
    // Only deletion is handled; the row leaves the model before deleteRowsAtIndexPaths, so the row
    // count the table reads afterwards already matches.
    void commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style, const NSIndexPath& path) override {
        if (style != UITableViewCellEditingStyleDelete) return;
        sections_[path.section].erase(sections_[path.section].begin() + path.row);
        table.deleteRowsAtIndexPaths({path}, UITableViewRowAnimationAutomatic);
    }

private:
    UITableViewStyle style_;
    std::vector<std::string> headers_;
    std::vector<std::string> footers_;
    std::vector<std::vector<GalleryRow>> sections_;
    std::shared_ptr<UITableView> table_;
};

// A grouped table of two sections: five rows showing the cell styles and four showing the
// accessories.
std::shared_ptr<UIViewController> cellStyles() {
    using S = UITableViewCellStyle;
    auto table = std::make_shared<GalleryTableController>(
        "Cell styles", UITableViewStyleGrouped, std::vector<std::string>{"Styles", "Accessories"},
        std::vector<std::vector<GalleryRow>>{
            {{S::UITableViewCellStyleDefault, "Default", "", UITableViewCellAccessoryNone, false},
             {S::UITableViewCellStyleValue1, "Value 1", "1.2 GB", UITableViewCellAccessoryNone, false},
             {S::UITableViewCellStyleValue2, "Value 2", "Detail beside", UITableViewCellAccessoryNone, false},
             {S::UITableViewCellStyleSubtitle, "Subtitle", "A smaller line below", UITableViewCellAccessoryNone, false},
             {S::UITableViewCellStyleDefault, "With an icon", "", UITableViewCellAccessoryNone, true}},
            {{S::UITableViewCellStyleDefault, "Disclosure", "", UITableViewCellAccessoryDisclosureIndicator, false},
             {S::UITableViewCellStyleValue1, "Check mark", "on", UITableViewCellAccessoryCheckmark, false},
             {S::UITableViewCellStyleDefault, "Detail button", "", UITableViewCellAccessoryDetailButton, true},
             {S::UITableViewCellStyleSubtitle, "Detail disclosure", "Both", UITableViewCellAccessoryDetailDisclosureButton,
              true}}},
        std::vector<std::string>{"", "Rows show what they lead to at their right."});
    // Wrapped in a navigation controller so the title appears on a bar.
    auto nav = std::make_shared<UINavigationController>(table);
    return nav;
}

std::shared_ptr<UIViewController> editableTable() {
    std::vector<GalleryRow> rows;
    // Twelve rows, "Cache 1" to "Cache 12", with sizes of i × 13 MB (13 MB up to 156 MB), which is
    // enough to fill the screen.
    for (int i = 1; i <= 12; ++i)
        rows.push_back({UITableViewCellStyleValue1, "Cache " + std::to_string(i), std::to_string(i * 13) + " MB",
                        UITableViewCellAccessoryNone, false});
    auto table = std::make_shared<GalleryTableController>("Editable", UITableViewStylePlain,
                                                          std::vector<std::string>{"Caches"},
                                                          std::vector<std::vector<GalleryRow>>{rows});
    // Tapping this button goes through the controller's setEditing override, which also puts the
    // table into edit mode.
    table->navigationItem().setRightBarButtonItem(table->editButtonItem());
    return std::make_shared<UINavigationController>(table);
}

// Edit mode with one row's delete button showing, and another row swiped.
void startEditing(UIViewController& root) {
    // ROOT has to be the navigation controller from editableTable, whose top controller is a
    // GalleryTableController.
    auto& nav = static_cast<UINavigationController&>(root);
    auto* table = static_cast<GalleryTableController*>(nav.topViewController());
    // Edit mode is turned on without animation, and advance(0) lets the driver run one pass so the
    // cells lay out their editing controls before the tap.
    table->setEditing(true, false);
    SWUITestDriver::advance(0);
    // Row 2 is "Cache 3"; tapping its editing control brings up its delete button. This happens
    // only if the cell is currently visible.
    if (auto* cell = table->table().cellForRowAtIndexPath({0, 2})) SWUITestDriver::tap(cell->editingControl());
}

// The screens behind the alerts: the cell styles' table.
std::shared_ptr<UIViewController> behindAlert() { return cellStyles(); }

// The alert is presented with animation, then the clock is advanced half a second so the alert is
// up before "Caches" is typed into its text field.
void alertWithTextField(UIViewController& root) {
    auto alert = UIAlertController::alertControllerWithTitle("New entry", "Name the folder to clean.",
                                                             UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, nullptr));
    alert->addAction(UIAlertAction::actionWithTitle("Add", UIAlertActionStyleDefault, nullptr));
    alert->addTextFieldWithConfigurationHandler([](UITextField& field) { field.setPlaceholder("Folder"); });
    root.presentViewController(alert, true);
    SWUITestDriver::advance(0.5);
    SWUITestDriver::typeText("Caches");
}

// Adapts galleryPresentActionSheet to the prepare signature that GalleryScreen expects.
void actionSheet(UIViewController& root) { galleryPresentActionSheet(root); }

// The older generations: the screen is built and the alert shown as the
// older system does.
std::shared_ptr<UIViewController> behindIOS7Alert() {
    // The version is set before cellStyles builds the screen, so the table behind the alert is
    // already drawn as that system would draw it.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_0);
    return cellStyles();
}

std::shared_ptr<UIViewController> behindIOS6Alert() {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_6_0);
    return cellStyles();
}

// ROOT goes unused because the alert view shows itself; "Later" is its cancel button and
// "Respring" its one other button.
void alertView(UIViewController&) {
    auto alert = std::make_shared<UIAlertView>("Respring", "The home screen restarts to apply the changes.", nullptr,
                                               "Later", std::vector<std::string>{"Respring"});
    alert->show();
}

void oldActionSheet(UIViewController&) {
    // "Clean" is the destructive button and "Analyze" the one other button.
    auto sheet = std::make_shared<UIActionSheet>("Clean now?", nullptr, "Cancel", "Clean", std::vector<std::string>{"Analyze"});
    sheet->showInView(nullptr);
}

// A web page inside a navigation stack with its toolbar, shown from markup
// as a local page would be (the gallery reads and writes no other files).
std::shared_ptr<UIViewController> webPage() {
    auto controller = std::make_shared<UIViewController>();
    controller->setTitle("Help");
    auto web = std::make_shared<UIWebView>(UIScreen::mainScreen().bounds());
    web->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    controller->setView(web);
    controller->navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemStop));
    // Makes a fixed space of the given width, which spaces out the toolbar's items.
    auto fixed = [](CGFloat width) {
        auto space = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFixedSpace);
        space->setWidth(width);
        return space;
    };
    auto back = std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemPrevious);
    // Back starts disabled because the freshly loaded page has no history, while the forward item
    // stays enabled.
    back->setEnabled(false);
    controller->setToolbarItems({back, fixed(20), std::make_shared<UIBarButtonItem>(SWBarButtonSystemItemNext),
                                 std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace),
                                 std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemRefresh), fixed(5)});
    web->loadHTMLString("<html><head><title>Cleaning safely</title></head><body>"
                        "<p>Sweeping removes caches, logs and temporary files that applications leave behind.</p>"
                        "<p>Nothing the applications need to start is touched; a test run shows what would go "
                        "before anything does.</p>"
                        "<p>More in <a href=\"faq.html\">Questions and answers</a> and on <a href=\"https://example.org/\">the project's page</a>.</p>"
                        "</body></html>",
                        NSURL::fileURLWithPath("/Applications/Sweepora.app/help/index.html", false));
    auto nav = std::make_shared<UINavigationController>(controller);
    // The toolbar items set on the controller appear only while the navigation controller's
    // toolbar is shown, and that toolbar starts out hidden.
    nav->setToolbarHidden(false);
    return nav;
}

}  // namespace

// The presentation is animated, so the caller's settle time has to cover it before a picture is
// taken.
void galleryPresentActionSheet(UIViewController& root) {
    auto sheet = UIAlertController::alertControllerWithTitle("Clean now?", "Analyze first to see what goes.",
                                                             UIAlertControllerStyleActionSheet);
    sheet->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, nullptr));
    sheet->addAction(UIAlertAction::actionWithTitle("Analyze", UIAlertActionStyleDefault, nullptr));
    sheet->addAction(UIAlertAction::actionWithTitle("Clean", UIAlertActionStyleDestructive, nullptr));
    root.presentViewController(sheet, true);
}

const std::vector<GalleryScreen>& galleryScreens() {
    // Built once on the first call: the screens from this file come first and the system screens
    // are appended after them, and the same vector is returned on every later call.
    static const std::vector<GalleryScreen> screens = [] {
        std::vector<GalleryScreen> all{
        {"navigation-in-tabs", tabsWithStack, pushDetail},
        {"table-cell-styles", cellStyles, nullptr},
        {"table-editing", editableTable, startEditing},
        {"alert-controller", behindAlert, alertWithTextField},
        {"alert-controller-sheet", behindAlert, actionSheet},
        {"alert-view-ios7", behindIOS7Alert, alertView},
        {"alert-view-ios6", behindIOS6Alert, alertView},
        {"action-sheet-ios6", behindIOS6Alert, oldActionSheet},
        {"web-page", webPage, nullptr},
        };
        const auto& system = gallerySystemScreens();
        all.insert(all.end(), system.begin(), system.end());
        return all;
    }();
    return screens;
}
