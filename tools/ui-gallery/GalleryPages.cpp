/*
 * Builds the gallery's pages of standard controls. Each page is a 375 by 667 view with a bold
 * heading made by page(), and its rows are stacked downward from a running y, with a grey caption
 * at the left and the control at x 150. galleryPages gathers the builders into one static list of
 * name, builder and an optional setup that receives the built page. A setup finds its control by
 * tag (1 for the focused text field, 2 for the scroll view) to make it first responder, press
 * keyboard keys or flash the scroll indicators. The list is built once, on the first call, and
 * then extended with the system, small view, search and metrics pages, in that order.
 */
#include "GalleryPages.h"

#include <tuple>

#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/SWStatusBar.h"
#include "UIKit/UIGraphics.h"

#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIToolbar.h"
#include "UIKit/UIVisualEffectView.h"

namespace {

// Page size in points; the text view on the text page uses kHeight to fill the page down to a 16
// point margin.
constexpr CGFloat kWidth = 375, kHeight = 667;

// The heading sits at y 24 and is 30 high, so builders start their first row at y 70 or 80, below
// it.
std::shared_ptr<UIView> page(const std::string& title) {
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, kWidth, kHeight));
    view->setBackgroundColor(UIColor(243 / 255.0, 243 / 255.0, 248 / 255.0, 1));
    auto heading = std::make_shared<UILabel>(CGRectMake(16, 24, kWidth - 32, 30));
    heading->setText(title);
    heading->setFont(UIFont::boldSystemFontOfSize(22));
    view->addSubview(heading);
    return view;
}

// A caption at the left of a row, the control placed by the caller.
void caption(UIView& page, CGFloat y, const std::string& text) {
    // Captions are 150 wide, which is why every control on these pages is placed at x 150; text
    // longer than that is cut by the label.
    auto label = std::make_shared<UILabel>(CGRectMake(16, y, 150, 30));
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextColor(UIColor(0.4, 1));
    page.addSubview(label);
}

// Each plain row advances 44, and a two-line row advances 56 to fit its 44-high label; traced, the
// rows land at y 80, 124, 168, 212 and 256, so the shadow row is at 312, shrunk to fit at 356 and
// the wrapped label at 400.
std::shared_ptr<UIView> labels() {
    auto p = page("UILabel");
    struct Row {
        const char* caption;
        const char* text;
        UIFont font;
        NSTextAlignment alignment;
        int lines;
    };
    const Row rows[] = {
        {"left, 17", "Clean the device", UIFont::systemFontOfSize(17), NSTextAlignmentLeft, 1},
        {"centre, bold", "Analyze", UIFont::boldSystemFontOfSize(17), NSTextAlignmentCenter, 1},
        {"right, light 22", "1.2 GiB", UIFont::systemFontOfSize(22, UIFontWeightLight), NSTextAlignmentRight, 1},
        {"truncated", "A line far too long to fit into its label", UIFont::systemFontOfSize(15), NSTextAlignmentLeft, 1},
        {"two lines", "Words wrap onto a second line and the rest is cut with an ellipsis", UIFont::systemFontOfSize(15),
         NSTextAlignmentLeft, 2},
    };
    CGFloat y = 80;
    for (const auto& row : rows) {
        caption(*p, y, row.caption);
        // Only rows with exactly two lines get the taller frame; any other line count uses the 30
        // point height.
        auto label = std::make_shared<UILabel>(CGRectMake(150, y, 200, row.lines == 2 ? 44 : 30));
        label->setBackgroundColor(UIColor::whiteColor());
        label->setText(row.text);
        label->setFont(row.font);
        label->setTextAlignment(row.alignment);
        label->setNumberOfLines(row.lines);
        p->addSubview(label);
        y += row.lines == 2 ? 56 : 44;
    }
    caption(*p, y, "shadow");
    auto shadow = std::make_shared<UILabel>(CGRectMake(150, y, 200, 30));
    shadow->setText("Cleanup completed");
    shadow->setTextColor(UIColor::whiteColor());
    shadow->setShadowColor(UIColor::blackColor());
    // Offset 1,1 puts the black shadow one point right and down, drawn over the light blue ground
    // set below.
    shadow->setShadowOffset({1, 1});
    shadow->setBackgroundColor(UIColor(36 / 255.0, 205 / 255.0, 254 / 255.0, 1));
    p->addSubview(shadow);
    y += 44;
    caption(*p, y, "shrunk to fit");
    auto shrink = std::make_shared<UILabel>(CGRectMake(150, y, 120, 30));
    shrink->setText("Shrinks to fit its width");
    shrink->setAdjustsFontSizeToFitWidth(true);
    // With a scale factor of 0.4 the 120 wide label may shrink its font down to 40 percent of its
    // size before its text is cut.
    shrink->setMinimumScaleFactor(0.4);
    shrink->setBackgroundColor(UIColor::whiteColor());
    p->addSubview(shrink);
    y += 44;
    caption(*p, y, "wrapped, any lines");
    // Zero lines lets the label wrap without limit; the zero height is replaced below once the
    // text has been measured.
    auto wrapped = std::make_shared<UILabel>(CGRectMake(150, y, 200, 0));
    wrapped->setNumberOfLines(0);
    wrapped->setText("The header and footer labels measure their wrapped text at the table's width.");
    wrapped->setFont(UIFont::systemFontOfSize(14));
    // Measures at the label's width of 200 with no height limit, so the frame becomes exactly as
    // tall as the wrapped text needs.
    wrapped->setFrame({150, y, 200, wrapped->sizeThatFits({200, 0}).height});
    wrapped->setBackgroundColor(UIColor::whiteColor());
    p->addSubview(wrapped);
    return p;
}

