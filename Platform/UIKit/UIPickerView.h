#pragma once
// Pickers: spinning columns of rows, each column with one row selected in
// the middle band. A tap on a row above or below selects it; a drag turns
// the column and it settles on the nearest row; the wheel turns it a row at
// a time. The delegate hears of selections the user makes. Data source and
// delegate are not owned.

#include <string>
#include <vector>

#include "UIKit/UIView.h"

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(UIPickerView& pickerView) = 0;
    virtual long numberOfRowsInComponent(UIPickerView& pickerView, long component) = 0;
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::string titleForRow(UIPickerView& pickerView, long row, long component) { return {}; }
    virtual void didSelectRow(UIPickerView& pickerView, long row, long component) {}
};

class UIPickerView : public UIView {
public:
    explicit UIPickerView(CGRect frame = CGRectZero);

    UIPickerViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(UIPickerViewDataSource* source);
    UIPickerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(UIPickerViewDelegate* delegate);
    long numberOfComponents() const;
    long numberOfRowsInComponent(long component) const;
    // The selected row, -1 without rows.
    long selectedRowInComponent(long component) const;
    // Selects without telling the delegate.
    void selectRow(long row, long component, bool animated);
    void reloadAllComponents();
    void reloadComponent(long component) { reloadAllComponents(); }
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool shows) { showsSelectionIndicator_ = shows; }

    // Turns the column under the point by whole rows (the wheel).
    void scrollRows(CGPoint point, long rows);
    static constexpr CGFloat kRowHeight = 32;
    // Below iOS 7 rows are a table row's height.
    static constexpr CGFloat kOlderRowHeight = 44;
    CGFloat rowHeight() const;

    CGSize sizeThatFits(CGSize size) const override { return {size.width > 0 ? size.width : 320, 216}; }
    void drawRect(CGRect rect) override;
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

private:
    long componentAt(CGPoint point) const;
    // The older look's wheels: white cylinders in a dark frame, a glossy
    // band across the middle row.
    void drawOlderFrame(CGRect bounds, long components) const;
    void drawOlderShadingAndBand(CGRect bounds, long components) const;
    void choose(long row, long component);
    void syncComponents();

    UIPickerViewDataSource* dataSource_ = nullptr;
    UIPickerViewDelegate* delegate_ = nullptr;
    std::vector<long> selected_;
    bool showsSelectionIndicator_ = true;
    // A drag in progress: its column, where it began, how far it went.
    long dragComponent_ = -1;
    CGFloat dragStartY_ = 0;
    CGFloat dragOffset_ = 0;
    bool dragged_ = false;
};
