#pragma once
// The system's table: always grouped, over a plain background view whose
// colour the theme sets, single-line separators running the full width,
// and a two-line header that screens set from their texts.
// Main thread only.

#include <optional>
#include <string>

#include "UIKit/UITableView.h"

class SWTableView : public UITableView {
public:
    explicit SWTableView(CGRect frame = CGRectZero);

    // The background view's colour.
    std::optional<UIColor> themeBackgroundColor() const;
    void setThemeBackgroundColor(std::optional<UIColor> color);
    // The section index's background while touched (nothing before iOS 6);
    // from iOS 7 also its background at rest.
    std::optional<UIColor> themeIndexBackgroundColor() const;
    void setThemeIndexBackgroundColor(std::optional<UIColor> color);

    // A new title-and-comment header of the table's width, installed as the
    // table's header view.
    void setHeaderTitle(const std::string& title, const std::string& comment);
};