std::shared_ptr<UIView> buttons() {
    auto p = page("UIButton");
    CGFloat y = 80;
    // Centres the button in the 30 point caption row while keeping the button's own size; a button
    // 22 high, for example, goes at y + 4. Rows advance 48.
    auto add = [&](const char* text, std::shared_ptr<UIButton> button) {
        caption(*p, y, text);
        CGRect f = button->frame();
        button->setFrame({150, y + (30 - f.size.height) / 2, f.size.width, f.size.height});
        p->addSubview(button);
        y += 48;
    };
    // sizeToFit gives the button a frame matching its title, which add reads to place it.
    auto system = [](const char* title) {
        auto b = UIButton::buttonWithType(UIButtonTypeSystem);
        b->setTitle(title, UIControlStateNormal);
        b->sizeToFit();
        return b;
    };
    add("system", system("Clean"));
    auto pressed = system("Pressed");
    // Forces the pressed look without any touch.
    pressed->setHighlighted(true);
    add("system, pressed", pressed);
    auto disabled = system("Disabled");
    disabled->setEnabled(false);
    add("system, disabled", disabled);
    auto custom = UIButton::buttonWithType(UIButtonTypeCustom);
    custom->setTitle("Custom", UIControlStateNormal);
    custom->setBackgroundColor(UIColor(0, 122 / 255.0, 1, 1));
    custom->layer()->setCornerRadius(6);
    // The 6 and 14 point insets are added around the title when sizeToFit sizes the button, giving
    // it padding inside its rounded blue fill.
    custom->setContentEdgeInsets({6, 14, 6, 14});
    custom->sizeToFit();
    add("custom", custom);
    // Info and contact add buttons keep the size their type gives them.
    add("info light", UIButton::buttonWithType(UIButtonTypeInfoLight));
    add("contact add", UIButton::buttonWithType(UIButtonTypeContactAdd));
    auto tinted = UIButton::buttonWithType(UIButtonTypeInfoLight);
    tinted->setTintColor(UIColor(1, 0.23, 0.19, 1));
    add("info, red tint", tinted);
    return p;
}

