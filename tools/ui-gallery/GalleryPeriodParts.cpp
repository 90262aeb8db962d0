// The gallery's parts that differ most between the generations: a pushed
// screen's back button and glyph items on its bar, the info, contact-add and
// detail-disclosure buttons, segmented controls (the light one of iOS 13
// beside the dark) and a picker brought up as an input view under its
// toolbar of a bordered "Cancel" and a "Done".
#include "GalleryPages.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIToolbar.h"

namespace {

// Serves the picker a single column of six fixed interval titles, acting as both its data source
// and its delegate, so the controller keeps one instance and points both picker links at it.
class IntervalPicker : public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    long numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    long numberOfRowsInComponent(UIPickerView&, long) override { return 6; }
    // The row index goes straight into the six-entry table, so the row count of 6 above and this
    // table have to change together.
    std::string titleForRow(UIPickerView&, long row, long) override {
        static const char* titles[] = {"Every day", "Every week", "Every month", "On launch", "Never", "Ask"};
        return titles[row];
    }
};

// Builds the whole screen in loadView; the text field it exposes carries the picker as its input
// view, so the picker only appears once that field becomes first responder.
class PartsController : public UIViewController {
public:
    PartsController() { setTitle("Log"); }
    // The picker keeps raw pointers to intervals_, a member of this controller, and picker_ has
    // also been handed to the field as a shared pointer; clearing both links here stops the picker
    // from calling into a destroyed object.
    ~PartsController() override {
        if (picker_) {
            picker_->setDataSource(nullptr);
            picker_->setDelegate(nullptr);
        }
    }
    void loadView() override {
        auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
        view->setBackgroundColor(UIColor(0.94, 0.94, 0.96, 1));
        // The glyph items are set while the view loads, which galleryShowPeriodParts forces right
        // after the push, so they are on the bar before the picture.
        navigationItem().setRightBarButtonItems({std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemRefresh),
                                                 std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemStop)});
        // The info light button stands on a dark strip, as on a bar.
        auto strip = std::make_shared<UIView>(CGRectMake(0, 76, 375, 44));
        strip->setBackgroundColor(UIColor(0.15, 1));
        auto info = UIButton::buttonWithType(UIButtonTypeInfoLight);
        info->setFrame(CGRectMake(20, 11, 22, 22));
        strip->addSubview(info);
        auto add = UIButton::buttonWithType(UIButtonTypeContactAdd);
        add->setFrame(CGRectMake(70, 11, 22, 22));
        strip->addSubview(add);
        view->addSubview(strip);
        // The same contact-add button again, this time on the light ground below the strip (76 +
        // 44 = 120, so y 132 leaves a 12-point gap), for comparing the two.
        auto lightAdd = UIButton::buttonWithType(UIButtonTypeContactAdd);
        lightAdd->setFrame(CGRectMake(20, 132, 22, 22));
        view->addSubview(lightAdd);
        auto disclosure = UIButton::buttonWithType(UIButtonTypeDetailDisclosure);
        disclosure->setFrame(CGRectMake(70, 132, 22, 22));
        view->addSubview(disclosure);
        // Segmented controls in the light and the dark style (from iOS 13).
        CGFloat y = 170;
        // Each pass adds a 45-point band and moves y down by 53, leaving 8 points between bands:
        // light at 170, dark at 223, and y ends at 276 for the field below.
        for (auto style : {UIUserInterfaceStyleLight, UIUserInterfaceStyleDark}) {
            auto holder = std::make_shared<UIView>(CGRectMake(0, y, 375, 45));
            holder->setBackgroundColor(style == UIUserInterfaceStyleDark ? UIColor::blackColor() : UIColor::whiteColor());
            // The style is forced only where the override exists; elsewhere both bands draw the
            // control in its default look and differ only in their ground colour.
            if (UIView::respondsToSetOverrideUserInterfaceStyle()) holder->setOverrideUserInterfaceStyle(style);
            auto order = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Size", "Name", "Date"});
            order->setSelectedSegmentIndex(1);
            // Widens the control to 343 (375 less 16 on each side) while keeping the height it
            // chose for itself.
            order->setFrame(CGRectMake(16, 8, 343, order->frame().size.height));
            holder->addSubview(order);
            view->addSubview(holder);
            y += 53;
        }
        // Placed 8 points under the last band, at y 284.
        field_ = std::make_shared<UITextField>(CGRectMake(16, y + 8, 343, 31));
        field_->setBorderStyle(UITextBorderStyleRoundedRect);
        field_->setText("Every week");
        picker_ = std::make_shared<UIPickerView>();
        picker_->setDataSource(&intervals_);
        picker_->setDelegate(&intervals_);
        picker_->setShowsSelectionIndicator(true);
        // Row 1 is "Every week", matching the field's text, so the picker opens on the value the
        // field shows.
        picker_->selectRow(1, 0, false);
        field_->setInputView(picker_);
        auto bar = std::make_shared<UIToolbar>();
        // Done sits at the left, pushed apart from Cancel at the right by the flexible space.
        bar->setItems({std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemDone),
                       std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace),
                       std::make_shared<UIBarButtonItem>("Cancel", UIBarButtonItemStylePlain)});
        // The toolbar is created with no frame, so sizeToFit gives it its bar size before it
        // becomes the field's accessory view.
        bar->sizeToFit();
        field_->setInputAccessoryView(bar);
        view->addSubview(field_);
        setView(view);
    }
    // Usable only after loadView has run, since field_ is created there.
    UITextField& field() { return *field_; }

private:
    IntervalPicker intervals_;
    std::shared_ptr<UIPickerView> picker_;
    std::shared_ptr<UITextField> field_;
};

}  // namespace

// ROOT has to be a tab bar controller whose second tab is a navigation controller, as the
// generations' screen provides; both casts rely on it.
void galleryShowPeriodParts(UIViewController& root) {
    auto& tabs = static_cast<UITabBarController&>(root);
    tabs.setSelectedIndex(1);
    auto* navigation = static_cast<UINavigationController*>(tabs.selectedViewController());
    auto parts = std::make_shared<PartsController>();
    // Pushed without animation so the screen is already in place when the field is focused.
    navigation->pushViewController(parts, false);
    // Calling view() forces loadView, so field_ exists before the next line uses it.
    parts->view();
    // Focusing the field brings up the picker as its input view, with the toolbar above it.
    parts->field().becomeFirstResponder();
}
