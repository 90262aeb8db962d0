#pragma once
// Table helpers. Main thread only.

#include "UIKit/UITableView.h"

namespace UITableViewSWTableViewAdditions {

// Makes the table take the current height of its header view (after the
// header's texts changed): through the table's own header-height update
// where it has one, else by installing the same header view again.
void sw_refreshTableHeaderView(UITableView& tableView);

}  // namespace UITableViewSWTableViewAdditions