std::shared_ptr<UIView> switches() {
    auto p = page("Switches and progress");
    CGFloat y = 80;
    // Centres by the height passed in, not by the frame, so a 31 high switch goes at y - 0.5 and a
    // 2 high progress bar at y + 14; every row advances 44.
    auto place = [&](const char* text, std::shared_ptr<UIView> view, CGFloat height) {
        caption(*p, y, text);
        CGRect f = view->frame();
        view->setFrame({150, y + (30 - height) / 2, f.size.width, f.size.height});
        p->addSubview(view);
        y += 44;
    };
    place("switch, off", std::make_shared<UISwitch>(), 31);
    auto on = std::make_shared<UISwitch>();
    on->setOn(true);
    place("switch, on", on, 31);
    // Despite its name this switch is on, and shown disabled.
    auto off = std::make_shared<UISwitch>();
    off->setOn(true);
    off->setEnabled(false);
    place("switch, disabled", off, 31);
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"off", "smart", "on"});
    segments->setSelectedSegmentIndex(1);
    place("segmented", segments, 29);
    // No selected index is set, so no segment is selected.
    auto none = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Analyze", "Clean"});
    place("segmented, none", none, 29);
    for (float value : {0.0f, 0.35f, 1.0f}) {
        auto bar = std::make_shared<UIProgressView>(CGRectMake(0, 0, 200, 2));
        bar->setProgress(value);
        // The caption is chosen by comparing the loop value; 0 and 1 are exact in float, so only
        // 0.35 falls to the last case.
        place(value == 0 ? "progress 0" : value == 1 ? "progress 1" : "progress 0.35", bar, 2);
    }
    auto orange = std::make_shared<UIProgressView>(CGRectMake(0, 0, 200, 2));
    orange->setProgress(0.85f);
    orange->setProgressTintColor(UIColor(1, 149 / 255.0, 0, 1));
    place("progress, tinted", orange, 2);
    auto gray = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    gray->startAnimating();
    place("activity, grey", gray, 20);
    auto large = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
    large->setColor(UIColor(0, 122 / 255.0, 1, 1));
    large->startAnimating();
    place("activity, large", large, 37);
    return p;
}

std::shared_ptr<UIView> textInput() {
    auto p = page("Text");
    CGFloat y = 80;
    // Each style gets one row, 42 apart: fields at y 80, 122, 164 and 206, so the search bar
    // caption follows at 248.
    const std::pair<const char*, UITextBorderStyle> styles[] = {{"rounded", UITextBorderStyleRoundedRect},
                                                                {"line", UITextBorderStyleLine},
                                                                {"bezel", UITextBorderStyleBezel},
                                                                {"none", UITextBorderStyleNone}};
    for (const auto& [name, style] : styles) {
        caption(*p, y, std::string("field, ") + name);
        auto field = std::make_shared<UITextField>(CGRectMake(150, y, 200, 30));
        field->setBorderStyle(style);
        field->setPlaceholder("Placeholder");
        // Only the line field gets short text; the bezel field gets a long path and the other two
        // show their placeholder.
        if (style == UITextBorderStyleLine) field->setText("jpg png");
        // A value too long for the field ends in an ellipsis.
        if (style == UITextBorderStyleBezel) field->setText("/var/mobile/Library/Caches/com.apple.itunesstored");
        // The clear button is shown at all times, so it appears even though no field is being
        // edited.
        field->setClearButtonMode(UITextFieldViewModeAlways);
        p->addSubview(field);
        y += 42;
    }
    caption(*p, y, "search bar");
    y += 30;
    // Search bars span the full page width under their caption; the second bar starts at 360, and
    // the text view then starts at 412 and is 667 - 412 - 16 = 239 high.
    auto search = std::make_shared<UISearchBar>(CGRectMake(0, y, kWidth, 44));
    p->addSubview(search);
    y += 52;
    caption(*p, y, "search, minimal");
    y += 30;
    auto minimal = std::make_shared<UISearchBar>(CGRectMake(0, y, kWidth, 44));
    minimal->setSearchBarStyle(UISearchBarStyleMinimal);
    minimal->setText("cache");
    p->addSubview(minimal);
    y += 52;
    auto text = std::make_shared<UITextView>(CGRectMake(16, y, kWidth - 32, kHeight - y - 16));
    text->setFont(UIFont::systemFontOfSize(13));
    text->setText("Deleted files\n\n/var/mobile/Library/Caches/com.apple.mobile.installation.plist\n"
                  "/var/mobile/Library/Logs/CrashReporter/LatestCrash.plist\n/var/tmp/UpdateBrainService.log\n");
    p->addSubview(text);
    return p;
}

