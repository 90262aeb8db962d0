/*
 * Holds a label that shows the chosen value's label, and a hidden text field whose input view is
 * the picker and whose accessory view is the confirm and cancel toolbar, so making the field first
 * responder brings both up through the text field. The window's touches are switched off in
 * becomeFirstResponder and back on in resignFirstResponder. Confirming reads the picker's row,
 * stores it as the selection and hands the value to the handler on a timer. Cancelling only turns
 * the picker back to the stored selection. The destructor detaches the picker and the buttons'
 * actions from the field.
 */
#include "View/SWPickerField.h"

#include <algorithm>

#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSRunLoop.h"
#include "Product/SWBuildProfile.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIWindow.h"

namespace {

// How long after the picker has gone the handler hears of the choice.
constexpr NSTimeInterval kConfirmDelay = 0.2;

}  // namespace

SWPickerField::SWPickerField(std::vector<std::string> values, std::vector<std::string> labels,
                             const std::string& selectedValue, ConfirmHandler confirmHandler)
    : UIView(CGRectZero),
      values_(std::move(values)),
      labels_(std::move(labels)),
      confirmHandler_(std::move(confirmHandler)) {
    // Checked before any subview is built. For example, three labels with two values throw "3
    // labels for 2 values".
    if (labels_.size() != values_.size())
        throw NSException(NSInvalidArgumentException, "SWPickerField: " + std::to_string(labels_.size()) +
                                                           " labels for " + std::to_string(values_.size()) + " values");
    label_ = std::make_shared<UILabel>();
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setTextAlignment(NSTextAlignmentCenter);

    picker_ = std::make_shared<UIPickerView>();
    picker_->setDataSource(this);
    picker_->setDelegate(this);
    // The selection indicator is set only when the build reaches back before iOS 8 and the running
    // system is older than iOS 7.
    if (SWCurrentBuildProfile().endsBefore(kSWFoundationVersion_iOS_8_0) &&
        NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0)
        picker_->setShowsSelectionIndicator(true);

    const auto& localization = SWLocalizationManager::sharedLocalizationManager();
    // The actions reach the field through this pointer; the destructor clears them, so a button
    // that outlives the field calls nothing.
    UIView* self = this;
    confirmButton_ = std::make_shared<UIBarButtonItem>(localization->localizedStringForKey("DONE"),
                                                       UIBarButtonItemSWCompatibility::SWEmphasizedStyle(),
                                                       [self](UIBarButtonItem&) { static_cast<SWPickerField*>(self)->confirm(); });
    cancelButton_ = std::make_shared<UIBarButtonItem>(localization->localizedStringForKey("CANCEL"),
                                                      UIBarButtonItemSWCompatibility::SWNormalStyle(),
                                                      [self](UIBarButtonItem&) { static_cast<SWPickerField*>(self)->cancel(); });
    toolBar_ = std::make_shared<UIToolbar>();
    toolBar_->setItems({confirmButton_, std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace), cancelButton_});
    toolBar_->sizeToFit();

    textField_ = std::make_shared<UITextField>();
    textField_->setHidden(true);
    textField_->setInputView(picker_);
    textField_->setInputAccessoryView(toolBar_);

    addSubview(label_);
    addSubview(textField_);
    // Throws if the value is not among the values, after the subviews are already in place.
    setSelectedValue(selectedValue);
    resignFirstResponder();
}

SWPickerField::SWPickerField(std::vector<std::string> values, const std::string& selectedValue,
                             ConfirmHandler confirmHandler)
    : SWPickerField(values, values, selectedValue, std::move(confirmHandler)) {}

SWPickerField::~SWPickerField() {
    picker_->setDataSource(nullptr);
    picker_->setDelegate(nullptr);
    confirmButton_->setAction(nullptr);
    cancelButton_->setAction(nullptr);
}

void SWPickerField::setSelectedValue(const std::string& value) {
    // With duplicate values, the first match wins.
    auto it = std::find(values_.begin(), values_.end(), value);
    if (it == values_.end())
        throw NSException("NSRangeException", "SWPickerField: \"" + value + "\" is not one of its values");
    selectedIndex_ = NSUInteger(it - values_.begin());
    label_->setText(labels_[selectedIndex_]);
    picker_->selectRow(long(selectedIndex_), 0, false);
    sizeToFit();
    // A longer label needs its place made again (a cell puts its accessory
    // by the accessory's width).
    if (UIView* container = superview()) container->setNeedsLayout();
}

void SWPickerField::confirm() {
    // A row outside the values, such as -1 when nothing is selected, leaves the picker up and
    // changes nothing.
    long row = picker_->selectedRowInComponent(0);
    if (row < 0 || row >= long(values_.size())) return;
    // Copied because setSelectedValue is given it while the vector stays the owner.
    std::string value = values_[row];
    setSelectedValue(value);
    resignFirstResponder();
    if (!confirmHandler_) return;
    // The handler is kept with the choice: it runs even if the row that
    // showed the field has gone meanwhile.
    ConfirmHandler handler = confirmHandler_;
    // The timer holds its own copies of the handler and the value, 0.2 seconds after the resign.
    NSTimer::scheduledTimerWithTimeInterval(kConfirmDelay, false, [handler, value](NSTimer&) { handler(value); });
}

void SWPickerField::cancel() {
    // The stored index has not moved since the picker came up, so selecting it again only turns
    // the picker back; the label stays the same.
    setSelectedValue(selectedValue());
    resignFirstResponder();
}

bool SWPickerField::becomeFirstResponder() {
    if (UIWindow* w = window()) w->setUserInteractionEnabled(false);
    return textField_->becomeFirstResponder();
}

bool SWPickerField::resignFirstResponder() {
    // The field returns its own result; the text field's result is not used.
    bool resigned = UIView::resignFirstResponder();
    if (UIWindow* w = window()) w->setUserInteractionEnabled(true);
    textField_->resignFirstResponder();
    return resigned;
}

std::string SWPickerField::titleForRow(UIPickerView&, long row, long) {
    // Rows outside the labels get an empty title.
    return row >= 0 && row < long(labels_.size()) ? labels_[row] : std::string();
}

void SWPickerField::layoutSubviews() {
    // The label fills the whole field, which sizeThatFits has sized to the label.
    label_->setFrame(bounds());
}
