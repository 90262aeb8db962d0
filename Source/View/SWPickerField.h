#pragma once
// A compact value chooser for settings rows: it shows the chosen value's
// label; made first responder it brings up a picker of all the values with
// a toolbar to confirm or cancel, while the rest of its window ignores
// touches. Confirming runs the handler with the chosen value shortly after
// the picker has gone; cancelling puts the picker back on the stored value.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIToolbar.h"

class SWPickerField : public UIView, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    using ConfirmHandler = std::function<void(const std::string& value)>;

    // labels are the texts shown for values, in the same order. The selected
    // value must be one of the values, and there must be as many labels as
    // values: anything else is a programming error (NSException).
    SWPickerField(std::vector<std::string> values, std::vector<std::string> labels, const std::string& selectedValue,
                  ConfirmHandler confirmHandler);
    // The values are their own labels.
    SWPickerField(std::vector<std::string> values, const std::string& selectedValue, ConfirmHandler confirmHandler);
    ~SWPickerField() override;

    const std::vector<std::string>& values() const { return values_; }
    const std::vector<std::string>& labels() const { return labels_; }
    NSUInteger selectedIndex() const { return selectedIndex_; }
    const ConfirmHandler& confirmHandler() const { return confirmHandler_; }

    UILabel* label() const { return label_.get(); }
    UITextField* textField() const { return textField_.get(); }
    UIPickerView* picker() const { return picker_.get(); }
    UIToolbar* toolBar() const { return toolBar_.get(); }
    UIBarButtonItem* confirmButton() const { return confirmButton_.get(); }
    UIBarButtonItem* cancelButton() const { return cancelButton_.get(); }

    UIColor textColor() const { return label_->textColor(); }
    void setTextColor(const UIColor& color) { label_->setTextColor(color); }
    const std::string& selectedValue() const { return values_[selectedIndex_]; }
    // Selects the value: its label shows, the picker turns to it, the field
    // takes the label's size.
    void setSelectedValue(const std::string& value);
    const std::string& confirmButtonTitle() const { return confirmButton_->title(); }
    void setConfirmButtonTitle(const std::string& title) { confirmButton_->setTitle(title); }
    const std::string& cancelButtonTitle() const { return cancelButton_->title(); }
    void setCancelButtonTitle(const std::string& title) { cancelButton_->setTitle(title); }

    // The toolbar's two buttons.
    void confirm();
    void cancel();

    // Brings the picker up; the field's window ignores touches meanwhile.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    long numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    long numberOfRowsInComponent(UIPickerView&, long) override { return long(values_.size()); }
    std::string titleForRow(UIPickerView&, long row, long) override;

    CGSize sizeThatFits(CGSize size) const override { return label_->sizeThatFits(size); }
    void layoutSubviews() override;

private:
    std::vector<std::string> values_;
    std::vector<std::string> labels_;
    NSUInteger selectedIndex_ = 0;
    ConfirmHandler confirmHandler_;
    std::shared_ptr<UILabel> label_;
    std::shared_ptr<UITextField> textField_;
    std::shared_ptr<UIPickerView> picker_;
    std::shared_ptr<UIToolbar> toolBar_;
    std::shared_ptr<UIBarButtonItem> confirmButton_;
    std::shared_ptr<UIBarButtonItem> cancelButton_;
};