// Serves the picker as both data source and delegate: one column, whose row count and titles come
// from names.
class Values : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    long numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    long numberOfRowsInComponent(UIPickerView&, long) override { return static_cast<long>(names.size()); }
    // The row is used as an index into names without a check; the row count given to the picker is
    // names.size(), which keeps rows in range.
    std::string titleForRow(UIPickerView&, long row, long) override { return names[static_cast<size_t>(row)]; }
    std::vector<std::string> names{"Default (light)", "Default (dark)", "Default (black)", "Night", "Ocean"};
};

std::shared_ptr<UIView> keyboardPage(const std::string& title, UIKeyboardAppearance appearance, UIReturnKeyType returnKey,
                                     const char* text) {
    auto p = page(title);
    // A dark keyboard also gets a near-black page, so the dark keyboard is seen against a dark
    // screen.
    if (appearance == UIKeyboardAppearanceDark) p->setBackgroundColor(UIColor(0.1, 1));
    caption(*p, 80, "first responder");
    auto field = std::make_shared<UITextField>(CGRectMake(150, 80, 200, 30));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setText(text);
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    field->setKeyboardAppearance(appearance);
    field->setReturnKeyType(returnKey);
    // Tag 1 is how the setups in galleryPages and galleryMetricsPages find this field to make it
    // first responder.
    field->setTag(1);
    p->addSubview(field);
    return p;
}

std::shared_ptr<UIView> keyboard() {
    // The long text is longer than the 200 point field, so its text does not fit in the field.
    return keyboardPage("Keyboard", UIKeyboardAppearanceDefault, UIReturnKeyDefault, "typing a long value that scrolls");
}

void pressKey(const std::string& title) { SWUITestDriver::tapKeyboardKey(title); }

// Sample status bars in every look, each over a ground it is drawn on.
class StatusBarSample : public UIView {
public:
    StatusBarSample(CGRect frame, bool light, bool older) : UIView(frame), light_(light), older_(older) {
        setBackgroundColor(light ? UIColor(0.1, 0.3, 0.6, 1) : UIColor(0.97, 1));
    }
    void drawRect(CGRect) override {
        // Without a current context nothing is drawn.
        if (CGContextRef context = UIGraphicsGetCurrentContext()) SWStatusBar::drawBar(*context, bounds().size.width, light_, older_);
    }

private:
    bool light_, older_;
};

std::shared_ptr<UIView> statusBars() {
    auto p = page("Status bar");
    CGFloat y = 80;
    // Three looks, each a 30 point caption and then a 44 high bar, advancing 86 in all.
    const std::tuple<const char*, bool, bool> looks[] = {
        {"default (dark content)", false, false}, {"light content", true, false}, {"below iOS 7", false, true}};
    for (const auto& [name, light, older] : looks) {
        caption(*p, y, name);
        y += 30;
        p->addSubview(std::make_shared<StatusBarSample>(CGRectMake(0, y, kWidth, 44), light, older));
        y += 56;
    }
    return p;
}

