#pragma once
// The installed dictionaries, deletable one by one. A long title takes a
// taller row.

#include "Controller/ViewController/DeletableItems/SWDeletableItemsViewController.h"

class SWDictionariesViewController : public SWDeletableItemsViewController {
public:
    using SWDeletableItemsViewController::SWDeletableItemsViewController;

    // Rows are 44 points high, 80 when the title does not fit in one line.
    static constexpr CGFloat kRowHeight = 44;
    static constexpr CGFloat kTallRowHeight = 80;

    // The row height for a title in a table of that width.
    static CGFloat rowHeightForTitle(const std::string& title, CGFloat tableWidth, bool pad);

    void localize() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
};
