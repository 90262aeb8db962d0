// The gallery's pages of the system's own table views: a themed grouped
// table with its title-and-comment header, section labels and every kind
// of cell, in the light and the dark scheme and in the look before iOS 7.
#include <functional>
#include <map>
#include <type_traits>

#include "Categories/UIColor+Additions.h"
#include "View/Theming/UIColor+SWColorScheme.h"
#include "Categories/UIImage+Tools.h"
#include "Foundation/NSFoundationVersion.h"
#include "GalleryPages.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "View/SWPickerField.h"
#include "View/Table/SWTableView.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Table/SWTableViewHeaderFooterLabel.h"

namespace {

constexpr CGFloat kWidth = 375, kHeight = 667;

// Splits a 24-bit value into channels of 0 to 1; bits above the lowest 24 are dropped. For
// example, 0x4C566C gives 76/255 ≈ 0.30, 86/255 ≈ 0.34 and 108/255 ≈ 0.42.
UIColor hex(unsigned rgb, double alpha = 1) {
    return UIColor(((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

// The colours of the built-in light and dark themes that tables use.
std::shared_ptr<SWColorScheme> lightScheme() {
    auto s = std::make_shared<SWColorScheme>();
    s->setGeneralTextColor(hex(0x000000));
    s->setTableBackgroundColor(hex(0xF2F2F6));
    s->setTableCellBackgroundColor(hex(0xFAFAFF));
    // An alpha of 0x10/255 is about 0.06, a faint darkening of the selected row.
    s->setTableCellSelectionColor(hex(0x000000, 0x10 / 255.0));
    s->setTableCellSeparatorColor(hex(0x000000, 0x30 / 255.0));
    s->setTableHeaderFooterLabelColor(hex(0x4C566C));
    // Black at alpha 0, so the labels' shadow does not show.
    s->setTableHeaderFooterLabelShadowColor(hex(0, 0));
    s->setTableIndexBackgroundColor(hex(0xFFFFFF, 0x80 / 255.0));
    return s;
}

std::shared_ptr<SWColorScheme> darkScheme() {
    auto s = std::make_shared<SWColorScheme>();
    // Called before the setters, so any colour it sets that the lines below also set is replaced
    // by theirs.
    s->applyGeneralUserInterfaceStyle(0);
    s->setGeneralTextColor(hex(0xFFFFFF));
    s->setTableBackgroundColor(hex(0x202020));
    s->setTableCellBackgroundColor(hex(0xFFFFFF, 0x0A / 255.0));
    s->setTableCellSelectionColor(hex(0xFFFFFF, 0x18 / 255.0));
    s->setTableCellSeparatorColor(hex(0xFFFFFF, 0x25 / 255.0));
    s->setTableHeaderFooterLabelColor(hex(0xFFFFFF));
    s->setTableHeaderFooterLabelShadowColor(hex(0, 0));
    s->setTableIndexBackgroundColor(hex(0x000000, 0x80 / 255.0));
    return s;
}

// Installs the scheme and gives the table views its colours through their
// appearance proxies, as a theme does.
void applyScheme(const std::shared_ptr<SWColorScheme>& scheme) {
    // The registry is cleared even for a null scheme, so no proxy value from an earlier page
    // carries over. With nullptr, the function only clears the registry and installs no scheme.
    UIAppearanceRegistry::resetForTesting();
    UIColorSWColorScheme::setSW_colorScheme(scheme);
    if (!scheme) return;
    auto table = UIAppearanceProxy<SWTableView>::appearance();
    table.set(&UIView::setBackgroundColor, std::optional<UIColor>(scheme->tableBackgroundColor()));
    table.set(&SWTableView::setThemeBackgroundColor, std::optional<UIColor>(scheme->tableBackgroundColor()));
    // The separator colour is optional; when it is absent, the table keeps the separator colour it
    // would have without this proxy.
    if (auto separator = scheme->tableCellSeparatorColor()) table.set(&UITableView::setSeparatorColor, *separator);
    table.set(&SWTableView::setThemeIndexBackgroundColor, std::optional<UIColor>(scheme->tableIndexBackgroundColor()));
    auto cell = UIAppearanceProxy<SWTableViewCell>::appearance();
    cell.set(&SWTableViewCell::setThemeTextColor, scheme->generalTextColor());
    cell.set(&SWTableViewCell::setThemeDetailTextColor, scheme->generalInactiveColor());
    cell.set(&SWTableViewCell::setThemeBackgroundColor, std::optional<UIColor>(scheme->tableCellBackgroundColor()));
    if (auto selection = scheme->tableCellSelectionColor()) cell.set(&SWTableViewCell::setThemeSelectionColor, selection);
    // Only text fields placed inside an SWTableViewCell take the scheme's text colour.
    UIAppearanceProxy<UITextField>::appearanceWhenContainedInInstancesOfClasses({UIViewClass::of<SWTableViewCell>()})
        .set(&UITextField::setTextColor, scheme->generalTextColor());
    auto label = UIAppearanceProxy<SWTableViewHeaderFooterLabel>::appearance();
    label.set(&SWTableViewHeaderFooterLabel::setThemeTextColor, scheme->tableHeaderFooterLabelColor());
    label.set(&SWTableViewHeaderFooterLabel::setThemeShadowColor,
              std::optional<UIColor>(scheme->tableHeaderFooterLabelShadowColor()));
}

// The image context is not opaque, so the corners outside the rounded square stay transparent. A
// radius of 0.22 of the side gives about 6.4 points for a 29-point icon and 8.8 for a 40-point
// one.
std::shared_ptr<UIImage> appIcon(CGFloat side, const UIColor& colour) {
    UIGraphicsBeginImageContextWithOptions({side, side}, false, 0);
    colour.setFill();
    UIBezierPath::bezierPathWithRoundedRect(CGRectMake(0, 0, side, side), side * 0.22).fill();
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Holds a factory rather than a cell, so a row's cell is made only when the table first asks for
// it.
struct Row {
    std::function<std::shared_ptr<UITableViewCell>()> make;
};

// A page holding a table of sections of rows, each section with a header
// label and an optional footer label; one row shows selected.
class TablePage : public UIView, public UITableViewDataSource, public UITableViewDelegate {
public:
    struct Section {
        std::string header;
        std::vector<Row> rows;
        std::string footer;
    };
    TablePage(std::vector<Section> sections, NSIndexPath selected)
        : UIView(CGRectMake(0, 0, kWidth, kHeight)), sections_(std::move(sections)), selected_(selected) {}
    // The table was given raw pointers to this page. Clearing them keeps a table that outlives the
    // page from calling back into it.
    ~TablePage() override {
        if (table_) {
            table_->setDataSource(nullptr);
            table_->setDelegate(static_cast<UITableViewDelegate*>(nullptr));
        }
    }
    // Call once, after construction. The data source and delegate must be set before reloadData,
    // and the selection comes after the reload so the row exists.
    void build(const std::string& title, const std::string& comment) {
        table_ = std::make_shared<SWTableView>(CGRectMake(0, 20, kWidth, kHeight - 20));
        table_->setDataSource(this);
        table_->setDelegate(this);
        table_->setHeaderTitle(title, comment);
        addSubview(table_);
        table_->reloadData();
        table_->selectRowAtIndexPath(selected_, false, UITableViewScrollPositionNone);
    }

    long numberOfSectionsInTableView(UITableView&) override { return long(sections_.size()); }
    long numberOfRowsInSection(UITableView&, long section) override { return long(sections_[section].rows.size()); }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath& path) override {
        // Caches cells by index path, so each row's factory runs once and later requests get the
        // same cell. This relies on NSIndexPath ordering for the map.
        auto& cell = cells_[path];
        if (!cell) cell = sections_[path.section].rows[path.row].make();
        return cell;
    }
    CGFloat heightForHeaderInSection(UITableView& table, long section) override {
        // The height comes from a label built and sized just for this; viewForHeaderInSection
        // builds a second one from the same text.
        return label(sections_[section].header, SWTableViewHeaderFooterLabelStyleHeader, table)->frame().size.height;
    }
    CGFloat heightForFooterInSection(UITableView& table, long section) override {
        auto view = label(sections_[section].footer, SWTableViewHeaderFooterLabelStyleFooter, table);
        // Footers are at least 10 points tall, which keeps the empty footer of the Cells section
        // from collapsing.
        return std::max<CGFloat>(view->frame().size.height, 10);
    }
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView& table, long section) override {
        return label(sections_[section].header, SWTableViewHeaderFooterLabelStyleHeader, table);
    }
    std::shared_ptr<UIView> viewForFooterInSection(UITableView& table, long section) override {
        return label(sections_[section].footer, SWTableViewHeaderFooterLabelStyleFooter, table);
    }

private:
    // Each call makes a new label and wraps it to the table's current width, so its height follows
    // that width.
    static std::shared_ptr<SWTableViewHeaderFooterLabel> label(const std::string& text,
                                                               SWTableViewHeaderFooterLabelStyle style, UITableView& table) {
        auto label = std::make_shared<SWTableViewHeaderFooterLabel>(style);
        label->setText(text);
        label->sizeToFitWithWidth(table.bounds().size.width);
        return label;
    }

    std::vector<Section> sections_;
    NSIndexPath selected_;
    std::shared_ptr<SWTableView> table_;
    // Filled lazily by cellForRowAtIndexPath and kept as long as the page.
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> cells_;
};

// std::type_identity_t keeps the callback from deducing Cell, so Cell comes from the explicit
// argument or the default. Lambdas taking SWTableViewCell& or a subclass then convert. The
// returned factory captures text, detail and extra by copy.
template <class Cell = SWTableViewCell>
std::function<std::shared_ptr<UITableViewCell>()> cell(UITableViewCellStyle style, std::string text, std::string detail,
                                                       std::function<void(std::type_identity_t<Cell>&)> extra = nullptr) {
    return [=] {
        auto c = std::make_shared<Cell>(style, "row");
        c->textLabel()->setText(text);
        // Styles without a detail label skip the detail text.
        if (c->detailTextLabel()) c->detailTextLabel()->setText(detail);
        if (extra) extra(*c);
        return c;
    };
}

// Outside a device the bundle is not at its place: the browse button gets
// the glyph from the source folder, tinted as the cell tints it.
void browseGlyph(SWFilePathTableViewCell& c) {
    // A glyph that is already set is left as it is.
    if (c.browseButton()->imageForState(UIControlStateNormal)) return;
    std::string resources = SW_GALLERY_RESOURCES;
    // Before iOS 7 the old glyph is used untinted. From iOS 7 on, the glyph is tinted, with a
    // darker tint for the pressed state.
    bool old = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0;
    auto glyph = UIImage::imageNamed(old ? "SearchIconOld" : "SearchIcon", resources);
    if (old) {
        c.browseButton()->setImage(glyph, UIControlStateNormal);
        return;
    }
    UIColor tint = UIColorSWColorScheme::generalTintColor();
    c.browseButton()->setImage(UIImageTools::color(glyph, tint), UIControlStateNormal);
    c.browseButton()->setImage(UIImageTools::color(glyph, UIColorAdditions::darkerColor(tint)), UIControlStateHighlighted);
}

std::shared_ptr<UIView> tablePage(const std::string& title) {
    using S = UITableViewCellStyle;
    std::vector<TablePage::Section> sections{
        {"Cells",
         {{cell(S::UITableViewCellStyleValue1, "Caches", "12 MB")},
          {cell(S::UITableViewCellStyleValue1, "Logs of every application", "1,204 files in 38 folders")},
          {cell(S::UITableViewCellStyleSubtitle, "Mail", "Attachments of three accounts")},
          {cell(S::UITableViewCellStyleValue1, "Photos", "29-point icon",
                [](SWTableViewCell& c) { c.imageView()->setImage(appIcon(29, hex(0xFF9500))); })},
          {cell(S::UITableViewCellStyleDefault, "A 40-point icon", "",
                [](SWTableViewCell& c) {
                    c.imageView()->setImage(appIcon(40, hex(0x34C759)));
                    c.setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
                })},
          {cell(S::UITableViewCellStyleDefault, "Selected", "")},
          {cell(S::UITableViewCellStyleDefault, "Restore", "",
                [](SWTableViewCell& c) { c.textLabel()->setTextAlignment(NSTextAlignmentCenter); })}},
         ""},
        {"Text fields",
         {{cell<SWTextFieldTableViewCell>(S::UITableViewCellStyleDefault, "Name", "",
                                          [](SWTextFieldTableViewCell& c) {
                                              c.textField()->setPlaceholder("Cache files");
                                              // A theme gives placeholders the inactive colour.
                                              c.textField()->placeholderLabel()->setTextColor(
                                                  UIColorSWColorScheme::generalInactiveColor());
                                          })},
          {cell<SWFilePathTableViewCell>(S::UITableViewCellStyleDefault, "Path", "",
                                         [](SWFilePathTableViewCell& c) {
                                             c.textField()->setText("/var/mobile/Library/Caches");
                                             browseGlyph(c);
                                         })}},
         "Footers wrap across the table and keep their distance from both edges."}};
    // Index path {0, 5} is the sixth row of the first section: Caches 0, Logs 1, Mail 2, Photos 3,
    // the 40-point icon 4 and "Selected" 5.
    auto page = std::make_shared<TablePage>(std::move(sections), NSIndexPath{0, 5});
    page->build(title, "Header and footer labels, value, subtitle, icon, centred and text-field cells.");
    return page;
}

// A settings row choosing a value with a picker field, the picker up.
std::shared_ptr<UIView> pickerPage(const std::string& title) {
    using S = UITableViewCellStyle;
    std::vector<TablePage::Section> sections{
        {"Settings",
         {{cell(S::UITableViewCellStyleDefault, "Clean every", "",
                [](SWTableViewCell& c) {
                    // The third argument, "7", is one of the entries of the first list.
                    auto field = std::make_shared<SWPickerField>(
                        std::vector<std::string>{"1", "7", "30"}, std::vector<std::string>{"Day", "Week", "Month"}, "7",
                        nullptr);
                    field->setTextColor(UIColorSWColorScheme::generalInactiveColor());
                    c.setAccessoryView(field);
                    // With the row not selectable, only the accessory field reacts.
                    c.setSelectable(false);
                })},
          {cell(S::UITableViewCellStyleValue1, "Theme", "Default (dark)")}},
         "A tap on the row brings up the picker; the rest of the screen waits for Done or Cancel."}};
    // Index path {0, 1} selects the Theme row.
    auto page = std::make_shared<TablePage>(std::move(sections), NSIndexPath{0, 1});
    page->build(title, "A value chosen from a picker.");
    return page;
}

// Searches depth-first, the view itself before its subviews, and returns the first match, or
// nullptr if the tree holds none.
SWPickerField* findPickerField(UIView& view) {
    if (auto* field = dynamic_cast<SWPickerField*>(&view)) return field;
    for (const auto& subview : view.subviews())
        if (auto* field = findPickerField(*subview)) return field;
    return nullptr;
}

void raisePicker(UIView& page) {
    // The rows are made by the table's first layout.
    for (const auto& subview : page.subviews()) subview->layoutIfNeeded();
    // If no picker field is found, the page is left unchanged.
    if (auto* field = findPickerField(page)) {
        field->becomeFirstResponder();
        // Turned to another row, not yet confirmed.
        field->picker()->selectRow(2, 0, false);
    }
}

}  // namespace

// Built once on the first call. Each builder sets the version and then the scheme before building
// the page, because the cells take their colours from the appearance proxies that applyScheme
// registers.
const std::vector<GalleryPage>& galleryTableViewPages() {
    static const std::vector<GalleryPage> pages = {
        {"sw-table-light",
         [] {
             SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
             applyScheme(lightScheme());
             return tablePage("Light scheme");
         },
         nullptr},
        {"sw-table-dark",
         [] {
             SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
             applyScheme(darkScheme());
             return tablePage("Dark scheme");
         },
         nullptr},
        {"sw-picker-field-light",
         [] {
             SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
             applyScheme(lightScheme());
             return pickerPage("Picker field");
         },
         raisePicker},
        {"sw-picker-field-dark",
         [] {
             SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
             applyScheme(darkScheme());
             return pickerPage("Picker field");
         },
         raisePicker},
        // Before iOS 7 no theme applies: the scheme's defaults and the
        // platform's look with bold texts.
        {"sw-table-ios6",
         [] {
             SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_6_0);
             // Clears the proxies and the scheme. The next line then installs a
             // default-constructed scheme with no proxies behind it.
             applyScheme(nullptr);
             UIColorSWColorScheme::setSW_colorScheme(std::make_shared<SWColorScheme>());
             return tablePage("Before iOS 7");
         },
         nullptr},
    };
    return pages;
}