std::shared_ptr<UIView> picker() {
    auto p = page("Picker as input view");
    // Static because the picker is given the address of values as its data source and delegate; a
    // static outlives every page that uses it.
    static Values values;
    caption(*p, 80, "theme");
    auto field = std::make_shared<UITextField>(CGRectMake(150, 80, 200, 30));
    field->setText("Default (dark)");
    field->setTag(1);
    auto pick = std::make_shared<UIPickerView>();
    pick->setDataSource(&values);
    pick->setDelegate(&values);
    // Row 1 is Default (dark), the same text the field shows.
    pick->selectRow(1, 0, false);
    pick->setBackgroundColor(UIColor(0.98, 1));
    auto bar = std::make_shared<UIToolbar>(CGRectMake(0, 0, kWidth, 44));
    bar->setItems({std::make_shared<UIBarButtonItem>("Done", UIBarButtonItemStyleDone),
                   std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace),
                   std::make_shared<UIBarButtonItem>("Cancel", UIBarButtonItemStylePlain)});
    // Picker and toolbar replace the keyboard and its accessory; they only appear when the setup
    // makes the field first responder.
    field->setInputView(pick);
    field->setInputAccessoryView(bar);
    p->addSubview(field);
    return p;
}

std::shared_ptr<UIView> bars() {
    auto p = page("UIToolbar");
    CGFloat y = 70;
    // Each toolbar sits 30 below its caption and the next caption starts 56 below the bar's top;
    // black bars get a white tint so their items show.
    auto bar = [&](std::vector<std::shared_ptr<UIBarButtonItem>> items, UIBarStyle style, const char* text) {
        caption(*p, y, text);
        y += 30;
        auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, y, kWidth, 44));
        toolbar->setBarStyle(style);
        toolbar->setItems(std::move(items));
        if (style == UIBarStyleBlack) toolbar->setTintColor(UIColor::whiteColor());
        p->addSubview(toolbar);
        y += 56;
    };
    // Takes an int so that the previous and next items, which the code spells with an SW prefix,
    // go through the same cast as the standard system items.
    auto item = [](int system) { return std::make_shared<UIBarButtonItem>(static_cast<UIBarButtonSystemItem>(system)); };
    auto space = [] { return std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace); };
    bar({item(SWBarButtonSystemItemPrevious), item(SWBarButtonSystemItemNext), space(), item(UIBarButtonSystemItemDone)},
        UIBarStyleDefault, "previous, next, done");
    bar({item(UIBarButtonSystemItemRefresh), space(), item(UIBarButtonSystemItemStop), space(), item(UIBarButtonSystemItemAdd)},
        UIBarStyleDefault, "refresh, stop, add");
    bar({item(UIBarButtonSystemItemTrash), space(), item(UIBarButtonSystemItemAction), space(), item(UIBarButtonSystemItemSearch)},
        UIBarStyleDefault, "trash, action, search");
    auto disabled = std::make_shared<UIBarButtonItem>("Disabled", UIBarButtonItemStylePlain);
    disabled->setEnabled(false);
    bar({item(UIBarButtonSystemItemCancel), space(), disabled, space(), item(UIBarButtonSystemItemSave)}, UIBarStyleDefault,
        "cancel, disabled, save");
    bar({item(UIBarButtonSystemItemRewind), space(), item(UIBarButtonSystemItemPlay), item(UIBarButtonSystemItemPause), space(),
         item(UIBarButtonSystemItemFastForward)},
        UIBarStyleBlack, "black bar");
    return p;
}

