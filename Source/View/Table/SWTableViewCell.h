#pragma once
// The system's table cells. SWTableViewCell takes the current colour
// scheme's colours and the theme's (themeTextColor, themeDetailTextColor,
// themeBackgroundColor, themeSelectionColor, set through the appearance
// proxies; a screen that sets one on a cell itself keeps it, whatever
// theme applies later), and refines the platform's layout: a value cell's detail keeps
// its full text and pushes the text aside, small icons get a fixed column,
// and a centred text sits in the middle of the whole cell.
//
// SWTextFieldTableViewCell puts a text field beside the text (the text
// takes 0.3 of the width); SWFilePathTableViewCell adds a browse button at
// the right end. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITextField.h"

class SWTableViewCell : public UITableViewCell {
public:
    SWTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);

    // The style the cell was made with (default, value or subtitle).
    UITableViewCellStyle style() const { return cellStyle(); }

    bool selectable() const { return selectable_; }
    // Before iOS 7 the platform's blue selection or none; from iOS 7 a
    // background of themeSelectionColor (the platform's grey while there is
    // no such colour) or no selection at all.
    virtual void setSelectable(bool selectable);

    const std::optional<UIColor>& themeSelectionColor() const { return themeSelectionColor_; }
    void setThemeSelectionColor(std::optional<UIColor> color);
    UIColor themeTextColor() const { return textLabel()->textColor(); }
    void setThemeTextColor(const UIColor& color);
    // Nothing for the default style, which has no detail.
    std::optional<UIColor> themeDetailTextColor() const;
    void setThemeDetailTextColor(const UIColor& color);
    std::optional<UIColor> themeBackgroundColor() const { return backgroundColor(); }
    void setThemeBackgroundColor(std::optional<UIColor> color);

    // The system font at the system size, bold before iOS 7.
    static UIFont defaultFont();

    // Always zero: the content lines up with the zero separator insets.
    UIEdgeInsets layoutMargins() const override { return UIEdgeInsetsZero; }
    void setLayoutMargins(UIEdgeInsets) override {}

    void layoutSubviews() override;

private:
    void installSelectionBackground();

    bool selectable_ = false;
    std::optional<UIColor> themeSelectionColor_;
};

class SWTextFieldTableViewCell : public SWTableViewCell {
public:
    SWTextFieldTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);

    // Borderless, no capitalization or correction, a clear button always.
    UITextField* textField() const { return textField_.get(); }

    void layoutSubviews() override;

private:
    std::shared_ptr<UITextField> textField_;
};

class SWFilePathTableViewCell : public SWTextFieldTableViewCell {
public:
    SWFilePathTableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);

    // A square at the right end of the content showing the search glyph;
    // the owner targets it to open its file browser.
    UIButton* browseButton() const { return browseButton_.get(); }

    void layoutSubviews() override;

private:
    std::shared_ptr<UIButton> browseButton_;
};