// Twenty 50 point rows fill the 1000 point content height; an offset of 300 puts Row 7 at the top
// of the 220 high view, so Row 7 to Row 10 and part of Row 11 show. Tag 2 lets the setup flash the
// indicators.
std::shared_ptr<UIView> scrolling() {
    auto p = page("Scrolling and blur");
    caption(*p, 70, "scroll view, indicators");
    auto scroll = std::make_shared<UIScrollView>(CGRectMake(16, 100, kWidth - 32, 220));
    scroll->setBackgroundColor(UIColor::whiteColor());
    scroll->setContentSize({kWidth - 32, 1000});
    for (int i = 0; i < 20; ++i) {
        auto row = std::make_shared<UILabel>(CGRectMake(12, i * 50, 200, 50));
        row->setText("Row " + std::to_string(i + 1));
        scroll->addSubview(row);
    }
    scroll->setContentOffset({0, 300});
    scroll->setTag(2);
    p->addSubview(scroll);
    caption(*p, 336, "blur styles");
    // Six stripes, 57 wide, alternate blue and orange from x 16 to 358; the three blur views, 100
    // wide at x 26, 136 and 246, lie over them between y 400 and 540.
    for (int i = 0; i < 6; ++i) {
        auto stripe = std::make_shared<UIView>(CGRectMake(16 + i * 57, 370, 57, 200));
        stripe->setBackgroundColor(i % 2 ? UIColor(1, 0.58, 0, 1) : UIColor(0.2, 0.5, 0.9, 1));
        p->addSubview(stripe);
    }
    const UIBlurEffectStyle styles[] = {UIBlurEffectStyleExtraLight, UIBlurEffectStyleLight, UIBlurEffectStyleDark};
    for (int i = 0; i < 3; ++i) {
        auto blur = std::make_shared<UIVisualEffectView>(UIBlurEffect::effectWithStyle(styles[i]));
        blur->setFrame({26.0 + i * 110, 400, 100, 140});
        p->addSubview(blur);
    }
    return p;
}

}  // namespace

// Lets pages built in other files share this page's ground, size and heading.
std::shared_ptr<UIView> galleryPageView(const std::string& title) { return page(title); }

const std::vector<GalleryPage>& galleryPages() {
    // A function-local static, so the list, and every page list appended to it, is built once on
    // the first call and the same vector is returned after that.
    static const std::vector<GalleryPage> pages = [] {
        std::vector<GalleryPage> all{
        {"labels", labels, nullptr},
        {"buttons", buttons, nullptr},
        {"switches", switches, nullptr},
        {"text", textInput, nullptr},
        {"keyboard", keyboard, [](UIView& p) { p.viewWithTag(1)->becomeFirstResponder(); }},
        {"keyboard-shifted", [] { return keyboardPage("Keyboard, shift", UIKeyboardAppearanceDefault, UIReturnKeyDone, "typing"); },
         [](UIView& p) {
             // Taps shift after focusing, so the keyboard is already on screen when the key is
             // pressed.
             p.viewWithTag(1)->becomeFirstResponder();
             pressKey("shift");
         }},
        {"keyboard-dark", [] { return keyboardPage("Keyboard, dark", UIKeyboardAppearanceDark, UIReturnKeySearch, "typing"); },
         [](UIView& p) { p.viewWithTag(1)->becomeFirstResponder(); }},
        {"keyboard-numbers", [] { return keyboardPage("Keyboard, numbers", UIKeyboardAppearanceDefault, UIReturnKeyGo, "42"); },
         [](UIView& p) {
             p.viewWithTag(1)->becomeFirstResponder();
             // The 123 key switches to the number layout; the symbols page then presses #+= from
             // there.
             pressKey("123");
         }},
        {"keyboard-symbols-dark", [] { return keyboardPage("Keyboard, symbols", UIKeyboardAppearanceDark, UIReturnKeyDefault, "#"); },
         [](UIView& p) {
             p.viewWithTag(1)->becomeFirstResponder();
             pressKey("123");
             pressKey("#+=");
         }},
        {"status-bar", statusBars, nullptr},
        {"picker", picker, [](UIView& p) { p.viewWithTag(1)->becomeFirstResponder(); }},
        {"bars", bars, nullptr},
        {"scrolling", scrolling, [](UIView& p) { static_cast<UIScrollView*>(p.viewWithTag(2))->flashScrollIndicators(); }},
        };
        // The system pages are copied, since a const reference is returned; the other three lists
        // are returned by value, so their entries are moved in.
        const auto& system = gallerySystemPages();
        all.insert(all.end(), system.begin(), system.end());
        for (auto& page : gallerySmallViewPages()) all.push_back(std::move(page));
        for (auto& page : gallerySearchPages()) all.push_back(std::move(page));
        for (auto& page : galleryMetricsPages()) all.push_back(std::move(page));
        return all;
    }();
    return pages;
}
